#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/connection.h"
#include "data/data_source.h"
#include "data/memory_dataset.h"
#include "data/query.h"
#include "report/pdf_export.h"
#include "report/report.h"
#include "web/controls.h"
#include "web/dataset_actions.h"
#include "web/date_picker.h"
#include "web/db_edit.h"
#include "web/db_grid.h"
#include "web/db_lookup.h"
#include "web/edit.h"
#include "web/form.h"
#include "web/page_control.h"

class StoredPasswordBox;
class TUniMainModule;
namespace workspace {
class ChangeTrail;
class MonthCopy;
}  // namespace workspace

// The workspace of a signed-in session: month search, personnel register,
// item catalogue, monthly entry lists and the pay slip print. Each page is
// built by its own file; the handlers live beside the page they serve.
class TMainForm : public web::Form {
 public:
  // Builds the workspace for the session's module; the module outlives it.
  explicit TMainForm(TUniMainModule& module);
  ~TMainForm() override;

  // ---- shell: regions, page controls, month bar (main_form.cpp) ----
  // The month picker: the one source of the month key of the monthly lists.
  web::DateTimePicker* UniDateTimePicker1 = nullptr;
  // The picker's date as the month key "yyyymm", formatted afresh each call.
  std::string monthKey() const;
  // The month key the monthly lists were last opened with: the month whose
  // lines are on show, which new lines, the print and re-opens take.
  std::string listedMonth() const;
  // Runs the month search when the picker names another month than the
  // lists show, so that what follows works on one month.
  void searchIfPickerMoved();
  web::Panel* UniPanel5 = nullptr;
  web::Panel* UniPanel2 = nullptr;
  web::Label* UniLabel7 = nullptr;
  web::Panel* UniPanel3 = nullptr;
  web::Panel* unipanel4 = nullptr;
  web::Label* UniLabel2 = nullptr;
  web::Button* UniButton4 = nullptr;
  web::PageControl* UniPageControl2 = nullptr;
  web::TabSheet* UniTabSheet4 = nullptr;
  web::TabSheet* UniTabSheet5 = nullptr;
  web::Splitter* UniSplitter1 = nullptr;
  web::PageControl* UniPageControl1 = nullptr;
  web::TabSheet* UniTabSheet1 = nullptr;
  web::TabSheet* UniTabSheet2 = nullptr;
  web::PageControl* UniPageControl3 = nullptr;
  web::TabSheet* UniTabSheet6 = nullptr;
  web::TabSheet* UniTabSheet7 = nullptr;
  web::TabSheet* UniTabSheet3 = nullptr;
  web::PageControl* UniPageControl4 = nullptr;
  web::TabSheet* UniTabSheet8 = nullptr;
  web::TabSheet* UniTabSheet9 = nullptr;
  // Closing and re-opening the picker's month for the user's data group:
  // a closed month's lines cannot change. Re-opening takes the reason typed
  // in the box beside its button.
  web::Label* MonthStateLabel = nullptr;
  web::Button* MonthCloseButton = nullptr;
  web::Button* MonthReopenButton = nullptr;
  web::Edit* MonthReopenReason = nullptr;
  // Shows whether the picker's month is closed.
  void showMonthState();
  // The refusal of a change to the lines of the month; empty while it is open.
  std::string monthLockRefusal(const std::string& month);
  // ---- end of shell ----

