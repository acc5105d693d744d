// The item catalogue on the item data tab: every income and deduction item,
// kept through the navigator; its current item drives the per-item list.

#include <string>
#include <string_view>

#include "data/errors.h"
#include "web/message_box.h"
#include "workspace/column_filter.h"
#include "workspace/main_form.h"
#include "workspace/unsaved_line_question.h"

namespace {

// The income and deduction statements do arithmetic on the item code, so
// the database must be able to read it as a whole number.
bool isItemCode(const data::Value& code) {
  if (code.isNull()) return false;
  const std::string text = code.asText();
  if (text.empty() || text.size() > 3) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}
}  // namespace

void TMainForm::buildCataloguePage(web::TabSheet* page) {
  UniQuery2 = own<data::Query>(connection());
  UniQuery2->setSql({"select * from datalist"});
  UniQuery2->setUpdateSpec({"datalist", {"lcode"}, {"lcode", "lcase", "lname", "lsname", "cstat"}});
  UniDataSource2 = own<data::DataSource>(UniQuery2);
  UniDataSource2->setAutoEdit(false);
  UniQuery2->events.beforePost = [this](data::Dataset& ds) { UniQuery2BeforePost(ds); };
  UniQuery2->events.beforeDelete = [this](data::Dataset& ds, data::ProceedDelete proceed) {
    UniQuery2BeforeDelete(ds, std::move(proceed));
  };

  // The per-item list follows the current item.
  UniDataSource2->setMoveGuard([this](std::function<void()> move) {
    workspace::moveUnlessLineUnsaved({UniQuery9}, std::move(move));
  });

  UniPanel7 = page->add<web::Panel>("UniPanel7");
  UniPanel7->setAlign(web::Align::Top);
  UniPanel7->setHeight(41);
  UniDBNavigator1 = UniPanel7->add<web::DBNavigator>("UniDBNavigator1");
  UniDBNavigator1->setBounds(171, 8, 241, 25);
  UniDBNavigator1->setDataSource(UniDataSource2);

  UniDBGrid2 = page->add<web::DBGrid>("UniDBGrid2");
  UniDBGrid2->setAlign(web::Align::Client);
  UniDBGrid2->setDataSource(UniDataSource2);
  UniDBGrid2->setEditsOnlyWhenEditing(true);
  UniDBGrid2->setRowNumbers(true);
  UniDBGrid2->setIndicator(true);
  UniDBGrid2->setRowSelect(true);
  UniDBGrid2->setColumnResize(true);
  UniDBGrid2->setRowLines(true);
  UniDBGrid2->setColumnLines(true);
  UniDBGrid2->setEditing(true);
  UniDBGrid2->setRowEditor(true);
  UniDBGrid2->setMultiSort(false);
  UniDBGrid2->setClearFiltersButton(false);
  UniDBGrid2->setLoadMask("Loading data...");

  struct Column {
    const char* field;
    const char* title;
    int width;
    web::Edit** filter;
    const char* filterName;
    int changeDelay;
  };
  const Column columns[] = {
      {"lcode", "รหัส", 52, &UniEdit7, "UniEdit7", 250},
      // The group is a number: its filter matches the number as the grid
      // shows it, so "1" finds groups 1, 10, 21 ...
      {"lcase", "กลุ่ม", 48, &UniEdit8, "UniEdit8", 250},
      {"lname", "รายการ", 177, &UniEdit9, "UniEdit9", 28},
      {"lsname", "คำย่อ", 97, &UniEdit10, "UniEdit10", 20},
      {"cstat", "สถานะ", 52, nullptr, nullptr, 0},
  };
  for (const Column& c : columns) {
    web::GridColumn& column = UniDBGrid2->addColumn(c.field, c.title, c.width);
    column.sortable = true;
    // The item name gives way when the panel is narrow; the code stays whole.
    column.flex = std::string_view(c.field) == "lname";
    column.keepsWidth = std::string_view(c.field) == "lcode";
    if (!c.filter) continue;
    *c.filter = UniDBGrid2->add<web::Edit>(c.filterName);
    (*c.filter)->setClearButton(false);
    (*c.filter)->setChangeDelay(c.changeDelay);
    UniDBGrid2->setColumnFilter(column, *c.filter);
  }
  UniDBGrid2->OnColumnFilter = [this](web::DBGrid* sender, web::GridColumn& column,
                                      const data::Value& value) {
    UniDBGrid2ColumnFilter(sender, column, value);
  };
}

void TMainForm::reopenCatalogue() {
  UniQuery2->close();
  UniQuery2->open();
}

void TMainForm::UniDBGrid2ColumnFilter(web::DBGrid*, web::GridColumn& column,
                                       const data::Value& value) {
  workspace::applyColumnFilter(*UniQuery2, column.fieldName, value);
}

void TMainForm::UniQuery2BeforePost(data::Dataset& dataSet) {
  if (isItemCode(dataSet.value("lcode"))) return;
  web::MessageDlg(kBadItemCodeMessage, web::mtInformation, {web::mbOK});
  throw data::Abort();
}

void TMainForm::UniQuery2BeforeDelete(data::Dataset&, data::ProceedDelete proceed) {
  web::MessageDlg("ยืนยันการลบข้อมูล\nกดปุ่ม ตกลง", web::mtConfirmation, {web::mbNo, web::mbOK},
                  [proceed = std::move(proceed)](int result) {
                    if (result == web::mrOk) proceed();
                  });
}
