// The copy of last month's lines: the month bar's button, the panel where the
// user chooses the items, and the copy's answer.

#include <exception>
#include <string>
#include <vector>

#include "data/errors.h"
#include "data/format.h"
#include "data/memory_dataset.h"
#include "session/main_module.h"
#include "web/framework.h"
#include "web/message_box.h"
#include "workspace/change_trail.h"
#include "workspace/line_rules.h"
#include "workspace/main_form.h"
#include "workspace/month_copy.h"
#include "workspace/month_state.h"

namespace {

// Shown by refuseWhileAnythingUnsaved when any of the four entry queries is still in edit, so a
// copy starts only when nothing typed is pending in the lists it later reopens.
constexpr const char* kUnsaved =
    "กรุณาบันทึกหรือยกเลิกการแก้ไขข้อมูลบุคลากรและรายการรับจ่ายที่ค้างอยู่ก่อน แล้วจึงทำรายการนี้";
// Used when the Run click finds no ticked row, so an empty item list never reaches the copy.
constexpr const char* kNothingTicked = "กรุณาเลือกรายการที่จะคัดลอกอย่างน้อย 1 รายการ";
// Put in front of the error text when the copy throws anything but data::Abort; the copy runs in
// one transaction, so the message can say that nothing was written.
constexpr const char* kCopyFailed = "คัดลอกรายการไม่สำเร็จ ไม่มีรายการใดถูกบันทึก";

// The columns of the item list, in the order of its values.
enum ItemColumn { kTick, kCode, kName, kLines, kTotal };

// Joins the two months' bar texts into the from/to phrase that both the panel title and the
// closing message use.
std::string fromTo(const std::string& source, const std::string& target) {
  return "จาก " + workspace::monthBarText(source) + " ไปยัง " + workspace::monthBarText(target);
}

// Builds one column definition for the in-memory item list; only the tick column is created
// writable, so the row editor can change nothing else.
data::FieldDef field(const char* name, data::FieldType type, bool readOnly) {
  data::FieldDef def;
  def.name = name;
  def.type = type;
  def.readOnly = readOnly;
  return def;
}

}  // namespace

