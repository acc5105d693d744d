/*
 * Test helpers for the workspace tests. The constructor copies the slip template, its fonts set-up
 * and the emblem into the files folder. The grid helpers read row texts from the grid's "rows"
 * extra, so they see only what the browser was sent. scalar opens its own SQLite connection on the
 * database file and reads the first field of the first row.
 */
#include "workspace_fixture.h"

#include <algorithm>
#include <filesystem>

#include "data/connection.h"
#include "data/query.h"
#include "slip_fixture.h"

namespace workspace_test {

WorkspaceFixture::WorkspaceFixture() {
  const auto source = report::testing::sourceDir() / "files";
  std::filesystem::create_directories(filesFolder() / "report");
  for (const char* file : {"report/salary.fr3", "report/fonts.conf", "emblem.png"}) {
    // copy_file with default options throws when the target file already exists.
    std::filesystem::copy_file(source / file, filesFolder() / file);
  }
}

void WorkspaceFixture::signInAs(web::testing::TestClient& client, const std::string& login,
                                const std::string& password) {
  signIn(client, login, password);
  ASSERT_EQ(client.formName(), "MainForm") << ::testing::PrintToString(client.boxTexts());
}

TMainForm& WorkspaceFixture::form(web::testing::TestClient& client) {
  // The form in front is the last one in the session's list; the reference dynamic_cast throws
  // std::bad_cast when that form is not a TMainForm.
  return dynamic_cast<TMainForm&>(*client.session().forms().back());
}

std::vector<std::string> WorkspaceFixture::column(web::testing::TestClient& client,
                                                  const std::string& grid, int index) {
  std::vector<std::string> texts;
  for (const auto& row : client.find(grid).extra()["rows"]) {
    texts.push_back(row.at(index).get<std::string>());
  }
  return texts;
}

void WorkspaceFixture::selectByCode(web::testing::TestClient& client, const std::string& grid,
                                    const std::string& code) {
  // The row index is the code's position in the first column: with codes {"01","02","03"} and code
  // "02", row 1 goes out in the "select" event.
  const auto rows = column(client, grid, 0);
  const auto at = std::find(rows.begin(), rows.end(), code);
  ASSERT_NE(at, rows.end()) << grid << ": " << code;
  client.find(grid).raise("select", {{"row", static_cast<int>(at - rows.begin())}});
}

int WorkspaceFixture::currentRow(web::testing::TestClient& client, const std::string& grid) {
  // value() returns -1 when the grid sent no "current" key.
  return client.find(grid).extra().value("current", -1);
}

std::string WorkspaceFixture::scalar(const std::string& sql) {
  data::Connection connection;
  connection.setProviderName(data::Connection::kSqlite);
  connection.setDatabase(databaseFile().string());
  data::Query query(connection);
  query.setSql({sql});
  query.open();
  const data::Value value = query.field(0).value();
  return value.isNull() ? "NULL" : value.asText();
}

}  // namespace workspace_test
