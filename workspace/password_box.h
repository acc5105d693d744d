#pragma once

#include <string>

#include "data/data_source.h"
#include "web/data_link.h"
#include "web/edit.h"

// A masked box for a stored password that never sends the password to the
// browser: it shows a fixed placeholder when the current row holds one and
// nothing when it does not. While the row is edited or inserted, what the
// user types replaces the stored password (an emptied box clears it);
// untouched, the placeholder leaves the stored value as it was. Outside edit
// and insert the box is read-only.
class StoredPasswordBox : public web::Edit {
 public:
  static constexpr const char* kPlaceholder = "********";

  explicit StoredPasswordBox(std::string name);

  void setDataSource(data::DataSource* source) { link_.bind(source); }
  void setDataField(std::string field) { dataField_ = std::move(field); }

 protected:
  void sync() override;

 private:
  bool editing() const;
  void typed();

  web::DataLink link_;
  std::string dataField_;
};
