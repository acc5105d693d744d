// The per-employee entries page: the selected person's income and deduction
// lines of the month, each list with its navigator, row editor and totals row.

#include <string>
#include <vector>

#include "data/errors.h"
#include "data/format.h"
#include "session/main_module.h"
#include "web/message_box.h"
#include "workspace/change_trail.h"
#include "workspace/line_rules.h"
#include "workspace/main_form.h"
#include "workspace/month_state.h"

namespace {

// Refusal texts for checkLine when the amount or the item look-up is empty. Each is shown through
// refuse, which throws and so stops the post.
constexpr const char* kNoAmount = "กรุณาระบุจำนวนเงิน";
constexpr const char* kNoItem = "กรุณาระบุรายการ";
// A line without a person would be stored as a line of nobody: it would show
// on no pay slip and in no list.
constexpr const char* kNoPerson = "กรุณาเลือกบุคลากรในทะเบียนก่อนบันทึกรายการ";
// Shown when montid fails isMonthKey, which takes only a year from 1900 to 2399 followed by a
// two-digit month.
constexpr const char* kBadMonth = "ปี เดือน ต้องเป็นปี ค.ศ. 4 หลักตามด้วยเดือน 01 ถึง 12 เช่น 202207";
// The lists hold the lines of the person as saved; a code typed into the
// person page but not saved names somebody else.
constexpr const char* kPersonUnsaved = "กรุณาบันทึกหรือยกเลิกการแก้ไขข้อมูลบุคลากรก่อน แล้วจึงทำรายการรับจ่าย";

// Builds the select of one list of lines: every payment column plus the item's long and short
// names from datalist, limited by itemClass (a where clause on P.lcode) and :montid, and sorted by
// month, then item. The left join keeps a line whose lcode matches no item, with null joined
// names.
std::vector<std::string> linesStatement(const char* itemClass) {
  return {
      "select P.*, D.lname AS Dlname, D.lsname As Dlsname from payment AS P ",
      "LEFT OUTER JOIN datalist AS D",
      "ON P.lcode = D.lcode",
      itemClass,
      "AND P.montid = :montid",
      "ORDER BY P.montid,P.lcode",
  };
}

// Builds the item list of one kind. itemClass applies the same arithmetic rule as the lines'
// statement but to D.lcode, so each item editor offers only items of its own list.
std::vector<std::string> itemsStatement(const char* itemClass) {
  return {"select * from datalist AS D", itemClass, "order by D.lcode"};
}

// The item name of a line, from the item list of its own kind. Declared once
// per list: the dataset computes it and the grid column edits through it.
data::LookupFieldDef lookupLcode(data::Query* items) {
  // The look-up takes the line's lcode, finds the item row with the same lcode and shows its
  // lname. A line whose lcode matches no item gets a null name, and checkLine tests that as a
  // missing item.
  data::LookupFieldDef def;
  def.name = "lookupLcode";
  def.type = data::FieldType::Text;
  def.size = 50;
  def.keyField = "lcode";
  def.lookupDataset = items;
  def.lookupKeyField = "lcode";
  def.lookupResultField = "lname";
  return def;
}

// Every lines grid gets its look from styleLinesGrid; the caller decides alignment and width.
web::DBGrid* addLinesGrid(web::Component* parent, const std::string& name,
                          data::DataSource* source) {
  web::DBGrid* grid = parent->add<web::DBGrid>(name);
  grid->setDataSource(source);
  workspace::styleLinesGrid(*grid);
  return grid;
}

// The three columns of a lines grid, the item column editing through the
// item editor over the list's look-up field.
void addLinesColumns(web::DBGrid* grid, const std::string& itemTitle,
                     web::DBLookupComboBox* itemEditor) {
  // The month column keeps its width, so a six-digit key always shows whole.
  grid->addColumn("montid", "ปี เดือน", 72).keepsWidth = true;
  web::GridColumn& item = grid->addColumn("lookupLcode", itemTitle, 227);
  // The item name gives way when the window is narrow; month and amount stay whole.
  item.flex = true;
  item.titleColor = web::colors::kFuchsia;
  item.editor = itemEditor;
  item.showSummary = true;
  // The leading space of the title is part of the caption text. The summary flag lets the totals
  // events fill this column.
  web::GridColumn& money = grid->addColumn("money", " จำนวนเงิน", 120);
  money.keepsWidth = true;
  money.titleColor = web::colors::kFuchsia;
  money.showSummary = true;
}

// The editor writes the chosen item's lcode into the line and lists each item by its code and
// name. It is owned by the grid it edits in.
web::DBLookupComboBox* addItemEditor(web::DBGrid* grid, const std::string& name,
                                     data::DataSource* items) {
  web::DBLookupComboBox* box = grid->add<web::DBLookupComboBox>(name);
  box->setListSource(items);
  box->setKeyField("lcode");
  box->setListField("lcode;lname");
  box->setAnyMatch(true);
  box->setClearButton(true);
  return box;
}

// A navigator in a bar above its grid; its delete question shows the amount
// in the session's settings, which outlive the page.
web::DBNavigator* addNavigatorBar(web::Component* parent, const std::string& barName,
                                  web::Panel*& bar, const std::string& name,
                                  data::DataSource* source, const data::FormatSettings& settings) {
  // The bar is handed back through the reference parameter so the form can keep it in its member.
  bar = parent->add<web::Panel>(barName);
  bar->setAlign(web::Align::Top);
  bar->setHeight(44);
  bar->setBorder(false);
  web::DBNavigator* navigator = bar->add<web::DBNavigator>(name);
  navigator->setBounds(4, 6, 300, 32);
  navigator->setDataSource(source);
  // The delete question names the line: its item and amount.
  navigator->OnDescribeRow = [&settings](const data::Dataset& line) {
    // For an amount of 1234.5 the question shows the item name, a space and 1,234.50, with the
    // separators of the session's settings. The settings are captured by reference, so they must
    // outlive the navigator.
    return line.value("lookupLcode").asText() + " " +
           data::formatFloat("#,##0.00", line.value("money").asCurrency(), settings);
  };
  return navigator;
}

}  // namespace

