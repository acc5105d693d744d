// The per-item entries page: the lines of the catalogue's current item for
// every person of the group in the month, entered one person after another.

#include <string>

#include "data/errors.h"
#include "data/format.h"
#include "session/main_module.h"
#include "web/message_box.h"
#include "workspace/change_trail.h"
#include "workspace/column_filter.h"
#include "workspace/line_rules.h"
#include "workspace/main_form.h"

namespace {

constexpr const char* kNoAmount = "กรุณาระบุจำนวนเงิน";
constexpr const char* kNoPerson = "กรุณาระบุชื่อบุคลากร";
// The list holds the lines of the item as saved; a code typed into the
// catalogue but not saved names another item.
constexpr const char* kItemUnsaved = "กรุณาบันทึกหรือยกเลิกการแก้ไขในหน้าข้อมูลรายการก่อน แล้วจึงทำรายการรับจ่าย";

}  // namespace

void TMainForm::buildPerItemPage(web::TabSheet* page) {
  TUniMainModule& module = *module_;

  UniQuery9 = own<data::Query>(connection());
  UniQuery9->setSql({
      "SELECT P.*,T.tname, E.*, D.DEPNAME",
      "FROM payment AS P ",
      "LEFT OUTER JOIN employees AS E",
      "ON P.code = E.code ",
      "LEFT OUTER JOIN SRType AS T",
      "ON E.types = T.tcode",
      "LEFT OUTER JOIN mdep AS D",
      "ON E.dept = D.DEPCODE",
      "WHERE E.groupdata =:groupdata",
      "AND P.montid = :montid",
      "order by P.montid,P.lcode",
  });
  UniQuery9->setUpdateSpec(workspace::paymentWriteSpec());
  UniQuery9->setMasterLink({UniDataSource2, {"lcode"}, {"lcode"}});
  UniDataSource9 = own<data::DataSource>(UniQuery9);

  // The person's name of a line, from the session's list of the group's
  // persons: empty for a line whose code names nobody of the group.
  data::LookupFieldDef lookupName;
  lookupName.name = "LookupName";
  lookupName.type = data::FieldType::Text;
  lookupName.size = 100;
  lookupName.keyField = "code";
  lookupName.lookupDataset = &module.UniQuery14;
  lookupName.lookupKeyField = "code";
  lookupName.lookupResultField = "name";
  UniQuery9->addLookupField(lookupName);
  workspace::guardLinesAgainstUnsavedMaster(
      *UniQuery9, kItemUnsaved, [this] { searchIfPickerMoved(); },
      [this](const std::string& month) { return monthLockRefusal(month); });
  trail_->watch(*UniQuery9);
  UniQuery9->events.onNewRecord = [this](data::Dataset& ds) { UniQuery9NewRecord(ds); };
  UniQuery9->events.beforePost = [this](data::Dataset& ds) { UniQuery9BeforePost(ds); };
  UniQuery9->events.afterPost = [this](data::Dataset& ds) { UniQuery9AfterPost(ds); };

  PerItemHeader = page->add<web::Panel>("UniPanel21");
  PerItemHeader->setAlign(web::Align::Top);
  PerItemHeader->setHeight(53);
  PerItemHeaderLabel = PerItemHeader->add<web::Label>("UniLabel21", "เลือกรายการ");
  PerItemHeaderLabel->setBounds(16, 16, 200, 20);

  PerItemBar = page->add<web::Panel>("PerItemBar");
  PerItemBar->setAlign(web::Align::Top);
  PerItemBar->setHeight(44);
  PerItemBar->setBorder(false);
  UniDBNavigator3 = PerItemBar->add<web::DBNavigator>("UniDBNavigator3");
  UniDBNavigator3->setBounds(4, 6, 300, 32);
  UniDBNavigator3->setDataSource(UniDataSource9);
  // The delete question names the line: its person and amount.
  UniDBNavigator3->OnDescribeRow = [this](const data::Dataset& line) {
    return line.value("LookupName").asText() + " " +
           data::formatFloat("#,##0.00", line.value("money").asCurrency(),
                             module_->formatSettings());
  };

  UniDBGrid5 = page->add<web::DBGrid>("UniDBGrid5");
  UniDBGrid5->setAlign(web::Align::Left);
  UniDBGrid5->setWidth(633);
  UniDBGrid5->setDataSource(UniDataSource9);
  UniDBNavigator3->setGrid(UniDBGrid5);
  workspace::styleLinesGrid(*UniDBGrid5);

  UniSplitter3 = page->add<web::Splitter>("UniSplitter3");
  UniSplitter3->setAlign(web::Align::Left);
  UniSplitter3->setWidth(7);

  // Only the columns below travel to the browser: the statement's E.* also
  // fetches every person's password.
  const auto filterBox = [this](web::GridColumn& column, web::Edit*& box, const char* name) {
    box = UniDBGrid5->add<web::Edit>(name);
    UniDBGrid5->setColumnFilter(column, box);
  };
  web::GridColumn& month = UniDBGrid5->addColumn("montid", "ปี เดือน", 72);
  month.readOnly = true;
  month.keepsWidth = true;
  filterBox(month, UniEdit17, "UniEdit17");
  // No month filter can be typed: the list holds one month.
  UniEdit17->setReadOnly(true);
  web::GridColumn& department = UniDBGrid5->addColumn("DEPNAME", "หน่วยงาน", 190);
  department.readOnly = true;
  filterBox(department, UniEdit14, "UniEdit14");

  // The person is picked from the group's persons by code and name; a name
  // typed by hand is looked up as it stands, the lowest code winning.
  PerItemPersonEditor = UniDBGrid5->add<web::DBLookupComboBox>("PerItemPersonEditor");
  // The list and its key come from the look-up field's declaration.
  PerItemPersonEditor->setListField("code;name");
  PerItemPersonEditor->setAnyMatch(true);
  PerItemPersonEditor->setClearButton(true);
  web::GridColumn& person = UniDBGrid5->addColumn("LookupName", "บุคลากร", 206);
  person.titleColor = web::colors::kFuchsia;
  person.cellColor = web::colors::kSkyBlue;
  person.flex = true;
  person.showSummary = true;
  person.editor = PerItemPersonEditor;
  person.lookupTypedText = true;
  filterBox(person, UniEdit15, "UniEdit15");

  web::GridColumn& money = UniDBGrid5->addColumn("money", "จำนวนเงิน", 124);
  // Wide enough for the item's total over the whole group, in the totals' bold.
  money.keepsWidth = true;
  money.titleColor = web::colors::kFuchsia;
  money.showSummary = true;
  filterBox(money, UniEdit16, "UniEdit16");

  UniDBGrid5->OnColumnFilter = [this](web::DBGrid* sender, web::GridColumn& column,
                                      const data::Value& value) {
    UniDBGrid5ColumnFilter(sender, column, value);
  };
  UniDBGrid5->OnColumnSummary = [this](web::GridColumn& column, const data::Value& value) {
    UniDBGrid5ColumnSummary(column, value);
  };
  UniDBGrid5->OnColumnSummaryResult = [this](web::GridColumn& column, web::CellAttribs& attribs,
                                             std::string& result) {
    UniDBGrid5ColumnSummaryResult(column, attribs, result);
  };
}

