/*
 * Builds and runs a session's main form. The left side holds a month picker, a search button and
 * the month-state bar above the person and catalogue tabs; the right side holds the person,
 * accounts and documents tabs. The constructor makes the change trail from the session's login,
 * client address and data group, then builds each part, and OnCreate opens the lists. Two months
 * matter: monthKey is what the picker shows, and listedMonth is the :montid the entry lists were
 * last opened with. A search makes the two equal again. Closing and reopening a month go through
 * month_state with the shared trail, and the bar is redrawn after each.
 */
#include "workspace/main_form.h"

#include "data/format.h"
#include "session/main_module.h"
#include "web/framework.h"
#include "web/message_box.h"
#include "workspace/change_trail.h"
#include "workspace/field_labels.h"
#include "workspace/month_state.h"
#include "workspace/password_box.h"

namespace {

// A closed month shows in red on the month bar.
constexpr const char* kClosedColor = "#c00000";

// The date the picker holds when the form opens, whatever today is.
const data::DateTime kStoredMonth = data::DateTime::date(2022, 7, 20);

// Closes a list, gives it its parameters and opens it again.
void reopen(data::Query& list, std::initializer_list<std::pair<const char*, std::string>> params) {
  // The list is closed first so the new parameter values take effect when it opens.
  list.close();
  for (const auto& [name, value] : params) list.params().setValue(name, value);
  list.open();
}

// The band at the top of an inner page with its "choose an item" label.
web::Panel* addPageHeader(web::TabSheet* page, const std::string& panel, const std::string& label,
                          int height) {
  web::Panel* band = page->add<web::Panel>(panel);
  band->setAlign(web::Align::Top);
  band->setHeight(height);
  web::Label* caption = band->add<web::Label>(label, "เลือกรายการ");
  caption->setBounds(16, 16, 200, 20);
  return band;
}

}  // namespace

TMainForm::TMainForm(TUniMainModule& module)
    : web::Form("MainForm"), connection_(&module.UniConnection1), module_(&module) {
  // The trail must exist before the page builders, because buildEntriesPage calls watch on it.
  trail_ = std::make_unique<workspace::ChangeTrail>(
      module.UniConnection1, workspace::ChangeAuthor{module.UserLogin, web::clientAddress()},
      module.GroupData);
  // buildShell runs first because the pages are added to the tab sheets it creates.
  buildShell();
  buildRegisterLists();
  buildRegisterPage();
  buildPersonPage();
  buildEntriesPage(UniTabSheet6);
  buildCataloguePage(UniTabSheet5);
  buildPerItemPage(UniTabSheet7);
  buildPrint();
  // Labelling comes after every builder, since the entry queries are created by them.
  workspace::labelPersonFields(*UniQuery1);
  workspace::labelItemFields(*UniQuery2);
  for (data::Query* lines : {UniQuery3, UniQuery4, UniQuery9}) workspace::labelLineFields(*lines);
  OnCreate = [this](web::Component* sender) { UniFormCreate(sender); };
}

TMainForm::~TMainForm() {
  // Data objects go before the components bound to them, newest first, so a
  // detail list never outlives the source it names.
  while (!owned_.empty()) owned_.pop_back();
}

