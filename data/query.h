#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/connection.h"
#include "data/dataset.h"
#include "data/master_link.h"
#include "data/parameters.h"
#include "data/write_generator.h"

namespace data {

// A dataset over a SQL statement on a connection: named ":name" parameters,
// an optional master link, and writes generated from its UpdateSpec.
class Query : public Dataset {
 public:
  explicit Query(Connection& connection);
  ~Query() override;

  Connection& connection() const { return *connection_; }

  // The statement as lines; setting it closes the query and rescans the
  // parameters (values of names kept stay set).
  const std::vector<std::string>& sql() const { return sql_; }
  void setSql(std::vector<std::string> lines);
  // The statement as sent, with the master link's condition when linked.
  std::string effectiveSql() const;

  Parameters& params() { return params_; }
  const Parameters& params() const { return params_; }
  Parameter& paramByName(std::string_view name) { return params_.byName(name); }

  // Links this query as the detail of a master; takes effect at once.
  void setMasterLink(MasterLink link);
  const std::optional<MasterLink>& masterLink() const { return masterLink_; }
  // True while the master inserts a row or holds an unposted change of a
  // linked field: the rows on show then belong to another key than the
  // master's edit buffer names.
  bool masterKeyPending() const;
  // The master's values the rows on show were fetched for (empty before the
  // first fetch or without a link).
  const std::vector<Value>& fetchedMasterKey() const { return lastMasterValues_; }

  void setUpdateSpec(UpdateSpec spec) { updateSpec_ = std::move(spec); }
  const UpdateSpec& updateSpec() const { return updateSpec_; }

  // Runs a statement without a result; returns the number of rows touched.
  int64_t execSql();

  bool canModify() const override;

 protected:
  Fetched fetchRows() override;
  void writeInsert(std::vector<Value>& values) override;
  void writeUpdate(const std::vector<Value>& original, std::vector<Value>& values) override;
  void writeDelete(const std::vector<Value>& values) override;
  std::vector<int> keyFieldIndexes() const override;
  void fillNewRow() override;
  void afterFieldsKnown() override;

 private:
  void masterChanged();
  void rescanParameters();
  std::vector<Value> masterKey() const;
  std::vector<Value> bindValues(const std::vector<std::string>& order) const;
  std::vector<NamedValue> keyValues(const std::vector<Value>& values) const;
  // The written columns other than the key, as a row held them when read.
  std::vector<NamedValue> asReadValues(const std::vector<Value>& values) const;
  // Runs one step of a statement; a data error it raises records this
  // query's name and the statement on its way up.
  template <class Step>
  auto running(const std::string& sql, Step&& step);

  Connection* connection_;
  std::weak_ptr<void> connectionLifetime_;
  uint64_t closeListener_ = 0;
  std::vector<std::string> sql_;
  Parameters params_;
  std::optional<MasterLink> masterLink_;
  std::function<void()> unsubscribeMaster_;
  std::vector<Value> lastMasterValues_;
  UpdateSpec updateSpec_;
};

}  // namespace data
