// Data-bound components over a small SQLite table, driven through the test
// client: grid rows, selection, filters, summary row, row editor, navigator,
// dataset actions, data-aware edit and look-up boxes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

#include "data/connection.h"
#include "data/errors.h"
#include "data/format.h"
#include "data/query.h"
#include "web/controls.h"
#include "web/dataset_actions.h"
#include "web/db_edit.h"
#include "web/db_grid.h"
#include "web/db_lookup.h"
#include "web/testing/test_client.h"

namespace {

using web::Json;
using web::testing::TestApp;
using web::testing::TestClient;

// The test database in the server's start folder.
std::filesystem::path linesDatabase(const web::ServerModule& server) {
  // SetUp and LinesForm both resolve the database file this way, so the tables SetUp creates are
  // the ones the form's queries later read.
  return std::filesystem::path(server.startPath()) / "lines.db";
}

// Lines of money with an item each; items are a look-up list.
class LinesForm : public web::Form {
 public:
  // The constructor only wires things together: connection, then queries, then data sources, then
  // grid, boxes and actions. No query is opened here; OnCreate opens them once every link is in
  // place.
  explicit LinesForm(web::SessionModule& session) : web::Form("LinesForm") {
    connection.setProviderName(data::Connection::kSqlite);
    connection.setDatabase(linesDatabase(session.server()).string());
    Items = std::make_unique<data::Query>(connection);
    Items->setSql({"select lcode, lname from items order by lcode"});
    Lines = std::make_unique<data::Query>(connection);
    Lines->setSql({"select id, lcode, note, money from lines order by id"});
    // Posting writes back to table lines, keyed by id, with lcode, note and money as the written
    // fields.
    Lines->setUpdateSpec({"lines", {"id"}, {"lcode", "note", "money"}, true, false});
    // lookupLcode is a text field of length 50. Its key field is lcode, and it is resolved against
    // Items by lcode, showing lname. For example, '102' shows "Overtime", while '999' has no item
    // and shows an empty cell.
    Lines->addLookupField(
        {"lookupLcode", data::FieldType::Text, 50, "lcode", Items.get(), "lcode", "lname"});
    // A null money makes beforePost show an information box and throw data::Abort, which stops the
    // post. The tests then see the row stay in its insert or edit state with its values kept.
    Lines->events.beforePost = [this](data::Dataset& ds) {
      if (ds.value("money").isNull()) {
        web::MessageDlg("กรุณาระบุจำนวนเงิน", web::mtInformation, {web::mbOK});
        throw data::Abort();
      }
    };
    ItemsSource.setDataset(Items.get());
    LinesSource.setDataset(Lines.get());
    // With auto-edit off, the data-aware boxes are read-only while browsing. The Edit button, the
    // navigator or the grid must put the dataset into editing first.
    LinesSource.setAutoEdit(false);

    // The grid's editing, row-editor and summary settings make it answer the edit, post and field
    // events and call the summary handlers. Only the note and money columns below are sortable.
    Grid = add<web::DBGrid>("Grid");
    Grid->setAlign(web::Align::Client);
    Grid->setDataSource(&LinesSource);
    Grid->setEditing(true);
    Grid->setRowEditor(true);
    Grid->setSummaryRow(true);
    Grid->setClearFiltersButton(true);
    Grid->setMultiSort(true);
    NoteFilter = Grid->add<web::Edit>("NoteFilter");
    // The look-up field gives the editor its list, key and key field.
    ItemEditor = Grid->add<web::DBLookupComboBox>("ItemEditor");
    ItemEditor->setListField("lcode;lname");
    // The column order is item (0), note (1), money (2). The fixture's column() helper and the
    // summary indexes in the tests depend on this order.
    auto& item = Grid->addColumn("lookupLcode", "รายการ", 200);
    item.editor = ItemEditor;
    item.showSummary = true;
    auto& note = Grid->addColumn("note", "หมายเหตุ", 120);
    // Typing into NoteFilter calls OnColumnFilter with the note column and the typed text.
    Grid->setColumnFilter(note, NoteFilter);
    note.sortable = true;
    auto& money = Grid->addColumn("money", " จำนวนเงิน", 120);
    money.showSummary = true;
    money.sortable = true;
    // Filtering is switched off before anything else, so an empty value leaves the full list.
    // Otherwise a contains-filter runs on the column's field: "mm" keeps only gamma, and "a" keeps
    // all three rows.
    Grid->OnColumnFilter = [this](web::DBGrid*, web::GridColumn& column, const data::Value& value) {
      Lines->setFiltered(false);
      if (value.asText().empty()) return;
      Lines->setFilter(data::ContainsFilter{column.fieldName, value.asText()});
      Lines->setFiltered(true);
    };
    Grid->OnClearFilters = [this](web::Component*) { Lines->setFiltered(false); };
    // This runs once per sent row for each summary column, and there are two: the item and money
    // columns. Every call is counted, but only money accumulates, into auxValue, as Currency
    // starting from null. Three rows give 1000.25 + 234.25 + 0.5 = 1235.00.
    Grid->OnColumnSummary = [this](web::GridColumn& column, const data::Value& value) {
      ++summaryCalls;
      if (column.fieldName != "money") return;
      // The tests expect the throw to end the whole build with one error box, with no further
      // summary calls and no summary row.
      if (failSummary) throw std::runtime_error("summary failed");
      if (column.auxValue.isNull()) column.auxValue = data::Currency();
      column.auxValue = data::Currency::fromDouble(column.auxValue.asFloat() + value.asFloat());
    };
    // The item column gets a fixed label in a green font. The money column gets the currency
    // string, a space, and the formatted total. Resetting auxValue at the end is what lets the
    // next build start from null instead of adding to the last total.
    Grid->OnColumnSummaryResult = [this](web::GridColumn& column, web::CellAttribs& attribs,
                                         std::string& result) {
      if (column.fieldName == "lookupLcode") {
        result = "รวม: ";
        attribs.font = {web::colors::kGreen, 0, true};
      } else if (column.fieldName == "money") {
        // The pattern keeps a trailing blank. With the default settings the total reads "฿
        // 1,235.00 ", and with "EUR" and European separators it reads "EUR 1.235,00 ".
        result = formatSettings().currencyString + " " +
                 data::formatFloat("#,###.00 ", column.auxValue.asCurrency(), formatSettings());
      }
      column.auxValue = data::Value();
    };

    // The enabled state of the navigator's buttons follows the dataset state, as
    // NavigatorAndActionsFollowTheDatasetState checks.
    Navigator = add<web::DBNavigator>("Navigator");
    Navigator->setDataSource(&LinesSource);
    NoteEdit = add<web::DBEdit>("NoteEdit");
    NoteEdit->setDataSource(&LinesSource);
    NoteEdit->setDataField("note");
    // ItemBox edits lcode directly and has its list, key field and list field set explicitly. The
    // two list fields are joined into entries such as "101 - Salary".
    ItemBox = add<web::DBLookupComboBox>("ItemBox");
    ItemBox->setDataSource(&LinesSource);
    ItemBox->setDataField("lcode");
    ItemBox->setListSource(&ItemsSource);
    ItemBox->setKeyField("lcode");
    ItemBox->setListField("lcode;lname");
    // A box over the look-up field itself needs nothing more.
    ItemNameBox = add<web::DBLookupComboBox>("ItemNameBox");
    ItemNameBox->setDataSource(&LinesSource);
    ItemNameBox->setDataField("lookupLcode");
    // Like the navigator, each action's enabled state follows the dataset: Edit is enabled while
    // browsing and Post while editing. Attaching an action lets its button both show that state
    // and run the action.
    auto* actions = add<web::ActionList>("ActionList1");
    EditAction = actions->add<web::DatasetAction>("DatasetEdit1", web::DatasetOperation::Edit);
    EditAction->setDataSource(&LinesSource);
    PostAction = actions->add<web::DatasetAction>("DatasetPost1", web::DatasetOperation::Post);
    PostAction->setDataSource(&LinesSource);
    EditButton = add<web::BitBtn>("EditButton");
    EditAction->attach(EditButton);
    PostButton = add<web::BitBtn>("PostButton");
    PostAction->attach(PostButton);

    // The queries open only when the form is created, after all data sources and controls are
    // linked.
    OnCreate = [this](web::Component*) {
      Items->open();
      Lines->open();
    };
  }