// Lays out the frame: a top strip, a user bar at the bottom, the left column with the month panel
// and its tabs, a splitter, and the right tab tree.
void TMainForm::buildShell() {
  setCaption("บริการพิมพ์สลิปเงินเดือน บุคลากร" + module_->settings().organisationName);
  setClientSize(1226, 736);
  setPosition("maximized");
  setFont({web::colors::kNavy, 15, false});

  UniPanel5 = add<web::Panel>("UniPanel5");
  UniPanel5->setAlign(web::Align::Top);
  UniPanel5->setHeight(25);
  UniPanel5->setBorder(false);

  UniPanel2 = add<web::Panel>("UniPanel2");
  UniPanel2->setAlign(web::Align::Bottom);
  UniPanel2->setHeight(23);
  UniPanel2->setBorder(false);
  UniLabel7 = UniPanel2->add<web::Label>("UniLabel7", "User ");
  UniLabel7->setBounds(8, 3, 400, 17);
  UniLabel7->setFont({web::colors::kBlue, 0, false});

  UniPanel3 = add<web::Panel>("UniPanel3");
  UniPanel3->setAlign(web::Align::Left);
  UniPanel3->setWidth(441);
  UniPanel3->setBorder(false);

  unipanel4 = UniPanel3->add<web::Panel>("unipanel4");
  unipanel4->setAlign(web::Align::Top);
  unipanel4->setHeight(162);
  unipanel4->setBorder(false);
  UniLabel2 = unipanel4->add<web::Label>("UniLabel2", "กำหนดเดือนปี");
  UniLabel2->setLeft(24);
  UniLabel2->setTop(48);
  UniDateTimePicker1 = unipanel4->add<web::DateTimePicker>("UniDateTimePicker1");
  UniDateTimePicker1->setBounds(132, 39, 123, 34);
  UniDateTimePicker1->setFont({web::colors::kGreen, 19, false});
  UniDateTimePicker1->setDateFormat("MM/yyyy");
  // The picker is shown as month and year only, so the day it holds plays no part in monthKey.
  UniDateTimePicker1->setDate(kStoredMonth);
  UniButton4 = unipanel4->add<web::Button>("UniButton4", "ค้นหา");
  UniButton4->setBounds(269, 35, 80, 43);
  UniButton4->setIcon("search");
  UniButton4->setFont({web::colors::kBlue, 0, false});
  UniButton4->OnClick = [this](web::Component* sender) { UniButton4Click(sender); };
  // Enter in the picker searches as the button beside it does.
  UniDateTimePicker1->OnEnter = [this](web::Component*) { UniButton4Click(UniButton4); };
  // Both of these add to unipanel4, so they must follow its creation above.
  buildMonthStateBar();
  // The month-end panels open under the month bar, above the register.
  buildMonthCopy();
  buildPayDayChecks();

  // This control is added after the month panel, so it fills what that panel leaves of the left
  // column.
  UniPageControl2 = UniPanel3->add<web::PageControl>("UniPageControl2");
  UniPageControl2->setAlign(web::Align::Client);
  UniTabSheet4 = UniPageControl2->addPage("UniTabSheet4", "บุคลากร");
  UniTabSheet5 = UniPageControl2->addPage("UniTabSheet5", "ข้อมูลรายการ");

  UniSplitter1 = add<web::Splitter>("UniSplitter1");
  UniSplitter1->setAlign(web::Align::Left);
  UniSplitter1->setWidth(7);

  UniPageControl1 = add<web::PageControl>("UniPageControl1");
  UniPageControl1->setAlign(web::Align::Client);
  UniTabSheet1 = UniPageControl1->addPage("UniTabSheet1", "ข้อมูลบุคคลกร");
  UniTabSheet2 = UniPageControl1->addPage("UniTabSheet2", "บัญชีรายรับจ่าย");
  UniPageControl3 = UniTabSheet2->add<web::PageControl>("UniPageControl3");
  UniPageControl3->setAlign(web::Align::Client);
  UniTabSheet6 = UniPageControl3->addPage("UniTabSheet6", "บันทึกรายคน");
  UniTabSheet7 = UniPageControl3->addPage("UniTabSheet7", "บันทึกตามรายการ");
  UniTabSheet3 = UniPageControl1->addPage("UniTabSheet3", "เอกสารประจำเดือน");
  UniPageControl4 = UniTabSheet3->add<web::PageControl>("UniPageControl4");
  UniPageControl4->setAlign(web::Align::Client);
  UniTabSheet8 = UniPageControl4->addPage("UniTabSheet8", "รายบุคคล");
  addPageHeader(UniTabSheet8, "UniPanel22", "UniLabel22", 53);
  UniTabSheet9 = UniPageControl4->addPage("UniTabSheet9", " ข้อมูลรายการ ");
  addPageHeader(UniTabSheet9, "UniPanel23", "UniLabel23", 52);
  // The documents tab opens on its item page; no action of the workspace
  // switches it.
  UniPageControl4->setActivePage(UniTabSheet9);

  // Every coupling handler below leaves allow untouched, so no tab change is ever refused.
  UniTabSheet1->OnBeforeActivate = [this](web::Component* s, bool& allow) {
    UniTabSheet1BeforeActivate(s, allow);
  };
  UniTabSheet3->OnBeforeActivate = [this](web::Component* s, bool& allow) {
    UniTabSheet3BeforeActivate(s, allow);
  };
  UniTabSheet4->OnBeforeActivate = [this](web::Component* s, bool& allow) {
    UniTabSheet4BeforeActivate(s, allow);
  };
  UniTabSheet5->OnBeforeActivate = [this](web::Component* s, bool& allow) {
    UniTabSheet5BeforeActivate(s, allow);
  };
  UniTabSheet6->OnBeforeActivate = [this](web::Component* s, bool& allow) {
    UniTabSheet6BeforeActivate(s, allow);
  };
  UniTabSheet7->OnBeforeActivate = [this](web::Component* s, bool& allow) {
    UniTabSheet7BeforeActivate(s, allow);
  };
}