// Builds the data side before the view. It creates four queries and their sources, then sets up
// both line lists, and then adds the header, the hidden history panel, the income panel, a
// splitter and the deduction panel. The history panel is added right after the header, before the
// list panels are aligned.
void TMainForm::buildEntriesPage(web::TabSheet* page) {
  UniQuery3 = own<data::Query>(connection());
  UniDataSource3 = own<data::DataSource>(UniQuery3);
  UniQuery4 = own<data::Query>(connection());
  UniDataSource4 = own<data::DataSource>(UniQuery4);
  UniQuery7 = own<data::Query>(connection());
  UniDataSource7 = own<data::DataSource>(UniQuery7);
  UniQuery8 = own<data::Query>(connection());
  UniDataSource8 = own<data::DataSource>(UniQuery8);

  // An lcode of 150 gives 50 and is an income item; 250 gives 150 and is a deduction. UniQuery7
  // feeds the income editor and UniQuery8 the deduction editor.
  UniQuery7->setSql(itemsStatement("where ((D.lcode - 100) < 100)"));
  UniQuery8->setSql(itemsStatement("where ((D.lcode - 100) > 100)"));

  // Lines holds these look-ups by reference, so they are locals that live until the loop has used
  // them.
  const data::LookupFieldDef incomeLookup = lookupLcode(UniQuery7);
  const data::LookupFieldDef deductionLookup = lookupLcode(UniQuery8);
  struct Lines {
    data::Query* query;
    const char* itemClass;
    const data::LookupFieldDef& lookup;
  };
  for (const Lines& lines : {Lines{UniQuery3, "where ((P.lcode - 100) < 100)", incomeLookup},
                             Lines{UniQuery4, "where ((P.lcode - 100) > 100)", deductionLookup}}) {
    lines.query->setSql(linesStatement(lines.itemClass));
    // The link on code makes each list show only the lines of the person in the master source's
    // current row. A new line takes that person's code, and :montid limits the lines to one month.
    lines.query->setMasterLink({UniDataSource1, {"code"}, {"code"}});
    lines.query->addLookupField(lines.lookup);
    lines.query->setUpdateSpec(workspace::paymentWriteSpec());
  }
  // For each list: work is refused while the person is unsaved, a search runs first when the
  // picker names a month other than the one listed, closed months are refused through
  // monthLockRefusal, and the change trail records every write.
  for (data::Query* lines : {UniQuery3, UniQuery4}) {
    workspace::guardLinesAgainstUnsavedMaster(
        *lines, kPersonUnsaved, [this] { searchIfPickerMoved(); },
        [this](const std::string& month) { return monthLockRefusal(month); });
    trail_->watch(*lines);
  }
  // New lines get the listed month. Each post is checked by checkLine, whose refusal throws and
  // leaves the line unposted.
  UniQuery3->events.onNewRecord = [this](data::Dataset& ds) { UniQuery3NewRecord(ds); };
  UniQuery3->events.beforePost = [this](data::Dataset& ds) { UniQuery3BeforePost(ds); };
  UniQuery4->events.onNewRecord = [this](data::Dataset& ds) { UniQuery4NewRecord(ds); };
  UniQuery4->events.beforePost = [this](data::Dataset& ds) { UniQuery4BeforePost(ds); };

  // This is the header band of the page. Its button opens the history of the person and month on
  // show.
  EntriesHeader = page->add<web::Panel>("EntriesHeader");
  EntriesHeader->setAlign(web::Align::Top);
  EntriesHeader->setHeight(53);
  EntriesHeaderLabel = EntriesHeader->add<web::Label>("EntriesHeaderLabel", "เลือกรายการ");
  EntriesHeaderLabel->setBounds(16, 16, 120, 20);
  HistoryButton = EntriesHeader->add<web::Button>("HistoryButton", "ประวัติการแก้ไข");
  HistoryButton->setBounds(140, 10, 130, 32);
  HistoryButton->OnClick = [this](web::Component*) { showHistory(); };
  buildHistoryPanel(page);

  // The income list takes a fixed width on the left and the deduction panel takes the rest, with
  // the splitter between them.
  EntriesIncomePanel = page->add<web::Panel>("EntriesIncomePanel");
  EntriesIncomePanel->setAlign(web::Align::Left);
  EntriesIncomePanel->setWidth(470);
  EntriesIncomePanel->setBorder(false);
  UniDBNavigator2 = addNavigatorBar(EntriesIncomePanel, "EntriesIncomeBar", EntriesIncomeBar,
                                    "UniDBNavigator2", UniDataSource3, module_->formatSettings());
  UniDBGrid3 = addLinesGrid(EntriesIncomePanel, "UniDBGrid3", UniDataSource3);
  // Linking the navigator to the grid lets its buttons act on the grid's row editor.
  UniDBNavigator2->setGrid(UniDBGrid3);
  UniDBGrid3->setAlign(web::Align::Client);
  UniDBLookupComboBox3 = addItemEditor(UniDBGrid3, "UniDBLookupComboBox3", UniDataSource7);
  addLinesColumns(UniDBGrid3, "รายการรายได้", UniDBLookupComboBox3);
  // Each row's value for a summary column goes to addToLinesTotal. The result event then writes
  // the income label and total into the totals row.
  UniDBGrid3->OnColumnSummary = [this](web::GridColumn& column, const data::Value& value) {
    UniDBGrid3ColumnSummary(column, value);
  };
  UniDBGrid3->OnColumnSummaryResult = [this](web::GridColumn& column, web::CellAttribs& attribs,
                                             std::string& result) {
    UniDBGrid3ColumnSummaryResult(column, attribs, result);
  };

  UniSplitter2 = page->add<web::Splitter>("UniSplitter2");
  UniSplitter2->setAlign(web::Align::Left);
  UniSplitter2->setWidth(7);

  EntriesDeductionPanel = page->add<web::Panel>("EntriesDeductionPanel");
  EntriesDeductionPanel->setAlign(web::Align::Client);
  EntriesDeductionPanel->setBorder(false);
  // This builds the same bar and navigator as on the income side, over the deduction source.
  UniDBNavigator4 =
      addNavigatorBar(EntriesDeductionPanel, "EntriesDeductionBar", EntriesDeductionBar,
                      "UniDBNavigator4", UniDataSource4, module_->formatSettings());
  UniDBGrid4 = addLinesGrid(EntriesDeductionPanel, "UniDBGrid4", UniDataSource4);
  UniDBNavigator4->setGrid(UniDBGrid4);
  // The deduction grid keeps the same fixed width as the income one, so the two lists line up.
  UniDBGrid4->setAlign(web::Align::Left);
  UniDBGrid4->setWidth(470);
  UniDBLookupComboBox4 = addItemEditor(UniDBGrid4, "UniDBLookupComboBox4", UniDataSource8);
  addLinesColumns(UniDBGrid4, "รายการหัก", UniDBLookupComboBox4);
  UniDBGrid4->OnColumnSummary = [this](web::GridColumn& column, const data::Value& value) {
    UniDBGrid4ColumnSummary(column, value);
  };
  UniDBGrid4->OnColumnSummaryResult = [this](web::GridColumn& column, web::CellAttribs& attribs,
                                             std::string& result) {
    UniDBGrid4ColumnSummaryResult(column, attribs, result);
  };
}

