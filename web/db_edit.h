#pragma once

#include <string>

#include "data/data_source.h"
#include "web/component.h"
#include "web/data_link.h"

namespace web {

// An edit box bound to a field of its data source's current row. Typed text
// is stored only while the dataset edits or inserts (or the data source
// starts editing by itself); otherwise the box shows the stored value again.
class DBEdit : public Component {
 public:
  explicit DBEdit(std::string name);

  void setDataSource(data::DataSource* source) { link_.bind(source); }
  // Empty: bound to no column; the box keeps what is typed and stores nothing.
  void setDataField(std::string field) { dataField_ = std::move(field); }
  void setPasswordChar(const std::string& ch) { setProp("passwordChar", ch); }
  void setReadOnly(bool on) { readOnly_ = on; }
  std::string text() const { return propText("text"); }

  void type(const std::string& text);
  void handleEvent(const std::string& event, const Json& args) override;

 protected:
  void sync() override;

 private:
  bool canStore() const;
  DataLink link_;
  std::string dataField_;
  bool readOnly_ = false;
};

}  // namespace web