  // Members are built in declaration order and destroyed in reverse. The connection therefore
  // outlives the queries built on it, and the queries outlive the data sources that point at them.
  data::Connection connection;
  std::unique_ptr<data::Query> Items;
  std::unique_ptr<data::Query> Lines;
  data::DataSource ItemsSource;
  data::DataSource LinesSource;
  web::DBGrid* Grid;
  web::Edit* NoteFilter;
  web::DBLookupComboBox* ItemEditor;
  web::DBNavigator* Navigator;
  web::DBEdit* NoteEdit;
  web::DBLookupComboBox* ItemBox;
  web::DBLookupComboBox* ItemNameBox;
  web::DatasetAction *EditAction, *PostAction;
  web::BitBtn *EditButton, *PostButton;
  // summaryCalls and failSummary are test hooks; the summary tests read and set them directly.
  int summaryCalls = 0;
  bool failSummary = false;
};

// The registry holds only LinesForm, so each TestClient session starts on it and form() can take
// the last form.
web::Registry linesRegistry() {
  web::Registry r;
  r.registerForm<LinesForm>();
  return r;
}

class DataFormsTest : public ::testing::Test {
 protected:
  // The tables and rows must exist before the client starts, because creating the form opens its
  // queries. The rows are alpha/101, beta/102 and gamma/999, and 999 has no item.
  void SetUp() override {
    data::Connection c;
    c.setProviderName(data::Connection::kSqlite);
    c.setDatabase(linesDatabase(app.server()).string());
    c.executeScript(
        "create table items (lcode nvarchar(3) primary key, lname nvarchar(50));"
        "insert into items values ('101', 'Salary'), ('102', 'Overtime'), ('201', 'Tax');"
        "create table lines (id integer primary key autoincrement, lcode nvarchar(3),"
        " note nvarchar(20), money money);"
        "insert into lines (lcode, note, money) values ('101', 'alpha', 1000.25),"
        " ('102', 'beta', 234.25), ('999', 'gamma', 0.5);");
    // This setup connection is closed before the form opens its own connection to the same file.
    c.disconnect();
    // Making the client starts a session whose LinesForm runs OnCreate and opens both queries.
    client = std::make_unique<TestClient>(app);
  }