void TMainForm::buildHistoryPanel(web::TabSheet* page) {
  // Reads the trail rows of one person and month that belong to payment lines, newest first by id.
  // showHistory fills :code and :montid before each open.
  HistoryQuery = own<data::Query>(connection());
  HistoryQuery->setSql({
      "SELECT changedAt, login, address, action, detail FROM changetrail",
      "WHERE code = :code AND montid = :montid AND tablename = 'payment'",
      "ORDER BY id DESC",
  });
  HistorySource = own<data::DataSource>(HistoryQuery);

  HistoryPanel = page->add<web::Panel>("HistoryPanel");
  HistoryPanel->setAlign(web::Align::Bottom);
  HistoryPanel->setHeight(240);
  // The panel stays hidden until showHistory has read rows for it.
  HistoryPanel->setVisible(false);
  web::Panel* bar = HistoryPanel->add<web::Panel>("HistoryBar");
  bar->setAlign(web::Align::Top);
  bar->setHeight(36);
  bar->setBorder(false);
  HistoryCaption = bar->add<web::Label>("HistoryCaption", "");
  HistoryCaption->setBounds(8, 8, 400, 20);
  HistoryCloseButton = bar->add<web::Button>("HistoryCloseButton", "ปิด");
  HistoryCloseButton->setBounds(420, 2, 70, 32);
  // Closing only hides the panel. The query stays open until the next showHistory closes and
  // reopens it.
  HistoryCloseButton->OnClick = [this](web::Component*) { HistoryPanel->setVisible(false); };
  HistoryGrid = HistoryPanel->add<web::DBGrid>("HistoryGrid");
  HistoryGrid->setAlign(web::Align::Client);
  HistoryGrid->setDataSource(HistorySource);
  HistoryGrid->setColumnLines(true);
  HistoryGrid->setRowLines(true);
  HistoryGrid->addColumn("changedAt", "เวลา", 150).keepsWidth = true;
  HistoryGrid->addColumn("login", "ผู้ใช้", 90).keepsWidth = true;
  HistoryGrid->addColumn("address", "เครื่อง", 110).keepsWidth = true;
  HistoryGrid->addColumn("action", "การกระทำ", 80).keepsWidth = true;
  HistoryGrid->addColumn("detail", "รายละเอียด", 300).flex = true;
}