// Must run before either click handler, since both use the copier, the dataset and the panel made
// here; the copier's two hooks are set first so every copy, including the early check on the
// button, goes through them.
void TMainForm::buildMonthCopy() {
  MonthCopier = own<workspace::MonthCopy>(connection());
  // Inside the copy's transaction: a closed target month is refused and the
  // copied lines join the trail, or nothing is copied at all. Without the
  // month-end tables nothing could tell a closed month, so the copy waits
  // for them.
  MonthCopier->refuseUnlessTargetOpen = [this](const workspace::MonthCopyRequest& request) {
    // Without the month-end tables there is no way to tell a closed month, so the copy is refused
    // rather than allowed unchecked.
    if (!workspace::monthEndTablesPresent(connection()))
      workspace::refuse(workspace::monthEndTablesMissingMessage());
    // Empty when the target month is open; otherwise the refusal text is raised, which undoes the
    // copy's transaction before any line is written.
    const std::string closed =
        workspace::closedMonthRefusal(connection(), request.group, request.targetMonth);
    if (!closed.empty()) workspace::refuse(closed);
  };
  // lastIdBefore is the highest line id before the copy wrote anything; the trail writes a row for
  // each target-month line of the group above it under the trail's author, and a failing trail
  // write undoes the whole copy.
  MonthCopier->recordCopiedLines = [this](const workspace::MonthCopyRequest& request,
                                          int64_t lastIdBefore) {
    workspace::recordInsertedLines(connection(), trail_->author(), request.group,
                                   request.targetMonth, lastIdBefore);
  };

  MonthCopyButton = unipanel4->add<web::Button>("MonthCopyButton", "คัดลอกจากเดือนก่อน");
  MonthCopyButton->setBounds(24, 122, 180, 32);
  MonthCopyButton->setHint("คัดลอกรายการรับจ่ายของเดือนก่อนมาเป็นรายการของเดือนที่เลือก");
  MonthCopyButton->OnClick = [this](web::Component* sender) { MonthCopyButtonClick(sender); };

  // One row per source item, with columns in the order of ItemColumn, so kTick and kCode can
  // address values by position.
  MonthCopyItems = own<data::MemoryDataset>();
  MonthCopyItems->setName("MonthCopyItems");
  MonthCopyItemsSource = own<data::DataSource>(MonthCopyItems);

  MonthCopyPanel = UniPanel3->add<web::Panel>("MonthCopyPanel");
  MonthCopyPanel->setAlign(web::Align::Top);
  MonthCopyPanel->setHeight(330);
  MonthCopyPanel->setVisible(false);
  MonthCopyTitle = MonthCopyPanel->add<web::Label>("MonthCopyTitle");
  MonthCopyTitle->setBounds(8, 6, 420, 20);
  MonthCopyGrid = MonthCopyPanel->add<web::DBGrid>("MonthCopyGrid");
  MonthCopyGrid->setBounds(4, 30, 430, 226);
  MonthCopyGrid->setDataSource(MonthCopyItemsSource);
  // Editing with a row editor is what lets a double-clicked row change its tick; the read-only
  // flags below keep the other columns fixed.
  MonthCopyGrid->setEditing(true);
  MonthCopyGrid->setRowEditor(true);
  MonthCopyGrid->setRowSelect(true);
  MonthCopyGrid->setColumnLines(true);
  MonthCopyGrid->setRowLines(true);
  MonthCopyGrid->addColumn("copy", "คัดลอก", 56).keepsWidth = true;
  web::GridColumn& code = MonthCopyGrid->addColumn("lcode", "รหัส", 48);
  code.readOnly = true;
  code.keepsWidth = true;
  web::GridColumn& name = MonthCopyGrid->addColumn("lname", "รายการ", 150);
  name.readOnly = true;
  name.flex = true;
  web::GridColumn& lines = MonthCopyGrid->addColumn("linecount", "จำนวน", 60);
  lines.readOnly = true;
  lines.keepsWidth = true;
  web::GridColumn& total = MonthCopyGrid->addColumn("total", "ยอดรวม", 110);
  total.readOnly = true;
  total.keepsWidth = true;
  MonthCopyHint = MonthCopyPanel->add<web::Label>("MonthCopyHint",
                                                  "คลิกที่แถวแล้วกด เลือก/ไม่เลือก หรือดับเบิลคลิกเพื่อแก้ไขแถว");
  MonthCopyHint->setBounds(8, 262, 426, 20);
  MonthCopyToggle = MonthCopyPanel->add<web::Button>("MonthCopyToggle", "เลือก/ไม่เลือก");
  MonthCopyToggle->setBounds(4, 288, 130, 34);
  // Flips the tick of the current row; an empty list has no current row, so nothing happens. The
  // post makes the change visible to valueAt at once.
  MonthCopyToggle->OnClick = [this](web::Component*) {
    if (MonthCopyItems->isEmpty()) return;
    const bool ticked = MonthCopyItems->value(kTick).asBool();
    if (!MonthCopyItems->editing()) MonthCopyItems->edit();
    MonthCopyItems->setValue(kTick, data::Value(!ticked));
    MonthCopyItems->post();
  };
  MonthCopyRun = MonthCopyPanel->add<web::Button>("MonthCopyRun", "คัดลอก");
  MonthCopyRun->setBounds(230, 288, 96, 34);
  MonthCopyRun->OnClick = [this](web::Component* sender) { MonthCopyRunClick(sender); };
  MonthCopyCancel = MonthCopyPanel->add<web::Button>("MonthCopyCancel", "ยกเลิก");
  MonthCopyCancel->setBounds(334, 288, 96, 34);
  MonthCopyCancel->OnClick = [this](web::Component*) {
    // A half-edited row is dropped before hiding; the next button click refills the list anyway.
    MonthCopyItems->cancel();
    MonthCopyPanel->setVisible(false);
  };
}

// Any of the four queries in edit or insert refuses the action, and both handlers call this before
// anything else.
void TMainForm::refuseWhileAnythingUnsaved() {
  for (data::Query* list : {UniQuery1, UniQuery3, UniQuery4, UniQuery9}) {
    if (list->editing()) workspace::refuse(kUnsaved);
  }
}

