// The employee register on the personnel tab and the person page that shows
// and edits the register's current person.
#include "workspace/change_trail.h"
#include "workspace/column_filter.h"
#include "workspace/line_rules.h"
#include "workspace/main_form.h"
#include "workspace/password_box.h"
#include "workspace/unsaved_line_question.h"

#include "session/main_module.h"

namespace {

// Shared by every label that the label helper in buildPersonPage creates.
const web::Font kLabelFont{web::colors::kNavy, 15, false};

// Used by UniQuery1BeforePost when the code is null or reads as empty text.
constexpr const char* kNoCode = "กรุณาระบุรหัสบุคลากร";
// Used by UniQuery1BeforePost when the group is null or reads as empty text.
constexpr const char* kNoGroup = "กรุณาเลือกกลุ่มข้อมูลของบุคลากร";
// Says nothing of where the code is used: the other groups are not the
// user's to see.
constexpr const char* kCodeTaken = "รหัสบุคลากรนี้มีผู้ใช้แล้ว กรุณาใช้รหัสอื่น";
// Used only when an existing person's code is changed while payment rows still carry the saved
// code.
constexpr const char* kCodeHasLines = "เปลี่ยนรหัสบุคลากรไม่ได้ เพราะมีรายการรับจ่ายของรหัสเดิมอยู่แล้ว";

}  // namespace

// Builds the register query over the employees of the session's group, with the type, department,
// status and position names joined in. It also builds the position and status lists that feed the
// person page's combo boxes. The handlers are hooked before the data source wraps the query.
void TMainForm::buildRegisterLists() {
  UniQuery1 = own<data::Query>(connection());
  UniQuery1->setSql({
      "SELECT E.*,T.tname, D.DEPNAME, S.stname  , P.pname",
      "FROM  employees AS E",
      "LEFT OUTER JOIN SRtype AS T",
      "on E.types = T.tcode",
      "LEFT OUTER JOIN mdep AS D",
      "on E.dept = D.DEPCODE",
      "LEFT OUTER JOIN SRstatus AS S",
      "on E.status = s.stcode",
      "LEFT OUTER JOIN SRposition AS P",
      "on E.positionid = P.pcode",
      "WHERE E.groupdata =:groupdata",
      "ORDER BY E.code",
  });
  // Only the person's own columns are written; the joined names are read-only.
  UniQuery1->setUpdateSpec({"employees",
                            {"code"},
                            {"code", "employid", "name", "positionid", "banknumber", "idcard",
                             "dept", "groupdata", "status", "password"}});
  // The trail says a password changed, never what it reads.
  trail_->watch(*UniQuery1, {"password"});
  UniQuery1->events.onNewRecord = [this](data::Dataset& ds) { UniQuery1NewRecord(ds); };
  UniQuery1->events.beforePost = [this](data::Dataset& ds) { UniQuery1BeforePost(ds); };
  // The delete is handed a proceed callback instead of running at once, so it can wait for the
  // confirmation dialog's answer.
  UniQuery1->events.beforeDelete = [this](data::Dataset& ds, data::ProceedDelete proceed) {
    UniQuery1BeforeDelete(ds, std::move(proceed));
  };
  UniDataSource1 = own<data::DataSource>(UniQuery1);
  // Turned off so that bound boxes do not start an edit on their own; editing starts through the
  // insert and edit actions.
  UniDataSource1->setAutoEdit(false);
  // Another person's lines replace the lists: a line being typed is not left
  // to be saved or lost without the user's word.
  UniDataSource1->setMoveGuard([this](std::function<void()> move) {
    // The move is passed on, not made here: it runs only if the helper lets it go ahead, given the
    // state of the two entry lists.
    workspace::moveUnlessLineUnsaved({UniQuery3, UniQuery4}, std::move(move));
  });

  // Both lists read whole tables with no group condition, so every position and status can be
  // chosen.
  UniQuery5 = own<data::Query>(connection());
  UniQuery5->setSql({"select * from SRposition"});
  UniDataSource5 = own<data::DataSource>(UniQuery5);
  UniQuery6 = own<data::Query>(connection());
  UniQuery6->setSql({"select * from SRstatus"});
  UniDataSource6 = own<data::DataSource>(UniQuery6);
}