  // dynamic_cast to a reference throws std::bad_cast if the last form of the session is not a
  // LinesForm.
  LinesForm& form() { return dynamic_cast<LinesForm&>(*client->session().forms().back()); }
  Json grid() { return client->find("Grid").extra(); }
  // This collects the index-th cell of every row the grid sends. Cells hold display text, so money
  // is already formatted, e.g. "1,000.25".
  std::vector<std::string> column(int index) {
    std::vector<std::string> out;
    const Json g = grid();
    for (const auto& row : g["rows"]) out.push_back(row[index]);
    return out;
  }
  void pressNav(const char* button) {
    client->find("Navigator").raise("press", {{"button", button}});
  }

  // app is declared before client, so the client and its session are destroyed first.
  TestApp app{linesRegistry()};
  std::unique_ptr<TestClient> client;
};

// Grid rows are zero-based but recNo is one-based, so selecting row 1 gives recNo 2. The page
// boxes follow the move, showing beta and key 102.
TEST_F(DataFormsTest, GridSendsAllRowsWithLookupsAndFollowsSelection) {
  EXPECT_EQ(column(0), (std::vector<std::string>{"Salary", "Overtime", ""}));
  EXPECT_EQ(column(2), (std::vector<std::string>{"1,000.25", "234.25", "0.50"}));
  EXPECT_EQ(grid()["current"], 0);
  EXPECT_EQ(client->find("NoteEdit").text(), "alpha");
  client->find("Grid").raise("select", {{"row", 1}});
  EXPECT_EQ(grid()["current"], 1);
  EXPECT_EQ(form().Lines->recNo(), 2);
  EXPECT_EQ(client->find("NoteEdit").text(), "beta");
  EXPECT_EQ(client->find("ItemBox").prop("key"), "102");
}

// The note column has no summary, so its summary cell is null. There are three rows and two
// summary columns, so six calls. auxValue is null afterwards because the result handler resets it.
TEST_F(DataFormsTest, SummaryRowIsBuiltThroughBothEventsWithAccumulatorResetBetween) {
  const Json summary = grid()["summary"];
  ASSERT_TRUE(summary.is_array());
  EXPECT_EQ(summary[0]["text"], "รวม: ");
  EXPECT_EQ(summary[0]["font"]["color"], web::colors::kGreen);
  EXPECT_EQ(summary[1], nullptr);
  EXPECT_EQ(summary[2]["text"], "฿ 1,235.00 ");
  EXPECT_TRUE(form().Grid->columns()[2].auxValue.isNull());
  EXPECT_EQ(form().summaryCalls, 6) << "three rows, two summary columns";

  // A filtered list sums only the rows it sends.
  client->find("NoteFilter").type("et");
  // "et" matches only beta, so the total becomes its single amount.
  EXPECT_EQ(column(1), std::vector<std::string>{"beta"});
  EXPECT_EQ(grid()["summary"][2]["text"], "฿ 234.25 ");
}

// The item column's call for the first row comes first (count 1). The money call throws (count 2),
// and no later row is summed.
TEST_F(DataFormsTest, FailingSummaryHandlerEndsThatBuildWithOneErrorBox) {
  form().failSummary = true;
  form().summaryCalls = 0;
  // Typing "a" changes the filter from empty, which forces a new build while still listing all
  // three rows.
  client->find("NoteFilter").type("a");  // alpha, beta, gamma: a fresh build
  EXPECT_EQ(column(1).size(), 3u);
  ASSERT_EQ(client->boxes().size(), 1u) << "one box for the build, not one per row";
  EXPECT_EQ(client->boxes()[0].type, "error");
  EXPECT_EQ(client->boxes()[0].text, "summary failed");
  EXPECT_EQ(form().summaryCalls, 2) << "no summary call after the failing one";
  EXPECT_TRUE(grid()["summary"].is_null());
  client->dismissAll();

  // The next build starts from nothing again.
  form().failSummary = false;
  // The failed build left no partial total behind, so this total is beta's amount alone.
  client->find("NoteFilter").type("et");
  EXPECT_TRUE(client->boxes().empty());
  EXPECT_EQ(grid()["summary"][2]["text"], "฿ 234.25 ");
}

// The filter is set straight on the dataset rather than through the grid. With no rows, the
// summary is null rather than a row of zero totals.
TEST_F(DataFormsTest, EmptyListHasNoSummaryText) {
  form().Lines->setFilter(data::ContainsFilter{"note", "nothing"});
  form().Lines->setFiltered(true);
  client->find("Grid").raise("select", {{"row", 0}});
  EXPECT_TRUE(grid()["rows"].empty());
  EXPECT_TRUE(grid()["summary"].is_null());
}

// "mm" matches only gamma. clearFilters empties the filter box, and OnClearFilters switches the
// dataset's filter off, so all rows return.
TEST_F(DataFormsTest, FilterBoxAndClearFiltersButtonReachTheHandlers) {
  client->find("NoteFilter").type("a");
  EXPECT_EQ(column(1), (std::vector<std::string>{"alpha", "beta", "gamma"}));
  client->find("NoteFilter").type("mm");
  EXPECT_EQ(column(1), std::vector<std::string>{"gamma"});
  client->find("Grid").raise("clearFilters");
  EXPECT_EQ(client->find("NoteFilter").text(), "");
  EXPECT_EQ(column(1).size(), 3u);
}

// Ascending money is 0.5, 234.25, 1000.25, which gives gamma, beta, alpha. A sort on the
// non-sortable item column is ignored, and the sort list keeps only money.
TEST_F(DataFormsTest, SortingOnlyBySortableColumns) {
  client->find("Grid").raise("sort", {{"field", "money"}, {"desc", false}});
  EXPECT_EQ(column(1), (std::vector<std::string>{"gamma", "beta", "alpha"}));
  client->find("Grid").raise("sort", {{"field", "lookupLcode"}, {"desc", true}});
  EXPECT_EQ(column(1), (std::vector<std::string>{"gamma", "beta", "alpha"})) << "not sortable";
  EXPECT_EQ(grid()["sort"][0]["field"], "money");
}

// In insert state the navigator enables post and disables edit. The item is posted as an object
// with a key, so 102 is stored and the new fourth row shows "Overtime". A separate query on the
// form's connection confirms that the row reached the table.
TEST_F(DataFormsTest, RowEditorInsertsThroughNavigatorAndPosts) {
  pressNav("insert");
  EXPECT_EQ(grid()["state"], "insert");
  EXPECT_EQ(client->find("Navigator").prop("buttons")["post"], true);
  EXPECT_EQ(client->find("Navigator").prop("buttons")["edit"], false);
  client->find("Grid").raise(
      "post",
      {{"values", {{"lookupLcode", {{"key", "102"}}}, {"note", "delta"}, {"money", "12.5"}}}});
  EXPECT_TRUE(client->boxes().empty()) << client->boxTexts().front();
  EXPECT_EQ(grid()["state"], "browse");
  EXPECT_EQ(column(1).size(), 4u);
  EXPECT_EQ(column(0)[3], "Overtime");

  data::Query check(form().connection);
  check.setSql({"select lcode, money from lines where note = 'delta'"});
  check.open();
  ASSERT_EQ(check.recordCount(), 1);
  EXPECT_EQ(check.value("lcode").asText(), "102");
  EXPECT_EQ(check.value("money").asCurrency(), data::Currency::parse("12.5"));
}

// An empty money text arrives as null, so beforePost refuses the post. The editor keeps the typed
// note, and cancel then drops the new row.
TEST_F(DataFormsTest, RefusedPostKeepsTheRowInTheEditorWithItsValues) {
  pressNav("insert");
  client->find("Grid").raise("post", {{"values", {{"note", "no money"}, {"money", ""}}}});
  EXPECT_EQ(client->boxTexts(), std::vector<std::string>{"กรุณาระบุจำนวนเงิน"});
  EXPECT_EQ(client->boxes()[0].type, "information");
  EXPECT_EQ(grid()["state"], "insert");
  EXPECT_EQ(grid()["editValues"]["note"], "no money");
  pressNav("cancel");
  EXPECT_EQ(grid()["state"], "browse");
  EXPECT_EQ(column(1).size(), 3u);
}

// The editor offers the amount without separators ("1000.25"), so sending it back unchanged parses
// and posts. A new amount of 1500.5 then shows as "1,500.50".
TEST_F(DataFormsTest, RowEditorOffersAmountsAsTextThatReadsBack) {
  // The cell shows thousands separators; the editor's text must post as is.
  client->find("Grid").raise("edit");
  ASSERT_EQ(grid()["state"], "edit");
  EXPECT_EQ(grid()["editValues"]["money"], "1000.25");
  client->find("Grid").raise("post", {{"values", {{"note", "alpha"}, {"money", "1000.25"}}}});
  EXPECT_TRUE(client->boxes().empty()) << client->boxTexts().front();
  EXPECT_EQ(grid()["state"], "browse");

  client->find("Grid").raise("edit");
  client->find("Grid").raise("post", {{"values", {{"note", "alpha"}, {"money", "1500.5"}}}});
  EXPECT_TRUE(client->boxes().empty()) << client->boxTexts().front();
  EXPECT_EQ(column(2)[0], "1,500.50");
}

TEST_F(DataFormsTest, EachSessionShowsAmountsInTheSettingsItWasGiven) {
  // A session takes the server's settings when it starts: one started after
  // they changed shows the new conventions, one started before keeps its own.
  data::FormatSettings european;
  european.thousandSeparator = ".";
  european.decimalSeparator = ",";
  european.currencyString = "EUR";
  app.server().settings.formatSettings = european;
  TestClient later(app);

  struct Case {
    const char* session;
    TestClient* client;
    std::vector<std::string> cells;
    const char* total;
  };
  for (const Case& c :
       {Case{"started before", client.get(), {"1,000.25", "234.25", "0.50"}, "฿ 1,235.00 "},
        Case{"started after", &later, {"1.000,25", "234,25", "0,50"}, "EUR 1.235,00 "}}) {
    SCOPED_TRACE(c.session);
    const Json shown = c.client->find("Grid").extra();
    std::vector<std::string> cells;
    for (const auto& row : shown["rows"]) cells.push_back(row[2]);
    EXPECT_EQ(cells, c.cells);
    EXPECT_EQ(shown["summary"][2]["text"], c.total);
  }
}

// Insert adds a fourth record at once. Leaving it untouched drops it and returns to three rows.
// Once something has been typed, leaving tries to post, beforePost refuses because money is null,
// and the grid stays in insert state.
TEST_F(DataFormsTest, LeavingAnUntouchedNewRowDropsIt) {
  client->find("Grid").raise("select", {{"row", 2}});
  pressNav("insert");
  EXPECT_EQ(form().Lines->recordCount(), 4);
  client->find("Grid").raise("select", {{"row", 0}});
  EXPECT_EQ(grid()["state"], "browse");
  EXPECT_EQ(column(1), (std::vector<std::string>{"alpha", "beta", "gamma"}));
  EXPECT_EQ(grid()["current"], 0);
  EXPECT_TRUE(client->boxes().empty());

  // A new row with something typed is saved on leaving (and checked first).
  pressNav("insert");
  client->find("NoteEdit").type("typed");
  client->find("Grid").raise("select", {{"row", 2}});
  EXPECT_EQ(client->boxTexts(), std::vector<std::string>{"กรุณาระบุจำนวนเงิน"});
  EXPECT_EQ(grid()["state"], "insert");
}

// All three writers share one edit buffer. The row editor's field event sets money to 77.5,
// ItemBox sets lcode to 201, and the editor shows both. Posting with no values keeps the buffer,
// so row 0 becomes Tax, both, 77.50.
TEST_F(DataFormsTest, RowEditorAndPageBoxesEditOneBufferAndNeitherWipesTheOther) {
  client->find("EditButton").click();
  ASSERT_EQ(grid()["state"], "edit");
  // Values typed in the row editor reach the edit buffer one by one...
  client->find("Grid").raise("field", {{"field", "money"}, {"value", "77.5"}});
  EXPECT_EQ(form().Lines->value("money").asCurrency(), data::Currency::parse("77.5"));
  // ...a page box then writes another field of the same row...
  client->find("ItemBox").raise("choose", {{"key", "201"}});
  EXPECT_EQ(grid()["editValues"]["money"], "77.50");
  EXPECT_EQ(grid()["editValues"]["lookupLcode"]["key"], "201");
  // ...and the row editor again, after it.
  client->find("Grid").raise("field", {{"field", "note"}, {"value", "both"}});
  EXPECT_EQ(client->find("NoteEdit").text(), "both");
  client->find("Grid").raise("post", {{"values", Json::object()}});
  EXPECT_TRUE(client->boxes().empty()) << client->boxTexts().front();
  EXPECT_EQ(grid()["rows"][0], (Json{"Tax", "both", "77.50"}));
}

// For each unreadable text, one error box appears, the editor keeps the text, and the dataset
// keeps 1000.25. A change to another field leaves the text alone, and a post is refused with one
// box. The last note typed, "note 12,3x", is the one later saved with 5.00.
TEST_F(DataFormsTest, AFieldTheServerCannotReadStaysAsTypedAndRefusesThePost) {
  client->find("EditButton").click();
  for (const std::string typed : {"abc", "1.23456", "12,3x"}) {
    SCOPED_TRACE(typed);
    client->find("Grid").raise("field", {{"field", "money"}, {"value", typed}});
    ASSERT_EQ(client->boxes().size(), 1u);
    EXPECT_EQ(client->boxes()[0].type, "error");
    client->dismissAll();
    EXPECT_EQ(grid()["editValues"]["money"], typed);
    EXPECT_EQ(form().Lines->value("money").asCurrency(), data::Currency::parse("1000.25"));
    // Another field's change redraws the editor: the typed text stays.
    client->find("NoteEdit").type("note " + typed);
    EXPECT_EQ(grid()["editValues"]["money"], typed);
    client->find("Grid").raise("post", {{"values", Json::object()}});
    EXPECT_EQ(client->boxes().size(), 1u);
    client->dismissAll();
    EXPECT_EQ(grid()["state"], "edit");
  }
  client->find("Grid").raise("field", {{"field", "money"}, {"value", "5"}});
  EXPECT_EQ(grid()["editValues"]["money"], "5.00");
  client->find("Grid").raise("post", {{"values", Json::object()}});
  EXPECT_TRUE(client->boxes().empty()) << client->boxTexts().front();
  EXPECT_EQ(grid()["rows"][0], (Json{"Salary", "note 12,3x", "5.00"}));

  // A refused text does not outlive its edit: the next one shows the value.
  client->find("EditButton").click();
  // After a refused text, cancelling and editing again shows the stored 5.00 rather than "x".
  client->find("Grid").raise("field", {{"field", "money"}, {"value", "x"}});
  client->dismissAll();
  client->find("Grid").raise("cancel");
  client->find("EditButton").click();
  EXPECT_EQ(grid()["editValues"]["money"], "5.00");
}

// The guard receives each user move as a callback and holds it. The row does not move until the
// held callback runs, and currentAfter is a zero-based row, so recNo should be currentAfter + 1.
TEST_F(DataFormsTest, MovesOfTheUserWaitForTheSourcesGuard) {
  std::vector<std::function<void()>> held;
  form().LinesSource.setMoveGuard([&](std::function<void()> move) { held.push_back(move); });
  const struct Case {
    const char* name;
    std::function<void()> gesture;
    int currentAfter;
  } cases[] = {
      {"grid row",
       [&] {
         client->find("Grid").raise("select", {{"row", 2}});
       },
       2},
      {"navigator next", [&] { pressNav("next"); }, 1},
      {"navigator last", [&] { pressNav("last"); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form().Lines->first();
    held.clear();
    c.gesture();
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(form().Lines->recNo(), 1) << "nothing moves before the guard lets it";
    held[0]();
    EXPECT_EQ(form().Lines->recNo(), c.currentAfter + 1);
  }

  // A row click let through after the rows changed does not land elsewhere.
  form().Lines->first();
  held.clear();
  client->find("Grid").raise("select", {{"row", 2}});
  ASSERT_EQ(held.size(), 1u);
  // After a refresh, running the held row click leaves recNo where the refresh put it.
  form().Lines->refresh();  // new rows, new bookmarks
  const int before = form().Lines->recNo();
  held[0]();
  EXPECT_EQ(form().Lines->recNo(), before);
}

// With no editor, a plain string is matched exactly against lname. "Tax" stores 201. "tax" matches
// nothing and leaves the 201 from the post before.
TEST_F(DataFormsTest, TypedNameOfALookupColumnStoresTheKey) {
  // Without an editor, the look-up column takes a name and stores its key.
  form().Grid->columns()[0].editor = nullptr;
  client->find("Grid").raise("edit");
  client->find("Grid").raise("post", {{"values", {{"lookupLcode", "Tax"}}}});
  EXPECT_EQ(form().Lines->value("lcode").asText(), "201");
  client->find("Grid").raise("edit");
  client->find("Grid").raise("post", {{"values", {{"lookupLcode", "tax"}}}});
  EXPECT_EQ(form().Lines->value("lcode").asText(), "201") << "names match exactly";
}

// The steps run in order, and each one starts from the key the previous step stored. By default,
// text with an empty key stores null. With lookupTypedText on, a chosen key wins (102), a whole
// name is looked up ("Tax" gives 201), and unmatched text or a different letter case keeps 201. An
// empty text stores null.
TEST_F(DataFormsTest, EditorTextThatIsNoEntryIsLookedUpOnlyWhenTheColumnAsks) {
  const auto post = [&](const Json& item) {
    client->find("Grid").raise("edit");
    client->find("Grid").raise("post", {{"values", {{"lookupLcode", item}}}});
    return form().Lines->value("lcode").isNull() ? std::string("NULL")
                                                 : form().Lines->value("lcode").asText();
  };
  struct Step {
    const char* what;
    Json item;
    const char* stored;
  };
  // By default, text that is none of the editor's entries leaves no key.
  EXPECT_EQ(post({{"key", ""}, {"text", "Tax"}}), "NULL");
  form().Grid->columns()[0].lookupTypedText = true;
  const Step steps[] = {
      {"a chosen entry's key wins over the text", {{"key", "102"}, {"text", "Tax"}}, "102"},
      {"a name typed whole is looked up", {{"key", ""}, {"text", "Tax"}}, "201"},
      {"a name of nobody keeps the key", {{"key", ""}, {"text", "Nobody"}}, "201"},
      {"letter case counts", {{"key", ""}, {"text", "salary"}}, "201"},
      {"an emptied editor empties the key", {{"key", ""}, {"text", ""}}, "NULL"},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(post(step.item), step.stored) << step.what;
  }
}

// A clerk who knows the code types it and leaves the box: the code names its
// entry whether or not the column looks typed names up.
TEST_F(DataFormsTest, AnEntrysCodeTypedWholeInTheEditorStoresThatEntry) {
  // A typed text is trimmed of blanks and matched whole against the entry codes, in both modes.
  // Partial codes, unknown codes and codes inside longer text match nothing.
  const auto post = [&](const std::string& typed) {
    client->find("Grid").raise("edit");
    client->find("Grid").raise("post",
                               {{"values", {{"lookupLcode", {{"key", ""}, {"text", typed}}}}}});
    return form().Lines->value("lcode").isNull() ? std::string("NULL")
                                                 : form().Lines->value("lcode").asText();
  };
  struct Step {
    const char* what;
    const char* typed;
    const char* stored;
  };
  const Step steps[] = {
      {"a code", "102", "102"},
      {"a code with blanks around it", " 201 ", "201"},
      {"a code's start only", "10", "NULL"},
      {"a code no entry has", "999", "NULL"},
      {"a code inside an entry's text", "101 - Salar", "NULL"},
  };
  for (const bool typedNames : {false, true}) {
    form().Grid->columns()[0].lookupTypedText = typedNames;
    for (const Step& step : steps) {
      // Each step starts from an item the step's text does not name.
      client->find("Grid").raise("edit");
      client->find("Grid").raise("post", {{"values", {{"lookupLcode", {{"key", "101"}}}}}});
      const std::string stored = post(step.typed);
      if (typedNames && std::string(step.stored) == "NULL") {
        // Text that names nothing leaves the key as it was when names are looked up.
        EXPECT_EQ(stored, "101") << step.what;
      } else {
        EXPECT_EQ(stored, step.stored) << step.what << (typedNames ? " (names looked up)" : "");
      }
    }
  }
}

// The question box focuses the No button, so pressing Enter keeps the row. Answering No leaves
// three rows. After selecting row 1, Yes deletes beta.
TEST_F(DataFormsTest, NavigatorDeleteAsksFirstAndDeletesOnlyOnYes) {
  pressNav("delete");
  ASSERT_EQ(client->boxes().size(), 1u);
  EXPECT_EQ(client->boxes()[0].text, web::deleteQuestion(""));
  EXPECT_EQ(client->boxes()[0].buttons, (std::vector<std::string>{"ใช่", "ไม่ใช่"}));
  // No has the focus: a hasty Enter keeps the row.
  EXPECT_EQ(client->boxes()[0].results.at(client->boxes()[0].focused), web::mrNo);
  client->answer(web::mrNo);
  EXPECT_EQ(column(1).size(), 3u);
  client->find("Grid").raise("select", {{"row", 1}});
  pressNav("delete");
  client->answer(web::mrYes);
  EXPECT_EQ(column(1), (std::vector<std::string>{"alpha", "gamma"}));
}

// Each entry gives a navigator button's expected enabled state while browsing and while editing.
// While browsing on the first record, first is disabled. Insert, delete and refresh are not
// checked in edit state.
TEST_F(DataFormsTest, NavigatorAndActionsFollowTheDatasetState) {
  struct Expect {
    const char* button;
    bool browsing;
    bool editing;
  };
  const Expect table[] = {{"first", false, false}, {"next", true, true},   {"insert", true, true},
                          {"delete", true, true},  {"edit", true, false},  {"post", false, true},
                          {"cancel", false, true}, {"refresh", true, true}};
  for (const auto& e : table) {
    EXPECT_EQ(client->find("Navigator").prop("buttons")[e.button], e.browsing) << e.button;
  }
  EXPECT_TRUE(client->find("EditButton").enabled());
  EXPECT_FALSE(client->find("PostButton").enabled());
  client->find("EditButton").click();
  for (const auto& e : table) {
    if (std::string(e.button) == "insert" || std::string(e.button) == "delete" ||
        std::string(e.button) == "refresh") {
      continue;
    }
    EXPECT_EQ(client->find("Navigator").prop("buttons")[e.button], e.editing) << e.button;
  }
  EXPECT_FALSE(client->find("EditButton").enabled());
  EXPECT_TRUE(client->find("PostButton").enabled());
  client->find("PostButton").click();
  EXPECT_EQ(grid()["state"], "browse");
}

// With auto-edit off, a change event while browsing stores nothing and the box goes back to the
// stored note. After Edit, typing writes straight into the dataset, and the grid's first row shows
// it.
TEST_F(DataFormsTest, DataAwareEditStoresOnlyWhileEditing) {
  EXPECT_EQ(client->find("NoteEdit").prop("readOnly"), true);
  client->find("NoteEdit").raise("change", {{"text", "typed"}});
  EXPECT_EQ(client->find("NoteEdit").text(), "alpha") << "browsing: nothing stored";
  EXPECT_EQ(form().Lines->value("note").asText(), "alpha");
  client->find("EditButton").click();
  EXPECT_EQ(client->find("NoteEdit").prop("readOnly"), false);
  client->find("NoteEdit").type("omega");
  EXPECT_EQ(form().Lines->value("note").asText(), "omega");
  EXPECT_EQ(grid()["rows"][0][1], "omega") << "the grid shows the edited value";
}

// ItemBox entries join the two list fields with " - ". Choosing 201 while editing stores it in
// lcode, and the grid's item cell then shows "Tax".
TEST_F(DataFormsTest, LookupBoxListsJoinedFieldsAndStoresTheChosenKey) {
  const Json items = client->find("ItemBox").prop("items");
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0], Json({{"key", "101"}, {"text", "101 - Salary"}}));
  client->find("EditButton").click();
  client->find("ItemBox").raise("choose", {{"key", "201"}});
  EXPECT_EQ(form().Lines->value("lcode").asText(), "201");
  EXPECT_EQ(grid()["rows"][0][0], "Tax");
}

}  // namespace

