#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/connection.h"
#include "data/query.h"

namespace testing_data {

// A fresh SQLite database file in its own temporary folder, removed after
// the test. Queries made by a test must be destroyed before the fixture.
class SqliteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    folder_ = std::filesystem::temp_directory_path() /
              ("quendar data test " +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
               std::to_string(counter++));
    std::filesystem::create_directories(folder_);
    connection.setProviderName(data::Connection::kSqlite);
    connection.setDatabase((folder_ / "test.db").string());
    connection.connect();
  }
  void TearDown() override {
    connection.disconnect();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  std::filesystem::path folder() const { return folder_; }

  std::unique_ptr<data::Query> query(std::vector<std::string> lines) {
    auto q = std::make_unique<data::Query>(connection);
    q->setSql(std::move(lines));
    return q;
  }

  // Values of one field over the visible rows, as text.
  static std::vector<std::string> column(data::Dataset& ds, std::string_view field) {
    std::vector<std::string> out;
    const int index = ds.fieldIndex(field);
    for (int row = 0; row < ds.recordCount(); ++row) out.push_back(ds.valueAt(row, index).asText());
    return out;
  }

  // Runs a statement straight on the connection and returns the first value.
  data::Value scalar(const std::string& sql) {
    auto result = connection.session().query(sql, {});
    return result.rows.empty() ? data::Value() : result.rows[0][0];
  }

  data::Connection connection;

 private:
  std::filesystem::path folder_;
};

}  // namespace testing_data