void TMainForm::UniDBGrid5ColumnFilter(web::DBGrid*, web::GridColumn& column,
                                       const data::Value& value) {
  workspace::applyColumnFilter(*UniQuery9, column.fieldName, value);
}

void TMainForm::UniQuery9NewRecord(data::Dataset& dataSet) {
  // The month of the lines on show (the insert searched first when the
  // picker names another) and the item as saved; the link sets the item once
  // more after this handler.
  dataSet.fieldByName("montid").setValue(UniQuery9->params().value("montid"));
  if (UniQuery2->active() && UniQuery2->recNo() > 0) {
    dataSet.fieldByName("lcode").setValue(UniQuery2->savedValue("lcode"));
  }
}

void TMainForm::UniQuery9BeforePost(data::Dataset& dataSet) {
  const char* refusal = nullptr;
  // A catalogue without a current item, or one whose item is not saved yet,
  // would give the line no item or an item that may never exist.
  if (dataSet.fieldByName("lcode").isNull() || UniQuery2->state() == data::DatasetState::Insert) {
    refusal = kNoCatalogueItemMessage;
  } else if (dataSet.fieldByName("money").isNull()) {
    refusal = kNoAmount;
  } else if (dataSet.fieldByName("LookupName").isNull()) {
    refusal = kNoPerson;
  }
  if (refusal) workspace::refuse(refusal);
  // The month may have been closed since the line was opened.
  workspace::refuseIfMonthLocked(
      [this](const std::string& month) { return monthLockRefusal(month); },
      dataSet.fieldByName("montid").asText());
  refuseUnlessPersonInGroup(dataSet.fieldByName("code").value());
}

void TMainForm::UniQuery9AfterPost(data::Dataset&) {
  // The whole list is read again, for the month it shows: the new line shows
  // its department and the first line becomes current.
  reopenPerItemList(UniQuery9->params().value("montid"));
}

void TMainForm::reopenPerItemList(const data::Value& month) {
  UniQuery9->close();
  UniQuery9->params().setValue("groupdata", module_->GroupData);
  UniQuery9->params().setValue("montid", month);
  UniQuery9->open();
}

void TMainForm::UniDBGrid5ColumnSummary(web::GridColumn& column, const data::Value& value) {
  workspace::addToLinesTotal(column, value);
}

void TMainForm::UniDBGrid5ColumnSummaryResult(web::GridColumn& column, web::CellAttribs& attribs,
                                              std::string& result) {
  workspace::linesTotalText(column, attribs, result, "lookupName",
                            "รวมจำนวนเงิน: ", module_->formatSettings());
}