namespace {

// ItemNameBox takes its list, key and key field from the look-up field, so its entries show only
// lname and it starts on the first row's 101. Its choice writes lcode, which ItemBox reads too.
// ItemEditor takes the same relation but its own list fields.
TEST_F(DataFormsTest, LookupFieldGivesBoxesTheirListKeyAndKeyField) {
  // Declared once on the dataset: a box over the look-up field shows its
  // result field and stores the chosen key in the field's key field.
  const Json names = client->find("ItemNameBox").prop("items");
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[2], Json({{"key", "201"}, {"text", "Tax"}}));
  EXPECT_EQ(client->find("ItemNameBox").prop("key"), "101");
  client->find("EditButton").click();
  client->find("ItemNameBox").raise("choose", {{"key", "201"}});
  EXPECT_EQ(form().Lines->value("lcode").asText(), "201");
  EXPECT_EQ(client->find("ItemBox").prop("key"), "201") << "both boxes edit lcode";

  // The grid's editor takes the same relation and shows the fields it is told.
  const Json entries = client->find("ItemEditor").prop("items");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0], Json({{"key", "101"}, {"text", "101 - Salary"}}));
  EXPECT_EQ(grid()["editValues"]["lookupLcode"], Json({{"key", "201"}, {"text", "Tax"}}));
}

