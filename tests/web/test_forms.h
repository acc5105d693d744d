/*
 * Builds the session module and two forms that the web tests drive through a registry. Each
 * session gets a TestModule; its login form stores the typed name in the module and closes with
 * mrOk. The main form then reads that name in OnCreate for its greeting. The main form's buttons
 * raise message boxes, a database error, an abort, a confirmation with a callback and a cache file
 * shown in a frame, and they add labels at run time. Two linked page controls hold a page that F2
 * reveals, and a grid page is built when the module carries a grid database. Process-wide atomic
 * counters let tests watch module lifetimes and how many Overlap handlers run at the same time.
 */
#pragma once

// Small forms that exercise the web layer the way the application's screens
// will: a login form, a main form with boxes, errors, pages and a cache file.
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "data/connection.h"
#include "data/errors.h"
#include "data/query.h"
#include "web/controls.h"
#include "web/dataset_actions.h"
#include "web/date_picker.h"
#include "web/db_grid.h"
#include "web/db_lookup.h"
#include "web/edit.h"
#include "web/form.h"
#include "web/internal/session.h"
#include "web/page_control.h"
#include "web/registry.h"

namespace testforms {

// Handlers inside the "Overlap" button at this moment, and the most seen at
// once: events of one session never overlap, those of two sessions may.
inline std::atomic<int> inOverlap{0};
// Raised only through the compare-exchange loop in the Overlap handler and never lowered in this
// header, so it keeps the highest count reached in the process.
inline std::atomic<int> mostInOverlap{0};

// Counts live modules, so tests can see a session's module freed.
inline std::atomic<int> liveModules{0};

// One per session, made by the factory that registry() installs; the constructor and destructor
// move liveModules up and down, so a count back at its earlier value shows a module was destroyed.
class TestModule : public web::SessionModule {
 public:
  TestModule(web::ServerModule& server, std::string database)
      : web::SessionModule(server), gridDatabase(std::move(database)) {
    ++liveModules;
  }
  ~TestModule() override { --liveModules; }
  // Filled by the login form's OK or AskThenLeave handler before it closes, then read by the main
  // form's OnCreate.
  std::string UserName;
  // A SQLite file with the tables "items" and "lines" for the grid page;
  // empty: the main form has no grid.
  const std::string gridDatabase;
};

// The module of the session whose handler runs.
inline TestModule* module() {
  // dynamic_cast gives null when the current session module is not a TestModule, and the handlers
  // below use the result unchecked, so they need the registry from registry().
  return dynamic_cast<TestModule*>(web::currentSessionModule());
}

class TestLogin : public web::LoginForm {
 public:
  // The session module passed in is ignored; the form only builds its controls.
  explicit TestLogin(TestModule&) : web::LoginForm("TestLogin") {
    setCaption("Test Login");
    setClientSize(400, 200);
    setPosition("center");
    NameEdit = add<web::Edit>("NameEdit");
    NameEdit->setBounds(20, 20, 200, 24);
    OkButton = add<web::Button>("OkButton", "ตกลง");
    OkButton->setBounds(20, 60, 80, 30);
    OkButton->setDefault(true);
    OkButton->OnClick = [this](web::Component*) {
      // An empty name keeps the form open behind an information box; a non-empty name is stored in
      // the module and the form closes with mrOk.
      if (NameEdit->text().empty()) {
        web::MessageDlg("กรุณาระบุผู้ใช้งานและรหัสผ่าน", web::mtInformation, {web::mbOK});
        return;
      }
      module()->UserName = NameEdit->text();
      setModalResult(web::mrOk);
    };
    AskThenLeave = add<web::Button>("AskThenLeave", "?");
    AskThenLeave->setBounds(220, 60, 40, 30);
    AskThenLeave->OnClick = [this](web::Component*) {
      // The answer would touch this form, which is gone by then.
      web::MessageDlg("Continue?", web::mtConfirmation, {web::mbYes, web::mbNo},
                      [this](int) { NameEdit->setText("answered"); });
      // The name is stored and the form closed right after the box is raised, without waiting for
      // the answer, so the login succeeds as "leaver" whatever is chosen.
      module()->UserName = "leaver";
      setModalResult(web::mrOk);
    };
    CancelButton = add<web::Button>("CancelButton", "ยกเลิก");
    CancelButton->setBounds(120, 60, 80, 30);
    // Cancel closes with mrCancel and leaves UserName untouched.
    CancelButton->OnClick = [this](web::Component*) { setModalResult(web::mrCancel); };
  }
  web::Edit* NameEdit;
  web::Button* OkButton;
  web::Button* CancelButton;
  web::Button* AskThenLeave;
};

class TestMain : public web::Form {
 public:
  // Everything is built here; the session is read only for its grid database, while the user name
  // is read later in OnCreate, after the login has stored it.
  explicit TestMain(TestModule& session) : web::Form("TestMain") {
    setCaption("Test Main");
    setPosition("maximized");
    auto* bar = add<web::Panel>("Bar");
    bar->setAlign(web::Align::Top);
    bar->setHeight(40);
    Greeting = bar->add<web::Label>("Greeting", "User ");
    Greeting->setBounds(8, 8, 200, 20);
    Status = bar->add<web::Label>("Status", "");
    Status->setBounds(220, 8, 200, 20);
    TwoBoxes = bar->add<web::Button>("TwoBoxes", "Two boxes");
    TwoBoxes->setBounds(430, 5, 90, 30);
    TwoBoxes->OnClick = [this](web::Component*) {
      // Status becomes "after boxes" only once both box calls have returned to this handler.
      web::MessageDlg("first", web::mtWarning, {web::mbOK});
      web::ShowMessage("second");
      Status->setCaption("after boxes");
    };
    Fails = bar->add<web::Button>("Fails", "Fails");
    Fails->setBounds(530, 5, 60, 30);
    Fails->OnClick = [this](web::Component*) {
      // The status change comes before the throw, so tests can see whether work done before a
      // DatabaseError stays on screen.
      Status->setCaption("step 1");
      throw data::DatabaseError("Invalid object name 'nowhere'");
    };
    Aborts = bar->add<web::Button>("Aborts", "Aborts");
    Aborts->setBounds(600, 5, 60, 30);
    Aborts->OnClick = [this](web::Component*) {
      // Same shape as Fails, but it throws data::Abort instead, letting tests compare how the two
      // exceptions are treated.
      Status->setCaption("aborted");
      throw data::Abort();
    };
    AskDelete = bar->add<web::Button>("AskDelete", "Delete");
    AskDelete->setBounds(670, 5, 60, 30);
    AskDelete->OnClick = [this](web::Component*) {
      // The callback receives the chosen result: mrYes shows "deleted", and any other result, such
      // as that of mbNo, shows "kept".
      web::MessageDlg(
          "Delete record?", web::mtConfirmation, {web::mbYes, web::mbNo},
          [this](int result) { Status->setCaption(result == web::mrYes ? "deleted" : "kept"); });
    };
    MakeFile = bar->add<web::Button>("MakeFile", "File");
    MakeFile->setBounds(740, 5, 60, 30);
    MakeFile->OnClick = [this](web::Component*) {
      web::CacheFile file = web::newCacheFile("pdf");
      // The ofstream temporary is closed at the end of this statement, so the file holds its bytes
      // before the frame on page C is pointed at its URL.
      std::ofstream(file.path) << "%PDF-1.7 test";
      Frame->setURL(file.url);
    };
    AddLabel = bar->add<web::Button>("AddLabel", "Add");
    AddLabel->setBounds(810, 5, 50, 30);
    // Captures the bar rather than the form; the name takes the bar's current child count, which
    // grows by one with each click, so successive labels get distinct names.
    AddLabel->OnClick = [bar](web::Component*) {
      bar->add<web::Label>("Added" + std::to_string(bar->children().size()), "new");
    };
    Overlap = bar->add<web::Button>("Overlap", "Overlap");
    Overlap->setBounds(870, 5, 60, 30);
    Overlap->OnClick = [](web::Component*) {
      const int now = ++inOverlap;
      int seen = mostInOverlap.load();
      // On failure compare_exchange_weak reloads seen, so the loop ends once the stored maximum is
      // at least now: with now 2 and a stored 1 it stores 2, while now 1 against a stored 2 leaves
      // it unchanged.
      while (now > seen && !mostInOverlap.compare_exchange_weak(seen, now)) {
      }
      // Wait a while for company; another session's event may join.
      for (int i = 0; i < 100 && inOverlap.load() < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
      }
      // The loop ends after 100 sleeps of 3 ms (about 300 ms) or as soon as two handlers are
      // inside; the last 5 ms keeps this one counted a little longer before it leaves.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      --inOverlap;
    };
    Hidden = bar->add<web::Button>("Hidden", "Hidden");
    // Invisible but given a working handler; a status of "hidden clicked" shows that a click
    // reached it.
    Hidden->setVisible(false);
    Hidden->OnClick = [this](web::Component*) { Status->setCaption("hidden clicked"); };

    // The bar takes the top 40 pixels, Left a 300-wide strip at the side and Right the rest of the
    // client area.
    Left = add<web::PageControl>("Left");
    Left->setAlign(web::Align::Left);
    Left->setWidth(300);
    PageA = Left->addPage("PageA", "หน้า A");
    PageB = Left->addPage("PageB", "หน้า B");
    Right = add<web::PageControl>("Right");
    Right->setAlign(web::Align::Client);
    PageC = Right->addPage("PageC", "หน้า C");
    PageD = Right->addPage("PageD", "หน้า D");
    Secret = Right->addPage("Secret", "ลับ");
    // The page exists with its controls, but its tab stays hidden until the F2 handler in
    // OnKeyDown shows it and brings it forward.
    Secret->setTabVisible(false);
    // Bringing B to the front brings D to the front on the other side;
    // D refuses to come while the status says "locked".
    PageB->OnBeforeActivate = [this](web::Component*, bool&) { Right->setActivePage(PageD); };
    PageD->OnBeforeActivate = [this](web::Component*, bool& allow) {
      allow = Status->caption() != "locked";
    };
    Filter = PageA->add<web::Edit>("Filter");
    Filter->setBounds(10, 10, 150, 24);
    Filter->setChangeDelay(250);
    // The status echoes the box with a prefix: typing "ab" leaves "filter:ab".
    Filter->OnChange = [this](web::Component*) { Status->setCaption("filter:" + Filter->text()); };
    Month = PageA->add<web::DateTimePicker>("Month");
    Month->setBounds(10, 50, 120, 30);
    Month->setDateFormat("MM/yyyy");
    // With the "MM/yyyy" format, 20 July 2022 is shown as 07/2022.
    Month->setDate(data::DateTime::date(2022, 7, 20));
    Frame = PageC->add<web::URLFrame>("Frame");
    Frame->setAlign(web::Align::Client);
    auto* secretButton = Secret->add<web::Button>("SecretButton", "ลับ");
    secretButton->OnClick = [this](web::Component*) { Status->setCaption("secret"); };

    // Without a database, Lines stays null, and OnCreate tests it to skip opening the queries.
    if (!session.gridDatabase.empty()) addGrid(session.gridDatabase);
    OnCreate = [this](web::Component*) {
      Greeting->setCaption("User : " + module()->UserName);
      if (Lines) {
        // Items opens before Lines, the query whose look-up field draws its names from Items.
        Items->open();
        Lines->open();
      }
    };
    OnKeyDown = [this](web::Component*, int& key, web::ShiftState) {
      // F2 reveals the Secret tab and makes it the active page on the right; other keys are left
      // alone.
      if (key == web::keys::kF2) {
        Secret->setTabVisible(true);
        Right->setActivePage(Secret);
      }
    };
  }
  // A grid with a navigator on page D, over the database file.
  void addGrid(const std::string& database) {
    // Both queries share this member connection, which is declared before them and so is destroyed
    // after them.
    connection.setProviderName(data::Connection::kSqlite);
    connection.setDatabase(database);
    Items = std::make_unique<data::Query>(connection);
    Items->setSql({"select lcode, lname from items order by lcode"});
    Lines = std::make_unique<data::Query>(connection);
    Lines->setSql({"select id, lcode, note, money from lines order by id"});
    // Writes go to the table "lines", keyed by id, and only lcode, note and money are written
    // back.
    Lines->setUpdateSpec({"lines", {"id"}, {"lcode", "note", "money"}, true, false});
    Lines->addLookupField(
        {"lookupLcode", data::FieldType::Text, 50, "lcode", Items.get(), "lcode", "lname"});
    // Navigator and grid both take LinesSource, so they work on the same Lines rows.
    LinesSource.setDataset(Lines.get());
    auto* bar = PageD->add<web::Panel>("GridBar");
    bar->setAlign(web::Align::Top);
    bar->setHeight(34);
    auto* nav = bar->add<web::DBNavigator>("Navigator");
    nav->setBounds(6, 4, 250, 26);
    nav->setDataSource(&LinesSource);
    Grid = PageD->add<web::DBGrid>("Grid");
    Grid->setAlign(web::Align::Client);
    Grid->setDataSource(&LinesSource);
    Grid->setEditing(true);
    Grid->setRowEditor(true);
    Grid->setRowNumbers(true);
    Grid->setIndicator(true);
    Grid->setSummaryRow(true);
    Grid->setRowLines(true);
    Grid->setColumnLines(true);
    // The look-up field gives the editor its list, key and key field.
    auto* itemEditor = Grid->add<web::DBLookupComboBox>("ItemEditor");
    itemEditor->setListField("lcode;lname");
    itemEditor->setClearButton(true);
    auto& itemColumn = Grid->addColumn("lookupLcode", "รายการ", 160);
    itemColumn.editor = itemEditor;
    auto& note = Grid->addColumn("note", "หมายเหตุ", 160);
    note.showSummary = true;
    Grid->setColumnFilter(note, Grid->add<web::Edit>("NoteFilter"));
    note.filter()->setClearButton(true);
    note.filter()->setChangeDelay(250);
    Grid->setClearFiltersButton(true);
    Grid->OnColumnFilter = [this](web::DBGrid*, web::GridColumn& column, const data::Value& v) {
      // Filtering is switched off first, so a new value replaces the earlier filter and an empty
      // value shows every line; "alp" on note would keep only the line noted "alpha".
      Lines->setFiltered(false);
      if (v.asText().empty()) return;
      Lines->setFilter(data::ContainsFilter{column.fieldName, v.asText()});
      Lines->setFiltered(true);
    };
    // Clearing all filters only switches Lines' filter off; the filter value stays set on the
    // query.
    Grid->OnClearFilters = [this](web::Component*) { Lines->setFiltered(false); };
    auto& money = Grid->addColumn("money", "จำนวนเงิน", 120);
    money.showSummary = true;
    money.titleColor = web::colors::kFuchsia;
    Grid->OnColumnSummary = [](web::GridColumn& c, const data::Value& v) {
      // Called with each row's value for a summary column; only money is summed, from a default
      // Currency, with a null counted as nothing, so rows of 1000.25 and 234.25 give 1234.50.
      if (c.fieldName != "money") return;
      if (c.auxValue.isNull()) c.auxValue = data::Currency();
      c.auxValue = c.auxValue.asCurrency() + (v.isNull() ? data::Currency() : v.asCurrency());
    };
    Grid->OnColumnSummaryResult = [](web::GridColumn& c, web::CellAttribs& a, std::string& r) {
      // The note column's summary cell shows a label in green, while money shows its running sum
      // as text.
      if (c.fieldName == "note") {
        r = "รวม: ";
        a.font = {web::colors::kGreen, 0, true};
      } else {
        r = c.auxValue.asCurrency().toString();
      }
      // auxValue is reset to null after each result, so the next summary pass starts its sum
      // afresh.
      c.auxValue = data::Value();
    };
  }