void TMainForm::MonthCopyButtonClick(web::Component*) {
  refuseWhileAnythingUnsaved();
  // The checks panel and this panel share the same place, so opening one hides the other.
  PayDayChecksPanel->setVisible(false);
  // Target and source are kept in members so Run copies exactly the months named in the title,
  // even if the month bar moves while the panel is open.
  copyTargetMonth_ = monthKey();
  copySourceMonth_ = workspace::monthBefore(copyTargetMonth_);
  // Told before any ticking; the copy itself asks again in its transaction.
  MonthCopyPanel->setVisible(false);
  // Asked early so the user is refused before ticking anything; the hook only reads the group and
  // target month, so the item list can stay empty.
  MonthCopier->refuseUnlessTargetOpen({module_->GroupData, copySourceMonth_, copyTargetMonth_, {}});
  const std::vector<workspace::CopySourceItem> items =
      MonthCopier->sourceItems(module_->GroupData, copySourceMonth_);
  // No lines in the source month means nothing to offer, and the refusal names that month.
  if (items.empty()) {
    workspace::refuse("ไม่พบรายการรับจ่ายของเดือน " + workspace::monthBarText(copySourceMonth_) +
                      " ที่จะคัดลอก");
  }
  std::vector<std::vector<data::Value>> rows;
  for (const workspace::CopySourceItem& item : items) {
    // An item's active flag becomes its first tick, so items switched off are offered unticked.
    rows.push_back({data::Value(item.active), data::Value(item.lcode), data::Value(item.name),
                    data::Value(item.lines), data::Value(item.total)});
  }
  // Fill replaces the fields and rows together; the field order here must match ItemColumn.
  MonthCopyItems->fill(
      {field("copy", data::FieldType::Boolean, false), field("lcode", data::FieldType::Text, true),
       field("lname", data::FieldType::Text, true),
       field("linecount", data::FieldType::Integer, true),
       field("total", data::FieldType::Currency, true)},
      std::move(rows));
  MonthCopyTitle->setCaption("คัดลอกรายการรับจ่าย " + fromTo(copySourceMonth_, copyTargetMonth_));
  MonthCopyPanel->setVisible(true);
}

void TMainForm::MonthCopyRunClick(web::Component*) {
  refuseWhileAnythingUnsaved();
  // Commits a tick still open in the row editor, so the loop below reads what the user last set.
  MonthCopyItems->post();
  workspace::MonthCopyRequest request{module_->GroupData, copySourceMonth_, copyTargetMonth_, {}};
  for (int row = 0; row < MonthCopyItems->recordCount(); ++row) {
    if (MonthCopyItems->valueAt(row, kTick).asBool())
      request.items.push_back(MonthCopyItems->valueAt(row, kCode).asText());
  }
  // Refused before the copy is called, so no transaction is opened for nothing.
  if (request.items.empty()) workspace::refuse(kNothingTicked);
  workspace::MonthCopyOutcome outcome;
  try {
    // An Abort is a refusal already shown to the user and passes on unchanged; any other failure
    // is logged with the group and user and turned into a refusal carrying its text.
    outcome = MonthCopier->copy(request);
  } catch (const data::Abort&) {
    throw;  // refused, and the user was told why
  } catch (const std::exception& e) {
    web::writeLog("Month copy " + request.sourceMonth + " -> " + request.targetMonth +
                  " of group " + request.group + " by user " + module_->UserCode +
                  " failed: " + e.what());
    workspace::refuse(std::string(kCopyFailed) + "\n" + e.what());
  }
  // Logged only after a copy that succeeded, with both counts.
  web::writeLog("Month copy " + request.sourceMonth + " -> " + request.targetMonth + " of group " +
                request.group + " by user " + module_->UserCode + " (" + module_->UserName +
                "): " + std::to_string(outcome.copied) + " copied, " +
                std::to_string(outcome.skipped) + " skipped");
  MonthCopyPanel->setVisible(false);
  // The entry lists are reopened on the target month so the copied lines show at once.
  reopenEntryLists(data::Value(copyTargetMonth_));
  reopenPerItemList(data::Value(copyTargetMonth_));
  web::MessageDlg("คัดลอกรายการรับจ่าย " + fromTo(request.sourceMonth, request.targetMonth) +
                      " เรียบร้อยแล้ว\nคัดลอก " + std::to_string(outcome.copied) + " รายการ ข้าม " +
                      std::to_string(outcome.skipped) + " รายการที่มีอยู่แล้วในเดือน " +
                      workspace::monthBarText(request.targetMonth),
                  web::mtInformation, {web::mbOK});
}
