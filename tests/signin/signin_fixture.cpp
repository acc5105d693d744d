/*
 * Gives each test its own start folder under the temp directory, with a fresh demo database and
 * both settings files, and starts the application there only when app() is first called. The
 * fixture also opens the same database file through its own connection, used by execute() for
 * setup and by accountColumn() for checks, without going through any session. Server settings must
 * be written before app(). The destructor closes the fixture's connection and drops the
 * application before deleting the folder.
 */
#include "signin_fixture.h"

#include <fstream>
#include <sstream>

#include "data/query.h"
#include "db/demo_database.h"
#include "host/register_classes.h"
#include "web/internal/secure_random.h"

namespace signin_test {

SignInFixture::SignInFixture()
    : start_(std::filesystem::temp_directory_path() / ("quendar-signin-" + web::randomHex(6))) {
  std::filesystem::create_directories(filesFolder() / "etc");
  db::createDemoDatabase(databaseFile());
  writeSettings(kDemoSettings);
  // The server settings name the same database and carry kServerFallbackPassword.
  writeServerSettings(std::string(R"({"connection": {"provider": "SQLite", "database": )") +
                      R"("db/QuendarDB.db"}, "databasePassword": ")" + kServerFallbackPassword +
                      "\"}");
  database_.setProviderName(data::Connection::kSqlite);
  database_.setDatabase(databaseFile().string());
}

SignInFixture::~SignInFixture() {
  // The database file's users are closed before removal; the error_code overload keeps teardown
  // from throwing.
  database_.disconnect();
  app_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(start_, ignored);
}

void SignInFixture::writeSettings(const std::optional<std::string>& text) {
  if (!text) {
    // Removing a missing file is not an error here.
    std::filesystem::remove(settingsFile());
    return;
  }
  // Binary mode writes the text's \r\n line ends unchanged.
  std::ofstream(settingsFile(), std::ios::binary) << *text;
}

std::string SignInFixture::settingsText() const {
  std::ifstream in(settingsFile(), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void SignInFixture::writeServerSettings(const std::string& json) {
  std::ofstream(filesFolder() / "etc" / "server.json") << json;
}

web::testing::TestApp& SignInFixture::app() {
  // Created on first call, so settings written beforehand are what the application starts with.
  if (!app_) app_ = std::make_unique<web::testing::TestApp>(applicationClasses(), start_);
  return *app_;
}

std::vector<std::string> SignInFixture::logLines(const std::string& containing) const {
  std::vector<std::string> lines;
  // Before app() there is no server and so no log.
  if (!app_) return lines;
  std::ifstream in(app_->server().log().file());
  for (std::string line; std::getline(in, line);) {
    if (line.find(containing) != std::string::npos) lines.push_back(line);
  }
  return lines;
}

void SignInFixture::execute(const std::string& sql) {
  database_.executeScript(sql);
}

std::string SignInFixture::accountColumn(const std::string& usrcode, const std::string& column) {
  data::Query query(database_);
  // The column name is joined into the statement; the code is bound as a parameter.
  query.setSql({"select " + column + " as v from musr where USRCODE = :code"});
  query.params().setValue("code", usrcode);
  query.open();
  const data::Value value = query.fieldByName("v").value();
  return value.isNull() ? "NULL" : value.asText();
}

TUniLoginForm1& SignInFixture::loginForm(web::testing::TestClient& client) {
  // The session's first form is taken as the login form; dynamic_cast to a reference throws
  // std::bad_cast otherwise.
  return dynamic_cast<TUniLoginForm1&>(*client.session().forms().front());
}

void SignInFixture::signIn(web::testing::TestClient& client, const std::string& login,
                           const std::string& password) {
  client.find("UniEdit1").type(login);
  client.find("UniEdit2").type(password);
  client.find("UniButton1").click();
}

}  // namespace signin_test
