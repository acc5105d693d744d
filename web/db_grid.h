#pragma once

#include <deque>
#include <functional>
#include <map>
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
class GridColumn {
 public:
  std::string fieldName;
  std::string title;
  int width = 80;
  std::string titleColor;
  std::string cellColor;
  bool sortable = false;
  bool readOnly = false;
  // Fills the free width of the grid, and is the first to give up width
  // when the grid is too narrow for every column.
  bool flex = false;
  // Never narrowed to fit a narrow grid: amounts and codes must stay whole.
  bool keepsWidth = false;
  // The editor of the row editor; a text box when null. A look-up box over
  // a look-up field takes its list, key and key field from the dataset's
  // declaration of that field. Without an editor, a look-up field's typed
  // text is looked up by the field's result (exact match, list order) and
  // the key stored.
  DBLookupComboBox* editor = nullptr;
  // With an editor over a look-up field: text typed into the editor that is
  // none of its entries is looked up as text typed into a cell is (a match
  // stores its key; no match leaves the key as it was). Without it, such
  // text leaves the key empty. An emptied editor empties the key either way.
  bool lookupTypedText = false;
  bool showSummary = false;
  // A value the summary handlers keep between calls; null between builds.
  data::Value auxValue;

  // The filter box shown in the column's header (a child of the grid), or
  // null.
  Edit* filter() const { return filter_; }

 private:
  // Given only through DBGrid::setColumnFilter, which connects the box.
  friend class DBGrid;
  Edit* filter_ = nullptr;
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
  // Gives the column its filter box and connects the box: each change of
  // its text reaches OnColumnFilter with the column, whenever it happens.
  void setColumnFilter(GridColumn& column, Edit* box);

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
  // With automatic editing off on its source, the grid edits only a row that
  // something else (a tool bar, a navigator) has put into edit or insert
  // state: a double click or a row editor's post does not start editing.
  void setEditsOnlyWhenEditing(bool on) { editsOnlyWhenEditing_ = on; }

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

  // Told when an event meant for a row that is no longer the one there is
  // refused: a row editor's values that were not saved.
  static constexpr const char* kStaleRowMessage =
      "รายการที่แสดงเปลี่ยนไปแล้ว ข้อมูลที่แก้ไขยังไม่ได้บันทึก กรุณาตรวจสอบแล้วทำรายการอีกครั้ง";

  // Gestures of the browser, also used by the test client.
  void selectRow(int row);
  void sortBy(const std::string& fieldName, bool descending, bool addToOrder);
  void clearFilters();
  void startEdit();
  // Applies the row editor's values ({field: text or {"key": k}}) and posts.
  // A value refused earlier and not typed again refuses the post.
  void applyRowEditor(const Json& values);
  // Applies one value of the row editor as it is typed, into the same edit
  // buffer the page's boxes write: neither wipes the other's edit. A value
  // the field cannot take is refused and kept as typed for the editor.
  void applyRowEditorField(const std::string& fieldName, const Json& value);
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
  // applyValue that keeps the typed text of a value the field refused.
  void applyKeepingRefused(data::Dataset& ds, GridColumn& column, const Json& value);
  // Puts a browsing list into edit state for the row editor; false when the
  // list neither edits nor inserts afterwards.
  bool startRowEditor(data::Dataset& ds);
  void applyTypedLookup(data::Dataset& ds, GridColumn& column, const std::string& text);
  static std::vector<data::Value> rowValues(const data::Dataset& ds);

  // A double click or a row editor's post while browsing would start
  // editing although the source does not edit by itself.
  bool refusesEditFromBrowsing(const std::string& event) const;
  // An event that acts on a row carries the bookmark ("mark") of the row the
  // browser showed for it; false when that row has gone or another is there.
  bool meantRowStands(const std::string& event, const Json& args) const;
  // Columns over a yes/no field, edited with a check box; republished when
  // the fields' types become known or change.
  std::vector<bool> checkColumns() const;
  void applyCheck(data::Dataset& ds, GridColumn& column, const Json& value);

  DataLink link_;
  bool editsOnlyWhenEditing_ = false;
  std::deque<GridColumn> columns_;
  bool columnsChanged_ = true;
  std::vector<bool> publishedChecks_;
  // The browser acted on a row it no longer shows: send every row again.
  bool resendRows_ = false;
  // The summary handler failed during the last build of the rows.
  bool summaryFailed_ = false;
  Json sent_ = {{"rows", Json::array()}};
  Json pending_ = Json::object();
  std::optional<std::vector<data::Value>> insertSnapshot_;
  // Texts typed into the row editor that their fields refused (an amount
  // that cannot be read), by field: shown back as typed until replaced or
  // the edit ends, so a redraw never loses them.
  std::map<std::string, std::string> refused_;
  bool resendEditValues_ = false;
};

}  // namespace web