// Builds the personnel tab's toolbar of dataset actions and the register grid with one filter box
// per column.
void TMainForm::buildRegisterPage() {
  UniPanel8 = UniTabSheet4->add<web::Panel>("UniPanel8");
  UniPanel8->setAlign(web::Align::Top);
  UniPanel8->setHeight(41);

  UniActionList1 = add<web::ActionList>("UniActionList1");
  // The button is a reference and the action a pointer to the form's pointer, so the loop fills
  // the form's own members.
  struct Tool {
    web::BitBtn*& button;
    const char* name;
    int left;
    const char* icon;
    const char* hint;
    web::DatasetAction** action;
    const char* actionName;
    web::DatasetOperation op;
  };
  // Buttons sit 41 apart from 130 (130, 171, … 376), each 35 wide, leaving a gap of 6. The print
  // entry's operation is never used, because it has no action.
  const Tool tools[] = {
      {UniBitBtn1, "UniBitBtn1", 130, "delete", "ลบบุคลากร", &DatasetDelete1, "DatasetDelete1",
       web::DatasetOperation::Delete},
      {UniBitBtn2, "UniBitBtn2", 171, "refresh", "อ่านข้อมูลใหม่", &DatasetRefresh1, "DatasetRefresh1",
       web::DatasetOperation::Refresh},
      {UniBitBtn3, "UniBitBtn3", 212, "cancel", "ยกเลิกการแก้ไข", &DatasetCancel1, "DatasetCancel1",
       web::DatasetOperation::Cancel},
      {UniBitBtn4, "UniBitBtn4", 253, "insert", "เพิ่มบุคลากร", &DatasetInsert1, "DatasetInsert1",
       web::DatasetOperation::Insert},
      {UniBitBtn5, "UniBitBtn5", 294, "edit", "แก้ไขข้อมูล", &DatasetEdit1, "DatasetEdit1",
       web::DatasetOperation::Edit},
      {UniBitBtn6, "UniBitBtn6", 335, "post", "บันทึกข้อมูล", &DatasetPost1, "DatasetPost1",
       web::DatasetOperation::Post},
      {UniBitBtn7, "UniBitBtn7", 376, "print", "พิมพ์สลิปเงินเดือน", nullptr, nullptr,
       web::DatasetOperation::First},
  };
  for (const Tool& tool : tools) {
    tool.button = UniPanel8->add<web::BitBtn>(tool.name);
    tool.button->setBounds(tool.left, 3, 35, 35);
    tool.button->setIcon(tool.icon);
    tool.button->setHint(tool.hint);
    // Only the print button gets no dataset action; its click is wired on its own below.
    if (!tool.action) continue;
    *tool.action = UniActionList1->add<web::DatasetAction>(tool.actionName, tool.op);
    (*tool.action)->setDataSource(UniDataSource1);
    (*tool.action)->attach(tool.button);
  }
  // The click first refuses while an entry line is being edited, then prints the register's slips.
  UniBitBtn7->OnClick = [this](web::Component* sender) { UniBitBtn7Click(sender); };

  UniDBGrid1 = UniTabSheet4->add<web::DBGrid>("UniDBGrid1");
  UniDBGrid1->setAlign(web::Align::Client);
  UniDBGrid1->setDataSource(UniDataSource1);
  UniDBGrid1->setEditsOnlyWhenEditing(true);
  UniDBGrid1->setRowNumbers(true);
  UniDBGrid1->setIndicator(true);
  UniDBGrid1->setRowSelect(true);
  UniDBGrid1->setColumnResize(true);
  UniDBGrid1->setRowLines(true);
  UniDBGrid1->setColumnLines(true);
  UniDBGrid1->setEditing(true);
  UniDBGrid1->setRowEditor(true);
  UniDBGrid1->setMultiSort(true);
  UniDBGrid1->setClearFiltersButton(true);
  UniDBGrid1->setLoadMask("Loading data...");

  // The filter member is a reference, so the loop stores each new edit box in the form's own
  // field.
  struct Column {
    const char* field;
    const char* title;
    int width;
    web::Edit*& filter;
    const char* filterName;
    bool clearButton;
    bool sortable;
    bool readOnly;
    bool keepsWidth;
  };
  // The joined name columns are read-only because only employees columns are written back. The
  // status column alone has no clear button and no sorting.
  const Column columns[] = {
      {"code", "รหัส", 62, UniEdit1, "UniEdit1", true, true, false, true},
      {"name", "ชื่อ-สกุล", 154, UniEdit2, "UniEdit2", true, true, false, true},
      {"stname", "สถานะ", 72, UniEdit6, "UniEdit6", false, false, true, false},
      {"pname", "ประเภท", 117, UniEdit4, "UniEdit4", true, true, true, false},
      {"DEPNAME", " หน่วยงาน", 111, UniEdit5, "UniEdit5", true, true, true, false},
      {"idcard", "บัตรประชาชน", 114, UniEdit3, "UniEdit3", true, true, false, false},
  };
  for (const Column& c : columns) {
    web::GridColumn& column = UniDBGrid1->addColumn(c.field, c.title, c.width);
    column.sortable = c.sortable;
    column.readOnly = c.readOnly;
    // The panel is narrower than the columns: code and name stay whole, the
    // others give way (their full text shows on hover).
    column.keepsWidth = c.keepsWidth;
    c.filter = UniDBGrid1->add<web::Edit>(c.filterName);
    c.filter->setClearButton(c.clearButton);
    // The filter fires once typing pauses, not on every keystroke.
    c.filter->setChangeDelay(250);
    UniDBGrid1->setColumnFilter(column, c.filter);
  }
  UniDBGrid1->OnColumnFilter = [this](web::DBGrid* sender, web::GridColumn& column,
                                      const data::Value& value) {
    UniDBGrid1ColumnFilter(sender, column, value);
  };
  UniDBGrid1->OnClearFilters = [this](web::Component* sender) { UniDBGrid1ClearFilters(sender); };
}