void TMainForm::showHistory() {
  // Where the month-end tables are missing, there is no trail to show, so the user is told that
  // instead.
  if (!trail_->available()) {
    web::MessageDlg(workspace::monthEndTablesMissingMessage(), web::mtInformation, {web::mbOK});
    return;
  }
  // The code is the person's saved one, not one typed but unsaved. A closed person list counts the
  // same as no person chosen.
  const data::Value code = UniQuery1->active() ? UniQuery1->savedValue("code") : data::Value();
  if (code.isNull()) {
    web::MessageDlg(kNoPerson, web::mtInformation, {web::mbOK});
    return;
  }
  // The query is closed before the parameters are set, so the open runs with the new code and
  // month.
  HistoryQuery->close();
  HistoryQuery->params().setValue("code", code);
  // The month is the one the lists show, not the picker's, so the history matches the lines on
  // screen.
  HistoryQuery->params().setValue("montid", data::Value(listedMonth()));
  HistoryQuery->open();
  HistoryCaption->setCaption("ประวัติการแก้ไขรายการของ " + code.asText() + " เดือน " +
                             workspace::monthBarText(listedMonth()));
  HistoryPanel->setVisible(true);
}

void TMainForm::reopenEntryLists(const data::Value& month) {
  for (data::Query* lines : {UniQuery3, UniQuery4}) {
    // Each list is closed before its :montid changes, so the open reads that month's lines.
    lines->close();
    lines->params().setValue("montid", month);
    lines->open();
  }
}

