#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/connection.h"
#include "session/main_module.h"
#include "signin/login_form.h"
#include "web/testing/test_client.h"

namespace signin_test {

// The password the settings file falls back on in these tests' server
// settings; distinctive, so a leak is easy to spot.
inline constexpr const char* kServerFallbackPassword = "Fallback#Pw-71";

// The demo installation's settings file, naming the SQLite demo database.
inline constexpr const char* kDemoSettings =
    "[SECURITY]\r\nPROVIDER=SQLite\r\nDB_SERVER=dbhost\r\nDB_NAME=db/QuendarDB.db\r\n"
    "USERNAME=payroll\r\nPASSWORD=Stored#Secret-42\r\nDB_PORT=1433\r\n";

// A start folder with files/db/QuendarDB.db (fresh demo data),
// files/etc/zarer.ini and files/etc/server.json; the application starts on
// first use of app().
class SignInFixture : public ::testing::Test {
 protected:
  SignInFixture();
  ~SignInFixture() override;

  std::filesystem::path filesFolder() const { return start_ / "files"; }
  std::filesystem::path settingsFile() const { return filesFolder() / "etc" / "zarer.ini"; }
  std::filesystem::path databaseFile() const { return filesFolder() / "db" / "QuendarDB.db"; }

  // Replaces (or, with nullopt, removes) the settings file.
  void writeSettings(const std::optional<std::string>& text);
  std::string settingsText() const;
  // Replaces the server settings file; call before app().
  void writeServerSettings(const std::string& json);

  web::testing::TestApp& app();
  // Lines of the server log that contain the text.
  std::vector<std::string> logLines(const std::string& containing) const;
  // Runs a statement on the demo database (not through any session).
  void execute(const std::string& sql);
  // The value of a column of musr for an account, "NULL" for null.
  std::string accountColumn(const std::string& usrcode, const std::string& column);

  static TUniMainModule& module(web::testing::TestClient& client) {
    return client.module<TUniMainModule>();
  }
  static TUniLoginForm1& loginForm(web::testing::TestClient& client);
  // Types the login name and password and presses "ตกลง".
  static void signIn(web::testing::TestClient& client, const std::string& login,
                     const std::string& password);

 private:
  std::filesystem::path start_;
  std::unique_ptr<web::testing::TestApp> app_;
  data::Connection database_;
};

}  // namespace signin_test