// Lays out six rows of label and box pairs in two columns. The boxes are bound to the register's
// data source, so they show and edit its current person.
void TMainForm::buildPersonPage() {
  // Labels sit 5 below their row's top to line up with boxes 28 high.
  constexpr int kRows[] = {41, 82, 124, 165, 207, 249};
  constexpr int kLeftLabel = 24, kLeftBox = 150, kRightLabel = 360, kRightBox = 480;
  constexpr int kBoxWidth = 177, kBoxHeight = 28;
  // Each label call takes the next number, so the twelve labels below are named UniLabel31 to
  // UniLabel42 in call order.
  int labelNumber = 31;
  const auto label = [&](int left, int row, const char* caption) {
    web::Label* l =
        UniTabSheet1->add<web::Label>("UniLabel" + std::to_string(labelNumber++), caption);
    // Every label is 120 wide (150 − 24 − 6), a width taken from the left column and used for the
    // right column too.
    l->setBounds(left, kRows[row] + 5, kLeftBox - kLeftLabel - 6, 20);
    l->setFont(kLabelFont);
  };
  const auto edit = [&](const char* name, int left, int row, const char* field) {
    web::DBEdit* box = UniTabSheet1->add<web::DBEdit>(name);
    box->setBounds(left, kRows[row], kBoxWidth, kBoxHeight);
    box->setDataSource(UniDataSource1);
    box->setDataField(field);
    return box;
  };
  // A combo writes the chosen row's key value into the register field; the list source supplies
  // the choices.
  const auto combo = [&](const char* name, int left, int row, const char* field,
                         data::DataSource* list, const char* key, const char* shown) {
    web::DBLookupComboBox* box = UniTabSheet1->add<web::DBLookupComboBox>(name);
    box->setBounds(left, kRows[row], kBoxWidth, kBoxHeight);
    box->setDataSource(UniDataSource1);
    box->setDataField(field);
    box->setListSource(list);
    box->setKeyField(key);
    box->setListField(shown);
    return box;
  };
  TUniMainModule& module = *module_;

  label(kLeftLabel, 0, "รหัส");
  UniDBEdit1 = edit("UniDBEdit1", kLeftBox, 0, "code");
  label(kLeftLabel, 1, "เลขตำแหน่ง");
  UniDBEdit2 = edit("UniDBEdit2", kLeftBox, 1, "employid");
  label(kLeftLabel, 2, "บัตรประชาชน");
  UniDBEdit3 = edit("UniDBEdit3", kLeftBox, 2, "idcard");
  label(kLeftLabel, 3, "ประเภท");
  // This box and UniDBLookupComboBox5 are both bound to positionid, each with its own list, so a
  // choice in either writes the same field.
  UniDBLookupComboBox1 =
      combo("UniDBLookupComboBox1", kLeftBox, 3, "positionid", UniDataSource5, "pcode", "pname");
  label(kLeftLabel, 4, "เลขที่บัญชีธนาคาร");
  UniDBEdit4 = edit("UniDBEdit4", kLeftBox, 4, "banknumber");
  label(kLeftLabel, 5, "สถานภาพ");
  UniDBLookupComboBox2 =
      combo("UniDBLookupComboBox2", kLeftBox, 5, "status", UniDataSource6, "stcode", "stname");

  label(kRightLabel, 0, "ชื่อ-สกุล");
  UniDBEdit5 = edit("UniDBEdit5", kRightBox, 0, "name");
  label(kRightLabel, 1, "ตำแหน่ง");
  UniDBLookupComboBox5 = combo("UniDBLookupComboBox5", kRightBox, 1, "positionid",
                               &module.UniDataSource11, "pcode", "pname");
  label(kRightLabel, 2, "เลขที่ผู้เสียภาษี");
  // No column holds a taxpayer number: a box that took typing would lose it.
  UniDBEdit6 = UniTabSheet1->add<web::Edit>("UniDBEdit6");
  UniDBEdit6->setBounds(kRightBox, kRows[2], kBoxWidth, kBoxHeight);
  UniDBEdit6->setReadOnly(true);
  label(kRightLabel, 3, "หน่วยงาน");
  UniDBLookupComboBox6 = combo("UniDBLookupComboBox6", kRightBox, 3, "dept",
                               &module.UniDataSource12, "DEPCODE", "DEPNAME");
  label(kRightLabel, 4, "กลุ่มข้อมูล");
  UniDBLookupComboBox7 = combo("UniDBLookupComboBox7", kRightBox, 4, "groupdata",
                               &module.UniDataSource13, "gcode", "gname");
  label(kRightLabel, 5, "รหัสผ่าน");
  UniDBEdit7 = UniTabSheet1->add<StoredPasswordBox>("UniDBEdit7");
  UniDBEdit7->setBounds(kRightBox, kRows[5], kBoxWidth, kBoxHeight);
  UniDBEdit7->setDataSource(UniDataSource1);
  UniDBEdit7->setDataField("password");
}