// Counts employees with this code in the session's data group; a count of zero stops the post.
void TMainForm::refuseUnlessPersonInGroup(const data::Value& code) {
  // Another session may have renumbered the person or moved it to another
  // group since the lists were read: a line must not go to a code nobody of
  // the group holds.
  const int64_t found = workspace::countOf(
      connection(),
      {"SELECT COUNT(*) AS n FROM employees", "WHERE code = :code", "AND groupdata = :groupdata"},
      {{"code", code}, {"groupdata", data::Value(module_->GroupData)}});
  if (found == 0)
    workspace::refuse("ไม่พบบุคลากรรหัส " + code.asText() +
                      " ในกลุ่มข้อมูลของท่าน อาจถูกแก้ไขโดยผู้ใช้อื่น กรุณากดปุ่มอ่านข้อมูลใหม่");
}

// The field checks come first and the database checks last. The month format is checked before the
// lock, so the lock query always gets a well-formed key.
void TMainForm::checkLine(data::Dataset& line) {
  // Only the first failing check speaks.
  if (line.fieldByName("code").isNull()) workspace::refuse(kNoPerson);
  if (line.fieldByName("money").isNull()) workspace::refuse(kNoAmount);
  if (line.fieldByName("LookupLcode").isNull()) workspace::refuse(kNoItem);
  if (!workspace::isMonthKey(line.fieldByName("montid").asText())) workspace::refuse(kBadMonth);
  // A month typed into the line may be one that is closed.
  workspace::refuseIfMonthLocked(
      [this](const std::string& month) { return monthLockRefusal(month); },
      line.fieldByName("montid").asText());
  // This runs last, after the line is known to be complete and in an open month.
  refuseUnlessPersonInGroup(line.fieldByName("code").value());
}

void TMainForm::UniQuery3NewRecord(data::Dataset& dataSet) {
  // The month of the lines on show (the insert searched first when the
  // picker names another); the link adds the person.
  dataSet.fieldByName("montid").setValue(listedMonth());
}

// Same as the income list: the new deduction line takes the listed month.
void TMainForm::UniQuery4NewRecord(data::Dataset& dataSet) {
  dataSet.fieldByName("montid").setValue(listedMonth());
}

// Both lists run the same checks on every post.
void TMainForm::UniQuery3BeforePost(data::Dataset& dataSet) {
  checkLine(dataSet);
}

void TMainForm::UniQuery4BeforePost(data::Dataset& dataSet) {
  checkLine(dataSet);
}

// Per row, only the money column adds to its running total; other columns are ignored.
void TMainForm::UniDBGrid3ColumnSummary(web::GridColumn& column, const data::Value& value) {
  workspace::addToLinesTotal(column, value);
}

void TMainForm::UniDBGrid3ColumnSummaryResult(web::GridColumn& column, web::CellAttribs& attribs,
                                              std::string& result) {
  // The total label goes under the item column and the summed amount under money.
  workspace::linesTotalText(column, attribs, result, "lookupLcode",
                            "รวมรายได้: ", module_->formatSettings());
}

void TMainForm::UniDBGrid4ColumnSummary(web::GridColumn& column, const data::Value& value) {
  workspace::addToLinesTotal(column, value);
}

// Same as the income totals, with the deduction label.
void TMainForm::UniDBGrid4ColumnSummaryResult(web::GridColumn& column, web::CellAttribs& attribs,
                                              std::string& result) {
  workspace::linesTotalText(column, attribs, result, "lookupLcode",
                            "รวมเงินหัก: ", module_->formatSettings());
}
