#pragma once

#include <string>

#include "data/data_source.h"
#include "web/component.h"
#include "web/data_link.h"

namespace web {

// A drop-down look-up box: lists the rows of a list source, shows the list
// fields ("a;b" reads "a - b"), lets the user type freely with any-match,
// case-insensitive narrowing, and stores the chosen row's key field in the
// bound field (or, as a grid column's editor, hands the key to the grid).
class DBLookupComboBox : public Component {
 public:
  explicit DBLookupComboBox(std::string name);

  void setDataSource(data::DataSource* source) { link_.bind(source); }
  void setDataField(std::string field) { dataField_ = std::move(field); }
  const std::string& dataField() const { return dataField_; }
  void setListSource(data::DataSource* source) { list_.bind(source); }
  void setKeyField(std::string field) { keyField_ = std::move(field); }
  // Field names separated by ';'.
  void setListField(std::string fields);
  void setClearButton(bool on) { setProp("clearButton", on); }
  void setAnyMatch(bool on) { setProp("anyMatch", on); }

  // Chooses the entry with the key (null key: clears) as the user would.
  void choose(const data::Value& key);
  void handleEvent(const std::string& event, const Json& args) override;

 protected:
  void sync() override;

 private:
  DataLink link_;
  DataLink list_;
  std::string dataField_;
  std::string keyField_;
  std::vector<std::string> listFields_;
};

}  // namespace web