// The boxes may edit only when auto-edit is on or the dataset is already editing, and the dataset
// is not read-only. Replacing the client ends the previous session and starts a fresh form on the
// first line. Relinking the source makes the controls reread the dataset's state.
TEST_F(DataFormsTest, EveryDataControlFollowsOneEditRule) {
  // {auto-edit, read-only list, editing first, what the boxes may do}
  struct Case {
    const char* name;
    bool autoEdit;
    bool readOnlyList;
    bool editFirst;
    bool mayEdit;
  };
  const Case cases[] = {
      {"browsing, auto-edit off", false, false, false, false},
      {"browsing, auto-edit on", true, false, false, true},
      {"editing", false, false, true, true},
      {"read-only list, auto-edit on", true, true, false, false},
  };
  for (const Case& c : cases) {
    client = std::make_unique<TestClient>(app);  // a fresh form over the first line
    LinesForm& f = form();
    f.LinesSource.setAutoEdit(c.autoEdit);
    f.Lines->setReadOnly(c.readOnlyList);
    if (c.editFirst) f.Lines->edit();
    // Re-linking the list makes every control read it again at the next request.
    f.LinesSource.setDataset(nullptr);
    f.LinesSource.setDataset(f.Lines.get());
    client->find("Grid").raise("select", {{"row", 0}});
    for (const char* box : {"NoteEdit", "ItemBox", "ItemNameBox"}) {
      EXPECT_EQ(client->find(box).prop("readOnly"), !c.mayEdit) << c.name << ": " << box;
    }
    const std::string before = form().Lines->value("lcode").asText();
    client->find("ItemBox").raise("choose", {{"key", "201"}});
    client->find("NoteEdit").raise("change", {{"text", "typed"}});
    EXPECT_EQ(form().Lines->value("lcode").asText(), c.mayEdit ? "201" : before) << c.name;
    EXPECT_EQ(form().Lines->value("note").asText() == "typed", c.mayEdit) << c.name;
    if (!c.mayEdit) {
      EXPECT_EQ(client->find("ItemBox").prop("key"), before) << c.name << ": shows the stored key";
    }
    client->dismissAll();
  }
}

}  // namespace
