#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/data_source.h"
#include "web/component.h"
#include "web/data_link.h"
#include "web/edit.h"

namespace web {

class DBGrid;
class DBLookupComboBox;

// The look of a summary cell, as the summary-result handler sets it; its
// font size is in points, as cell fonts are given.
struct CellAttribs {
  Font font;
  std::string color;
};

// One column of a data-bound grid.
struct GridColumn {
  std::string fieldName;
  std::string title;
  int width = 80;
  std::string titleColor;
  std::string cellColor;
  bool sortable = false;
  bool readOnly = false;
  // Fills the free width of the grid.
  bool flex = false;
  // A filter box shown in the column's header (a child of the grid).
  Edit* filter = nullptr;
  // The editor of the row editor; a text box when null. A look-up box over
  // a look-up field takes its list, key and key field from the dataset's
  // declaration of that field. Without an editor, a look-up field's typed
  // text is looked up by the field's result (exact match, list order) and
  // the key stored.
  DBLookupComboBox* editor = nullptr;
  bool showSummary = false;
  // A value the summary handlers keep between calls; null between builds.
  data::Value auxValue;
};

// A grid over a data source: all rows at once, a current row, column filters,
// sorting, a row editor and a summary row built through its two events.
class DBGrid : public Component {
 public:
  explicit DBGrid(std::string name);

  void setDataSource(data::DataSource* source);
  data::DataSource* dataSource() const { return link_.source(); }

  // Adds a column and returns it; the reference stays valid.
  GridColumn& addColumn(std::string fieldName, std::string title, int width);
  std::deque<GridColumn>& columns() { return columns_; }
  GridColumn* columnByField(std::string_view fieldName);

  // Options of the grid, sent with its description.
  void setRowNumbers(bool on) { setProp("rowNumbers", on); }
  void setIndicator(bool on) { setProp("indicator", on); }
  void setRowSelect(bool on) { setProp("rowSelect", on); }
  void setColumnResize(bool on) { setProp("columnResize", on); }
  void setRowLines(bool on) { setProp("rowLines", on); }
  void setColumnLines(bool on) { setProp("columnLines", on); }
  void setMultiSort(bool on) { setProp("multiSort", on); }
  void setClearFiltersButton(bool on) { setProp("clearFilters", on); }
  void setLoadMask(const std::string& text) { setProp("loadMask", text); }
  // Editing of rows: through a row editor that opens while the dataset is in
  // edit or insert state.
  void setEditing(bool on) { setProp("editing", on); }
  void setRowEditor(bool on) { setProp("rowEditor", on); }
  void setSummaryRow(bool on) { setProp("summary", on); }

  // A column's filter box changed, with the box's value (empty text: none).
  std::function<void(DBGrid* sender, GridColumn& column, const data::Value& value)> OnColumnFilter;
  // The clear-filters button emptied every filter box.
  NotifyEvent OnClearFilters;
  // Called for every row sent and every summary column, with the row's value.
  std::function<void(GridColumn& column, const data::Value& value)> OnColumnSummary;
  // Asked for the summary text of each summary column after the last row,
  // only when at least one row was sent.
  std::function<void(GridColumn& column, CellAttribs& attribs, std::string& result)>
      OnColumnSummaryResult;

  // The display texts of the rows the browser was last sent.
  const Json& sentRows() const { return sent_["rows"]; }

  // Gestures of the browser, also used by the test client.
  void selectRow(int row);
  void sortBy(const std::string& fieldName, bool descending, bool addToOrder);
  void clearFilters();
  void startEdit();
  // Applies the row editor's values ({field: text or {"key": k}}) and posts.
  void applyRowEditor(const Json& values);
  void cancelEdit();
  void handleEvent(const std::string& event, const Json& args) override;

 protected:
  void sync() override;
  void renderExtra(Json& node) const override;
  void collectExtra(Json& ops) override;

 private:
  void publishColumns();
  Json buildRows();
  Json currentValues();
  void applyValue(data::Dataset& ds, GridColumn& column, const Json& value);
  static std::vector<data::Value> rowValues(const data::Dataset& ds);

  DataLink link_;
  std::deque<GridColumn> columns_;
  bool columnsChanged_ = true;
  // The summary handler failed during the last build of the rows.
  bool summaryFailed_ = false;
  Json sent_ = {{"rows", Json::array()}};
  Json pending_ = Json::object();
  std::optional<std::vector<data::Value>> insertSnapshot_;
};

}  // namespace web
