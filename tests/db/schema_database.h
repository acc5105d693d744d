#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/connection.h"
#include "data/query.h"
#include "db/demo_database.h"
#include "tests/db/temp_folder.h"

namespace db_test {

// A fresh SQLite database file with the schema, optionally with the demo data,
// open on a data-layer connection.
class SchemaDatabase {
 public:
  explicit SchemaDatabase(bool withDemoData) {
    connection.setProviderName(data::Connection::kSqlite);
    connection.setDatabase((folder / "test.db").string());
    connection.connect();
    db::createSqliteSchema(connection);
    if (withDemoData) db::loadDemoData(connection);
  }

  // Runs a statement with '?' placeholders; returns the rows it touched.
  int64_t execute(const std::string& sql, const std::vector<data::Value>& params = {}) {
    return connection.session().execute(sql, params);
  }
  data::ResultSet select(const std::string& sql, const std::vector<data::Value>& params = {}) {
    return connection.session().query(sql, params);
  }

  // An open query of statement lines with named parameters set as text.
  std::unique_ptr<data::Query> open(
      std::vector<std::string> lines,
      const std::vector<std::pair<std::string, data::Value>>& params = {}) {
    auto query = std::make_unique<data::Query>(connection);
    query->setSql(std::move(lines));
    for (const auto& [name, value] : params) query->paramByName(name).value = value;
    query->open();
    return query;
  }

  TempFolder folder;
  data::Connection connection;
};

// The values of one field over every row of an open dataset, as text.
inline std::vector<std::string> columnText(data::Dataset& dataset, const std::string& field) {
  std::vector<std::string> values;
  for (dataset.first(); !dataset.eof(); dataset.next()) {
    values.push_back(dataset.value(field).asText());
  }
  return values;
}

}  // namespace db_test