  data::Connection connection;
  std::unique_ptr<data::Query> Items;
  std::unique_ptr<data::Query> Lines;
  data::DataSource LinesSource;
  // Stays null when the module has no grid database, since only addGrid sets it.
  web::DBGrid* Grid = nullptr;
  web::Label* Greeting;
  web::Label* Status;
  web::Button *TwoBoxes, *Fails, *Aborts, *AskDelete, *MakeFile, *AddLabel, *Overlap, *Hidden;
  web::PageControl *Left, *Right;
  web::TabSheet *PageA, *PageB, *PageC, *PageD, *Secret;
  web::Edit* Filter;
  web::DateTimePicker* Month;
  web::URLFrame* Frame;
};

// The test forms; a grid database gives the main form its grid page.
inline web::Registry registry(std::string gridDatabase = {}) {
  web::Registry r;
  // The factory captures its own copy of gridDatabase and passes it to every module it makes, so
  // all sessions served by one registry share the same grid file.
  r.registerSessionModule([gridDatabase](web::ServerModule& server) {
    return std::make_unique<TestModule>(server, gridDatabase);
  });
  r.registerForm<TestLogin, TestModule>();
  r.registerForm<TestMain, TestModule>();
  r.setPageTexts({"Test Title", "session Timeout. กรุณาเข้าใช้งานใหม่"});
  return r;
}

}  // namespace testforms