void TMainForm::UniDBGrid1ColumnFilter(web::DBGrid*, web::GridColumn& column,
                                       const data::Value& value) {
  workspace::applyColumnFilter(*UniQuery1, column.fieldName, value);
}

// Turning the query's filter off drops every column filter in one step.
void TMainForm::UniDBGrid1ClearFilters(web::Component*) {
  UniQuery1->setFiltered(false);
}

// The delete proceeds only when OK is pressed; No, or closing the dialog, keeps the person.
void TMainForm::UniQuery1BeforeDelete(data::Dataset&, data::ProceedDelete proceed) {
  web::MessageDlg("ยืนยันการลบข้อมูล\nกดปุ่ม ตกลง", web::mtConfirmation, {web::mbNo, web::mbOK},
                  [proceed = std::move(proceed)](int result) {
                    if (result == web::mrOk) proceed();
                  });
}

// The preset is the session's group value.
void TMainForm::UniQuery1NewRecord(data::Dataset& dataSet) {
  // A person outside the user's group would vanish from the register once
  // saved; the group box shows the preset and may still be changed.
  dataSet.fieldByName("groupdata").setValue(module_->GroupData);
}

// Checks in order: a code is given, a group is given, the code is not used elsewhere, and a
// changed code leaves no payment lines behind. Example: editing A01 to A02 is refused if any
// employee already has A02, and otherwise refused if any payment row still has A01.
void TMainForm::UniQuery1BeforePost(data::Dataset& dataSet) {
  const data::Value code = dataSet.fieldByName("code").value();
  if (code.isNull() || code.asText().empty()) workspace::refuse(kNoCode);
  const data::Value group = dataSet.fieldByName("groupdata").value();
  if (group.isNull() || group.asText().empty()) workspace::refuse(kNoGroup);
  const bool inserting = dataSet.state() == data::DatasetState::Insert;
  const data::Value savedCode = dataSet.savedValue("code");
  // An edit that keeps its code skips the lookups; otherwise the count would find the person's own
  // row and refuse every edit.
  if (!inserting && code == savedCode) return;
  // The count covers employees of every group, not only the user's.
  if (workspace::countOf(connection(),
                         {"SELECT COUNT(*) AS n FROM employees", "WHERE code = :code"},
                         {{"code", code}}) > 0)
    workspace::refuse(kCodeTaken);
  // Lines are kept by the person's code: a new code would leave them behind,
  // on no list and no slip.
  if (!inserting &&
      workspace::countOf(connection(), {"SELECT COUNT(*) AS n FROM payment", "WHERE code = :code"},
                         {{"code", savedCode}}) > 0)
    workspace::refuse(kCodeHasLines);
}
