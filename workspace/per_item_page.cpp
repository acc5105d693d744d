// The per-item entries page: the lines of the catalogue's current item for
// every person of the group in the month, entered one person after another.

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "data/errors.h"
#include "data/format.h"
#include "session/main_module.h"
#include "web/message_box.h"
#include "workspace/amount_total.h"
#include "workspace/column_filter.h"
#include "workspace/main_form.h"

namespace {

constexpr const char* kNoAmount = "กรุณาระบุจำนวนเงิน";
constexpr const char* kNoPerson = "กรุณาระบุชื่อบุคลากร";

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

void TMainForm::buildPerItemPage(web::TabSheet* page) {
  TUniMainModule& module = *module_;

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
  UniQuery9->events.onNewRecord = [this](data::Dataset& ds) { UniQuery9NewRecord(ds); };
  UniQuery9->events.beforePost = [this](data::Dataset& ds) { UniQuery9BeforePost(ds); };
  UniQuery9->events.afterPost = [this](data::Dataset& ds) { UniQuery9AfterPost(ds); };

  PerItemBar = page->add<web::Panel>("PerItemBar");
  PerItemBar->setAlign(web::Align::Top);
  PerItemBar->setHeight(44);
  PerItemBar->setBorder(false);
  UniDBNavigator3 = PerItemBar->add<web::DBNavigator>("UniDBNavigator3");
  UniDBNavigator3->setBounds(4, 6, 300, 32);
  UniDBNavigator3->setDataSource(UniDataSource9);

  UniDBGrid5 = page->add<web::DBGrid>("UniDBGrid5");
  UniDBGrid5->setAlign(web::Align::Left);
  UniDBGrid5->setWidth(633);
  UniDBGrid5->setDataSource(UniDataSource9);
  UniDBGrid5->setEditing(true);
  UniDBGrid5->setRowEditor(true);
  UniDBGrid5->setIndicator(true);
  UniDBGrid5->setColumnResize(true);
  UniDBGrid5->setColumnLines(true);
  UniDBGrid5->setRowLines(true);
  UniDBGrid5->setRowSelect(true);
  UniDBGrid5->setRowNumbers(true);
  UniDBGrid5->setLoadMask("Loading data...");
  UniDBGrid5->setSummaryRow(true);

  UniSplitter3 = page->add<web::Splitter>("UniSplitter3");
  UniSplitter3->setAlign(web::Align::Left);
  UniSplitter3->setWidth(7);

  // Only the columns below travel to the browser: the statement's E.* also
  // fetches every person's password.
  const auto filterBox = [this](web::GridColumn& column, web::Edit*& box, const char* name) {
    box = UniDBGrid5->add<web::Edit>(name);
    column.filter = box;
  };
  web::GridColumn& month = UniDBGrid5->addColumn("montid", "ปี เดือน", 72);
  month.readOnly = true;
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

  web::GridColumn& money = UniDBGrid5->addColumn("money", "จำนวนเงิน", 98);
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
  // The month the picker shows now, searched or not; the link sets the item
  // once more after this handler.
  dataSet.fieldByName("montid").setValue(monthKey());
  if (UniQuery2->active() && UniQuery2->recNo() > 0) {
    dataSet.fieldByName("lcode").setValue(UniQuery2->value("lcode"));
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
  if (!refusal) return;
  web::MessageDlg(refusal, web::mtInformation, {web::mbOK});
  throw data::Abort();
}

void TMainForm::UniQuery9AfterPost(data::Dataset&) {
  // The whole list is read again, for the picker's month at this moment: the
  // new line shows its department and the first line becomes current.
  UniQuery9->close();
  UniQuery9->params().setValue("groupdata", module_->GroupData);
  UniQuery9->params().setValue("montid", monthKey());
  UniQuery9->open();
}

void TMainForm::UniDBGrid5ColumnSummary(web::GridColumn& column, const data::Value& value) {
  if (!sameName(column.fieldName, "money")) return;
  addToAmountTotal(column.auxValue, value);
}

void TMainForm::UniDBGrid5ColumnSummaryResult(web::GridColumn& column, web::CellAttribs& attribs,
                                              std::string& result) {
  if (sameName(column.fieldName, "lookupName")) {
    result = "รวมจำนวนเงิน: ";
    attribs.font = {web::colors::kGreen, 0, true};
  } else if (sameName(column.fieldName, "money")) {
    result = amountTotalText(column.auxValue);
    attribs.font = {web::colors::kNavy, 11, true};
  }
  column.auxValue = data::Value();
}