  // ---- employee register and person page (register_page.cpp) ----
  // The register: persons of the signed-in user's data group.
  data::Query* UniQuery1 = nullptr;
  // Presents the register; the monthly entry lists take it as their master.
  data::DataSource* UniDataSource1 = nullptr;
  // The position and status lists of the person page.
  data::Query* UniQuery5 = nullptr;
  data::DataSource* UniDataSource5 = nullptr;
  data::Query* UniQuery6 = nullptr;
  data::DataSource* UniDataSource6 = nullptr;
  web::Panel* UniPanel8 = nullptr;
  web::BitBtn* UniBitBtn1 = nullptr;
  web::BitBtn* UniBitBtn2 = nullptr;
  web::BitBtn* UniBitBtn3 = nullptr;
  web::BitBtn* UniBitBtn4 = nullptr;
  web::BitBtn* UniBitBtn5 = nullptr;
  web::BitBtn* UniBitBtn6 = nullptr;
  web::BitBtn* UniBitBtn7 = nullptr;
  web::ActionList* UniActionList1 = nullptr;
  web::DatasetAction* DatasetDelete1 = nullptr;
  web::DatasetAction* DatasetRefresh1 = nullptr;
  web::DatasetAction* DatasetCancel1 = nullptr;
  web::DatasetAction* DatasetInsert1 = nullptr;
  web::DatasetAction* DatasetEdit1 = nullptr;
  web::DatasetAction* DatasetPost1 = nullptr;
  web::DBGrid* UniDBGrid1 = nullptr;
  web::Edit* UniEdit1 = nullptr;
  web::Edit* UniEdit2 = nullptr;
  web::Edit* UniEdit3 = nullptr;
  web::Edit* UniEdit4 = nullptr;
  web::Edit* UniEdit5 = nullptr;
  web::Edit* UniEdit6 = nullptr;
  web::DBEdit* UniDBEdit1 = nullptr;
  web::DBEdit* UniDBEdit2 = nullptr;
  web::DBEdit* UniDBEdit3 = nullptr;
  web::DBLookupComboBox* UniDBLookupComboBox1 = nullptr;
  web::DBEdit* UniDBEdit4 = nullptr;
  web::DBLookupComboBox* UniDBLookupComboBox2 = nullptr;
  web::DBEdit* UniDBEdit5 = nullptr;
  web::DBLookupComboBox* UniDBLookupComboBox5 = nullptr;
  // The taxpayer number has no column: shown empty and read-only.
  web::Edit* UniDBEdit6 = nullptr;
  web::DBLookupComboBox* UniDBLookupComboBox6 = nullptr;
  web::DBLookupComboBox* UniDBLookupComboBox7 = nullptr;
  // The person's password: never sent to the browser (see StoredPasswordBox).
  StoredPasswordBox* UniDBEdit7 = nullptr;
  // ---- end of employee register ----

  // ---- per-employee monthly entries (entries_page.cpp) ----
  // Builds the page "บันทึกรายคน" inside its tab: the selected person's
  // income lines on the left and deduction lines on the right, for the month
  // the lists were last opened with. The register must exist already: both
  // lists follow its current person.
  void buildEntriesPage(web::TabSheet* page);
  // Income and deduction lines of the register's current person. The pay
  // slip reads them as they stand.
  data::Query* UniQuery3 = nullptr;
  data::DataSource* UniDataSource3 = nullptr;
  data::Query* UniQuery4 = nullptr;
  data::DataSource* UniDataSource4 = nullptr;
  // Reads both lists again for the month, income first.
  void reopenEntryLists(const data::Value& month);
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
  // The change history of the current person's lines of the listed month,
  // newest first: a panel under the lists, shown by its button.
  web::Button* HistoryButton = nullptr;
  web::Panel* HistoryPanel = nullptr;
  web::Label* HistoryCaption = nullptr;
  web::Button* HistoryCloseButton = nullptr;
  web::DBGrid* HistoryGrid = nullptr;
  data::Query* HistoryQuery = nullptr;
  data::DataSource* HistorySource = nullptr;
  // Reads the history anew and shows it.
  void showHistory();
  void buildHistoryPanel(web::TabSheet* page);
  // ---- end of per-employee entries ----

  // ---- pay slip print (print.cpp) ----
  // Shows the latest pay slip document.
  web::URLFrame* UniURLFrame1 = nullptr;
  // The report: the template of the last print and its prepared pages.
  report::Report frxReport1;
  // The PDF settings of every print.
  report::PdfSettings frxPDFExport1;
  // Shown to the user when a print could not make its document; what
  // failed follows on the next line.
  static constexpr const char* kPrintFailedMessage = "พิมพ์สลิปเงินเดือนไม่สำเร็จ";
  // ---- end of pay slip print ----

