#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/data_source.h"
#include "web/component.h"
#include "web/data_link.h"
#include "web/lookup.h"

namespace web {

// A drop-down look-up box: lists the entries of a look-up relation, lets the
// user type freely (typed text narrows the list by any part of an entry,
// letters without regard to case) and stores the chosen entry's key in the
// edited row, or, as a grid column's editor, hands the key to the grid.
//
// Editing a look-up field of the dataset, the box takes the list, its key and
// the field that stores the key from the dataset's declaration of that field
// (addLookupField); editing a plain key field, it is told the list, its key
// field and what to show (setListSource, setKeyField, setListField).
class DBLookupComboBox : public Component {
 public:
  explicit DBLookupComboBox(std::string name);

  void setDataSource(data::DataSource* source) { link_.bind(source); }
  // The edited field: a look-up field of the dataset, or a plain key field.
  void setDataField(std::string field) { dataField_ = std::move(field); }
  const std::string& dataField() const { return dataField_; }
  // For a plain key field: the list whose entries are offered.
  void setListSource(data::DataSource* source) { listSource_ = source; }
  // For a plain key field: the list's field whose value is stored.
  void setKeyField(std::string field) { keyField_ = std::move(field); }
  // The fields each entry shows, separated by ';' ("a;b" reads "a - b");
  // unset, a look-up field's result field is shown.
  void setListField(std::string fields) { listFields_ = splitFieldList(fields); }
  void setClearButton(bool on) { setProp("clearButton", on); }
  // On (the default): typed text matches any part of an entry; off: only
  // its start. Letters match without regard to case either way.
  void setAnyMatch(bool on) { setProp("anyMatch", on); }

  // The relation the box edits now; nullopt when it names no list.
  std::optional<LookupRelation> relation() const;

  // Chooses the entry with the key (null key: clears) as the user would; the
  // key is stored only when the rule of data controls (mayEdit) allows it.
  void choose(const data::Value& key);
  void handleEvent(const std::string& event, const Json& args) override;

  // Called by the grid that hosts the box as a column's editor: the box
  // edits that field of the grid's rows and leaves storing to the grid.
  void hostInGrid(data::DataSource* source, const std::string& field);

 protected:
  void sync() override;

 private:
  // The data source and field the box edits, its own or its grid's.
  data::DataSource* editedSource() const { return gridSource_ ? gridSource_ : link_.source(); }
  const std::string& editedField() const { return dataField_.empty() ? gridField_ : dataField_; }

  DataLink link_;
  // Watches the relation's list for new rows.
  DataLink list_;
  data::DataSource* listSource_ = nullptr;
  data::DataSource* gridSource_ = nullptr;
  std::string gridField_;
  std::string dataField_;
  std::string keyField_;
  std::vector<std::string> listFields_;
  // The shown fields of the entries last sent.
  std::vector<std::string> sentShown_;
};

}  // namespace web
