// Session start with the stored connection, and the session state that
// sign-in fills.
#include <fstream>

#include "signin_fixture.h"

namespace signin_test {
namespace {

using web::testing::TestClient;

class SessionStart : public SignInFixture {
 protected:
  // A session nobody has signed in to yet: the login form shows, no box,
  // nothing of the database open.
  void expectLoginFormOnAClosedConnection(TestClient& client, TUniMainModule& m) const {
    EXPECT_FALSE(client.ended());
    EXPECT_EQ(client.formName(), "UniLoginForm1");
    EXPECT_TRUE(client.boxes().empty());
    EXPECT_FALSE(m.UniConnection1.connected());
    EXPECT_FALSE(m.UniQuery14.active());
  }
};

TEST_F(SessionStart, OpensNothingUntilSignInThenTheWorkspaceOpensTheGroupsEmployees) {
  TestClient client(app());
  TUniMainModule& m = module(client);
  expectLoginFormOnAClosedConnection(client, m);
  EXPECT_EQ(client.title(), "E-service Quendar");
  EXPECT_EQ(m.UniConnection1.database(), databaseFile().string()) << "pointed, not opened";
  for (data::Query* closed : {&m.UniQuery11, &m.UniQuery12, &m.UniQuery13}) {
    EXPECT_FALSE(closed->active());
  }
  EXPECT_EQ(m.UniDataSource11.dataset(), &m.UniQuery11);
  EXPECT_EQ(m.UniDataSource14.dataset(), nullptr);
  for (const std::string* field : {&m.UserName, &m.UserCode, &m.UserPassword, &m.GroupData}) {
    EXPECT_EQ(*field, "");
  }
  // Using the login form without signing in opens nothing either.
  client.find("UniEdit1").type("payroll1");
  client.pressKey(web::keys::kF2);
  EXPECT_FALSE(m.UniConnection1.connected());

  signIn(client, "payroll1", "1234");
  EXPECT_TRUE(client.boxes().empty()) << client.boxTexts().front();
  EXPECT_EQ(client.formName(), "MainForm");
  EXPECT_TRUE(m.UniConnection1.connected());
  EXPECT_TRUE(m.UniQuery14.active());
  EXPECT_GT(m.UniQuery14.recordCount(), 0);
  for (m.UniQuery14.first(); !m.UniQuery14.eof(); m.UniQuery14.next()) {
    EXPECT_EQ(m.UniQuery14.fieldByName("groupdata").asText(), "01");
  }
}

TEST_F(SessionStart, AStoredConnectionThatFailsStillShowsTheLoginForm) {
  writeServerSettings(
      R"({"connection": {"provider": "SQLite", "database": "missing/folder/none.db"}})");
  TestClient client(app());
  TUniMainModule& m = module(client);
  expectLoginFormOnAClosedConnection(client, m);

  // The first attempt applies the settings file anyway.
  signIn(client, "payroll1", "1234");
  EXPECT_TRUE(client.boxes().empty()) << client.boxTexts().front();
  EXPECT_EQ(client.formName(), "MainForm");
  EXPECT_EQ(m.UniConnection1.database(), databaseFile().string());
}

TEST_F(SessionStart, AStoredDatabaseThatOpensButCannotBeReadStillShowsTheLoginForm) {
  // An empty file is a valid SQLite database without any table: the
  // connection opens and only the employee list fails.
  std::ofstream(filesFolder() / "db" / "empty.db").flush();
  writeServerSettings(R"({"connection": {"provider": "SQLite", "database": "db/empty.db"}})");
  TestClient client(app());
  TUniMainModule& m = module(client);
  expectLoginFormOnAClosedConnection(client, m);

  signIn(client, "payroll1", "1234");
  EXPECT_TRUE(client.boxes().empty()) << client.boxTexts().front();
  EXPECT_EQ(client.formName(), "MainForm");
}

TEST_F(SessionStart, AFailedDatabaseLoginIsLoggedWithoutItsPassword) {
  writeServerSettings(R"({"connection": {"server": "127.0.0.1", "port": 1,
                                         "password": "Stored#Db-9"}})");
  // Without a settings file the sign-in uses the stored connection, which is
  // tried only then.
  writeSettings(std::nullopt);
  TestClient client(app());
  expectLoginFormOnAClosedConnection(client, module(client));
  signIn(client, "payroll1", "1234");
  EXPECT_EQ(client.formName(), "UniLoginForm1");
  ASSERT_FALSE(client.boxes().empty());
  EXPECT_EQ(client.boxes().back().type, "error");
  EXPECT_FALSE(module(client).UniConnection1.connected());
  EXPECT_FALSE(logLines("Error in session").empty());
  EXPECT_TRUE(logLines("Stored#Db-9").empty());
  for (const auto& box : client.boxTexts()) EXPECT_EQ(box.find("Stored#Db-9"), std::string::npos);
}

TEST_F(SessionStart, SessionsOfDifferentGroupsKeepTheirOwnGroupAndPersons) {
  TestClient first(app());
  TestClient second(app());
  signIn(first, "payroll1", "1234");
  signIn(second, "payroll2", "5678");
  struct Expect {
    TestClient* client;
    const char* group;
  };
  for (const Expect& e : {Expect{&first, "01"}, Expect{&second, "02"}}) {
    TUniMainModule& m = module(*e.client);
    EXPECT_EQ(m.GroupData, e.group);
    // As the workspace reopens the list with the user's group.
    m.UniQuery14.close();
    m.UniQuery14.params().setValue("groupdata", m.GroupData);
    m.UniQuery14.open();
    EXPECT_GT(m.UniQuery14.recordCount(), 0);
    for (m.UniQuery14.first(); !m.UniQuery14.eof(); m.UniQuery14.next()) {
      EXPECT_EQ(m.UniQuery14.fieldByName("groupdata").asText(), e.group);
    }
  }
  EXPECT_EQ(module(first).GroupData, "01") << "the other sign-in changed nothing here";
}

}  // namespace
}  // namespace signin_test