  // ---- item catalogue (catalogue_page.cpp) ----
  // Builds the page "ข้อมูลรายการ": the navigator's tool bar over the grid of
  // every item, with the list of items it presents.
  void buildCataloguePage(web::TabSheet* page);
  // Every income and deduction item; its current item drives the per-item list.
  data::Query* UniQuery2 = nullptr;
  data::DataSource* UniDataSource2 = nullptr;
  // Reads the catalogue again.
  void reopenCatalogue();
  web::Panel* UniPanel7 = nullptr;
  web::DBNavigator* UniDBNavigator1 = nullptr;
  web::DBGrid* UniDBGrid2 = nullptr;
  web::Edit* UniEdit7 = nullptr;
  web::Edit* UniEdit8 = nullptr;
  web::Edit* UniEdit9 = nullptr;
  web::Edit* UniEdit10 = nullptr;
  // Shown when an item code is not one to three decimal digits: the income
  // and deduction statements read the code as a number.
  static constexpr const char* kBadItemCodeMessage = "รหัสรายการต้องเป็นตัวเลข 1 ถึง 3 หลัก";
  // ---- end of item catalogue ----

  // ---- per-item monthly entries (per_item_page.cpp) ----
  // Builds the page "บันทึกตามรายการ" under its header band: the lines of the
  // catalogue's current item for the persons of the group. The catalogue
  // must exist already: the list follows its current item.
  void buildPerItemPage(web::TabSheet* page);
  // The lines of the catalogue's current item for the group's persons.
  data::Query* UniQuery9 = nullptr;
  data::DataSource* UniDataSource9 = nullptr;
  // Reads the per-item list again for the session's group and the month.
  void reopenPerItemList(const data::Value& month);
  web::Panel* PerItemHeader = nullptr;
  web::Label* PerItemHeaderLabel = nullptr;
  web::Panel* PerItemBar = nullptr;
  web::DBNavigator* UniDBNavigator3 = nullptr;
  web::DBGrid* UniDBGrid5 = nullptr;
  web::Splitter* UniSplitter3 = nullptr;
  // The person column's pick list: the group's persons, code and name.
  web::DBLookupComboBox* PerItemPersonEditor = nullptr;
  web::Edit* UniEdit14 = nullptr;
  web::Edit* UniEdit15 = nullptr;
  web::Edit* UniEdit16 = nullptr;
  web::Edit* UniEdit17 = nullptr;
  // Shown when a line is started while the catalogue has no saved current
  // item: the line would be stored without an item.
  static constexpr const char* kNoCatalogueItemMessage = "กรุณาเลือกรายการในหน้าข้อมูลรายการก่อนบันทึก";
  // ---- end of per-item monthly entries ----

  // ---- month-end tools on the month bar (month_copy_dialog.cpp,
  // pay_day_checks_dialog.cpp) ----
  // Copies the lines of the month before the picker's month into it, for the
  // group's persons, after the user chose the items in the copy panel.
  web::Button* MonthCopyButton = nullptr;
  web::Panel* MonthCopyPanel = nullptr;
  web::Label* MonthCopyTitle = nullptr;
  // The items with lines in the month copied from: tick, code, name, number
  // of lines and total.
  web::DBGrid* MonthCopyGrid = nullptr;
  data::MemoryDataset* MonthCopyItems = nullptr;
  data::DataSource* MonthCopyItemsSource = nullptr;
  // Ticks or unticks the current item; the row editor does it too.
  web::Button* MonthCopyToggle = nullptr;
  web::Label* MonthCopyHint = nullptr;
  web::Button* MonthCopyRun = nullptr;
  web::Button* MonthCopyCancel = nullptr;
  // The copy itself; its hooks are where a closed month is refused and the
  // copied lines are recorded.
  workspace::MonthCopy* MonthCopier = nullptr;
  // Lists what to put right before the picker's month is paid.
  web::Button* PayDayChecksButton = nullptr;
  web::Panel* PayDayChecksPanel = nullptr;
  web::Label* PayDayChecksTitle = nullptr;
  web::DBGrid* PayDayChecksGrid = nullptr;
  data::MemoryDataset* PayDayFindings = nullptr;
  data::DataSource* PayDayFindingsSource = nullptr;
  web::Button* PayDayChecksClose = nullptr;
  // ---- end of month-end tools ----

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
  // The context the form is made with, set by the constructor alone; the
  // components and lists, built by the page builders, start out null.
  data::Connection* const connection_;
  // The session module whose lists the person page presents.
  TUniMainModule* const module_;
  std::vector<std::shared_ptr<void>> owned_;
  // Records every change of lines, persons and month states.
  std::unique_ptr<workspace::ChangeTrail> trail_;
  void buildMonthStateBar();
  void MonthCloseButtonClick(web::Component* sender);
  void MonthReopenButtonClick(web::Component* sender);