// The state label, the close and reopen buttons and the reason box share the month panel under the
// picker.
void TMainForm::buildMonthStateBar() {
  MonthStateLabel = unipanel4->add<web::Label>("MonthStateLabel", "");
  MonthStateLabel->setBounds(16, 90, 112, 20);
  MonthCloseButton = unipanel4->add<web::Button>("MonthCloseButton", "ปิดเดือน");
  MonthCloseButton->setBounds(132, 84, 70, 32);
  MonthCloseButton->OnClick = [this](web::Component* sender) { MonthCloseButtonClick(sender); };
  MonthReopenButton = unipanel4->add<web::Button>("MonthReopenButton", "เปิดเดือน");
  MonthReopenButton->setBounds(206, 84, 80, 32);
  MonthReopenButton->OnClick = [this](web::Component* sender) { MonthReopenButtonClick(sender); };
  MonthReopenReason = unipanel4->add<web::Edit>("MonthReopenReason");
  MonthReopenReason->setBounds(290, 86, 140, 28);
  MonthReopenReason->setEmptyText("เหตุผลที่เปิดเดือน");
  // The label follows the picker, before any search.
  UniDateTimePicker1->OnChange = [this](web::Component*) { showMonthState(); };
}

// Leaves the label empty where the month-end tables are missing. Otherwise it shows the picker's
// month as open, in green, or as closed, in red.
void TMainForm::showMonthState() {
  const std::string month = monthKey();
  if (!trail_->available()) {
    MonthStateLabel->setCaption("");
    return;
  }
  // The state is read per data group, so each group closes its months separately.
  const bool closed = workspace::monthClosed(connection(), module_->GroupData, month);
  MonthStateLabel->setCaption(workspace::monthBarText(month) + (closed ? " ปิดแล้ว" : " เปิดอยู่"));
  MonthStateLabel->setFont({closed ? kClosedColor : web::colors::kGreen, 0, true});
}

// Returns the refusal text for a closed month of the session's group, or empty when the month is
// open.
std::string TMainForm::monthLockRefusal(const std::string& month) {
  return workspace::closedMonthRefusal(connection(), module_->GroupData, month);
}

void TMainForm::MonthCloseButtonClick(web::Component*) {
  // A line being typed is saved (or refused) before its month closes.
  for (data::Query* lines : {UniQuery3, UniQuery4, UniQuery9}) {
    // post throws on a refused line, so the close never runs while a typed line is still pending.
    if (lines->editing()) lines->post();
  }
  // The picker's month is closed, even when the lists still show another one.
  const std::string month = monthKey();
  const std::string refusal = workspace::closeMonth(connection(), *trail_, month);
  showMonthState();
  web::MessageDlg(refusal.empty() ? "ปิดเดือน " + workspace::monthBarText(month) + " แล้ว" : refusal,
                  web::mtInformation, {web::mbOK});
}

