#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/connection.h"
#include "data/data_source.h"
#include "data/query.h"
#include "web/controls.h"
#include "web/dataset_actions.h"
#include "web/date_picker.h"
#include "web/db_grid.h"
#include "web/db_lookup.h"
#include "web/form.h"
#include "web/page_control.h"

// The workspace of a signed-in session: month search, personnel register,
// item catalogue, monthly entry lists and the pay slip print. Each page is
// built by its own file; the handlers live beside the page they serve.
class TMainForm : public web::Form {
 public:
  TMainForm();

  // ---- shell: regions, page controls, month bar (main_form.cpp) ----
  // The month picker: the one source of the month key of the monthly lists.
  web::DateTimePicker* UniDateTimePicker1;
  // The picker's date as the month key "yyyymm", formatted afresh each call.
  std::string monthKey() const;
  web::Panel* UniPanel2;
  web::Label* UniLabel7;
  // ---- end of shell ----

  // ---- employee register and person page (register_page.cpp) ----
  // The register: persons of the signed-in user's data group.
  data::Query* UniQuery1;
  // Presents the register; the monthly entry lists take it as their master.
  data::DataSource* UniDataSource1;
  // ---- end of employee register ----

  // ---- per-employee monthly entries (entries_page.cpp) ----
  // Builds the page "บันทึกรายคน" inside its tab: the selected person's
  // income lines on the left and deduction lines on the right, for the month
  // the lists were last opened with. The register must exist already: both
  // lists follow its current person.
  void buildEntriesPage(web::TabSheet* page);
  // Income and deduction lines of the register's current person; the shell
  // reopens them with :montid. The pay slip reads them as they stand.
  data::Query* UniQuery3 = nullptr;
  data::DataSource* UniDataSource3 = nullptr;
  data::Query* UniQuery4 = nullptr;
  data::DataSource* UniDataSource4 = nullptr;
  // Income and deduction items: the look-up of each list's item name and the
  // entries of its item editor. Opened once by the shell.
  data::Query* UniQuery7 = nullptr;
  data::DataSource* UniDataSource7 = nullptr;
  data::Query* UniQuery8 = nullptr;
  data::DataSource* UniDataSource8 = nullptr;
  web::Panel* EntriesHeader = nullptr;
  web::Label* EntriesHeaderLabel = nullptr;
  web::Panel* EntriesIncomePanel = nullptr;
  web::Panel* EntriesIncomeBar = nullptr;
  web::DBNavigator* UniDBNavigator2 = nullptr;
  web::DBGrid* UniDBGrid3 = nullptr;
  web::DBLookupComboBox* UniDBLookupComboBox3 = nullptr;
  web::Splitter* UniSplitter2 = nullptr;
  web::Panel* EntriesDeductionPanel = nullptr;
  web::Panel* EntriesDeductionBar = nullptr;
  web::DBNavigator* UniDBNavigator4 = nullptr;
  web::DBGrid* UniDBGrid4 = nullptr;
  web::DBLookupComboBox* UniDBLookupComboBox4 = nullptr;
  // ---- end of per-employee entries ----

  // ---- pay slip print (print.cpp) ----
  // ---- end of pay slip print ----

 private:
  // ---- shell handlers ----
  // Creates a data object (query, data source) that lives as long as the
  // form and is freed before the form's components, in reverse order.
  template <class T, class... Args>
  T* own(Args&&... args) {
    auto object = std::make_shared<T>(std::forward<Args>(args)...);
    owned_.push_back(object);
    return object.get();
  }
  // The session's connection, on which every list of the form runs.
  data::Connection& connection() const { return *connection_; }
  data::Connection* connection_ = nullptr;
  std::vector<std::shared_ptr<void>> owned_;
  void UniFormCreate(web::Component* sender);
  // ---- end of shell handlers ----

  // ---- register handlers ----
  // ---- end of register handlers ----

  // ---- entries handlers ----
  void UniQuery3NewRecord(data::Dataset& dataSet);
  void UniQuery4NewRecord(data::Dataset& dataSet);
  void UniQuery3BeforePost(data::Dataset& dataSet);
  void UniQuery4BeforePost(data::Dataset& dataSet);
  void UniDBGrid3ColumnSummary(web::GridColumn& column, const data::Value& value);
  void UniDBGrid3ColumnSummaryResult(web::GridColumn& column, web::CellAttribs& attribs,
                                     std::string& result);
  void UniDBGrid4ColumnSummary(web::GridColumn& column, const data::Value& value);
  void UniDBGrid4ColumnSummaryResult(web::GridColumn& column, web::CellAttribs& attribs,
                                     std::string& result);
  // ---- end of entries handlers ----

  // ---- print handlers ----
  // ---- end of print handlers ----
};