  void buildShell();
  void UniFormCreate(web::Component* sender);
  void UniButton4Click(web::Component* sender);
  void UniTabSheet1BeforeActivate(web::Component* sender, bool& allow);
  void UniTabSheet3BeforeActivate(web::Component* sender, bool& allow);
  void UniTabSheet4BeforeActivate(web::Component* sender, bool& allow);
  void UniTabSheet5BeforeActivate(web::Component* sender, bool& allow);
  void UniTabSheet6BeforeActivate(web::Component* sender, bool& allow);
  void UniTabSheet7BeforeActivate(web::Component* sender, bool& allow);
  // ---- end of shell handlers ----

  // ---- register handlers ----
  void buildRegisterLists();
  void buildRegisterPage();
  void buildPersonPage();
  void UniDBGrid1ColumnFilter(web::DBGrid* sender, web::GridColumn& column,
                              const data::Value& value);
  void UniDBGrid1ClearFilters(web::Component* sender);
  void UniQuery1BeforeDelete(data::Dataset& dataset, data::ProceedDelete proceed);
  void UniQuery1NewRecord(data::Dataset& dataSet);
  void UniQuery1BeforePost(data::Dataset& dataSet);
  // ---- end of register handlers ----

  // ---- entries handlers ----
  // Refuses a line whose person code is not (any longer) of the user's group.
  void refuseUnlessPersonInGroup(const data::Value& code);
  // The checks before an income or deduction line is posted.
  void checkLine(data::Dataset& line);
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
  void buildPrint();
  void UniBitBtn7Click(web::Component* sender);
  // ---- end of print handlers ----

  // ---- item catalogue handlers ----
  void UniDBGrid2ColumnFilter(web::DBGrid* sender, web::GridColumn& column,
                              const data::Value& value);
  void UniQuery2BeforePost(data::Dataset& dataSet);
  void UniQuery2BeforeDelete(data::Dataset& dataSet, data::ProceedDelete proceed);
  // ---- end of item catalogue handlers ----

  // ---- per-item entries handlers ----
  void UniDBGrid5ColumnFilter(web::DBGrid* sender, web::GridColumn& column,
                              const data::Value& value);
  void UniDBGrid5ColumnSummary(web::GridColumn& column, const data::Value& value);
  void UniDBGrid5ColumnSummaryResult(web::GridColumn& column, web::CellAttribs& attribs,
                                     std::string& result);
  void UniQuery9NewRecord(data::Dataset& dataSet);
  void UniQuery9BeforePost(data::Dataset& dataSet);
  void UniQuery9AfterPost(data::Dataset& dataSet);
  // ---- end of per-item entries handlers ----

  // ---- month-end tools handlers ----
  void buildMonthCopy();
  void buildPayDayChecks();
  // Refuses a month-end tool while the register or a list of lines holds a
  // change not yet saved.
  void refuseWhileAnythingUnsaved();
  void MonthCopyButtonClick(web::Component* sender);
  void MonthCopyRunClick(web::Component* sender);
  void PayDayChecksButtonClick(web::Component* sender);
  void PayDayFindingsAfterScroll(data::Dataset& dataSet);
  // The months of the copy the panel offers, as month keys.
  std::string copySourceMonth_;
  std::string copyTargetMonth_;
  // Set while the findings are put in the list: the list's own move to its
  // first row is not a click on a finding.
  bool fillingFindings_ = false;
  // ---- end of month-end tools handlers ----
};
