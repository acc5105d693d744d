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
#include "test_context.h"

namespace testing_data {

// A fresh, empty database of the provider under test, with a temporary
// folder of its own; both are removed after the test. Queries made by a test
// must be destroyed before the fixture.
class DatabaseTest : public ::testing::TestWithParam<const TestContext*> {
 protected:
  void SetUp() override {
    if (const std::string reason = context().unavailableReason(); !reason.empty())
      GTEST_SKIP() << reason;
    static std::atomic<int> counter{0};
    folder_ = std::filesystem::temp_directory_path() /
              ("quendar data test " +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "-" +
               std::to_string(counter++));
    std::filesystem::create_directories(folder_);
    database_ = context().createDatabase(folder_);
    context().pointAt(connection, database_);
    connection.connect();
  }
  void TearDown() override {
    connection.disconnect();
    if (!database_.empty()) context().dropDatabase(database_);
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }

  // The provider under test, with its dialect and messages.
  const TestContext& context() const { return *GetParam(); }
  std::filesystem::path folder() const { return folder_; }
  // Points another connection at the test's database.
  void pointAt(data::Connection& other) const { context().pointAt(other, database_); }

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
  std::string database_;
};

// Runs a suite derived from DatabaseTest once for every provider.
inline auto everyProvider() {
  return ::testing::ValuesIn(allProviders());
}

}  // namespace testing_data