void TMainForm::MonthReopenButtonClick(web::Component*) {
  const std::string month = monthKey();
  // Returns a refusal text, or empty on success; the reason typed is passed in as entered.
  const std::string refusal =
      workspace::reopenMonth(connection(), *trail_, month, MonthReopenReason->text());
  showMonthState();
  // The reason is kept after a refusal, so the user can correct it and try again.
  if (refusal.empty()) MonthReopenReason->setText("");
  web::MessageDlg(refusal.empty() ? "เปิดเดือน " + workspace::monthBarText(month) + " แล้ว" : refusal,
                  web::mtInformation, {web::mbOK});
}

// A picker date of 20 July 2022 gives "202207".
std::string TMainForm::monthKey() const {
  return data::formatDateTime("yyyymm", UniDateTimePicker1->date(), module_->formatSettings());
}

// Selects the person tab, the accounts tab and its per-person page, then opens each list. The
// person list is opened for the session's group, and the entry and per-item lists for the picker's
// month.
void TMainForm::UniFormCreate(web::Component*) {
  TUniMainModule& module = *module_;
  UniPageControl2->setActivePage(UniTabSheet4);
  UniPageControl1->setActivePage(UniTabSheet2);
  UniPageControl3->setActivePage(UniTabSheet6);
  reopen(*UniQuery1, {{"groupdata", module.GroupData}});
  reopenCatalogue();
  // After this, listedMonth equals monthKey until the picker moves.
  reopenEntryLists(data::Value(monthKey()));
  reopenPerItemList(data::Value(monthKey()));
  reopen(*UniQuery5, {});
  reopen(*UniQuery6, {});
  reopen(*UniQuery7, {});
  reopen(*UniQuery8, {});
  reopen(module.UniQuery11, {});
  reopen(module.UniQuery12, {});
  reopen(module.UniQuery13, {});
  reopen(module.UniQuery14, {{"groupdata", module.GroupData}});
  UniLabel7->setCaption("User : " + module.UserName);
  // This comes last so the bar reflects the month the lists now show.
  showMonthState();
}

// Both entry lists are always reopened together, so UniQuery3's parameter stands for both.
std::string TMainForm::listedMonth() const {
  return UniQuery3->params().value("montid").asText();
}

// Called before an insert, so a new line goes to the month the picker shows rather than one still
// listed.
void TMainForm::searchIfPickerMoved() {
  if (monthKey() != listedMonth()) UniButton4Click(UniButton4);
}

void TMainForm::UniButton4Click(web::Component*) {
  // A line being typed is posted first, as leaving it would; a refused post
  // stops the search, so the line keeps what was typed.
  for (data::Query* lines : {UniQuery3, UniQuery4, UniQuery9}) {
    if (lines->editing()) lines->post();
  }
  // Both line pages move to the picker's month, and the bar follows.
  reopenEntryLists(data::Value(monthKey()));
  reopenPerItemList(data::Value(monthKey()));
  showMonthState();
}

// Page coupling: a tab the user brings to the front brings its partner page
// to the front. A page brought forward this way does not run its own rule
// (only a user's choice does), so the rules never chain.

void TMainForm::UniTabSheet1BeforeActivate(web::Component*, bool&) {
  // Bringing the person page forward shows the person tab on the left.
  UniPageControl2->setActivePage(UniTabSheet4);
}

void TMainForm::UniTabSheet3BeforeActivate(web::Component*, bool&) {
  UniPageControl2->setActivePage(UniTabSheet4);
}

// Choosing the person tab on the left brings forward the accounts tab and its per-person page.
void TMainForm::UniTabSheet4BeforeActivate(web::Component*, bool&) {
  UniPageControl1->setActivePage(UniTabSheet2);
  UniPageControl3->setActivePage(UniTabSheet6);
}

// Choosing the item tab brings forward the per-item entry page.
void TMainForm::UniTabSheet5BeforeActivate(web::Component*, bool&) {
  UniPageControl3->setActivePage(UniTabSheet7);
}

void TMainForm::UniTabSheet6BeforeActivate(web::Component*, bool&) {
  UniPageControl2->setActivePage(UniTabSheet4);
}

void TMainForm::UniTabSheet7BeforeActivate(web::Component*, bool&) {
  // The per-item entry page brings the item tab forward on the left.
  UniPageControl2->setActivePage(UniTabSheet5);
}
