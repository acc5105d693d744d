// The connection settings file applied at sign-in and test, and the hidden
// settings page: reveal, filling, saving and who may use it.
#include "signin_fixture.h"

namespace signin_test {
namespace {

using web::testing::TestClient;

constexpr const char* kCheckFailed = "ตรวจสอบข้อมูลเชื่อมต่อไม่สำเร็จ";
constexpr const char* kSaved = "บันทึกการตั้งค่าฐานข้อมูลสำเร็จ";
// Taking the form's own constant keeps these tests on whatever key the form reveals with.
constexpr int kF9 = TUniLoginForm1::kRevealKey;

class SettingsFile : public SignInFixture {
 protected:
  // Reveals the page and presses the test button; returns the session's
  // connection as the settings file left it.
  data::Connection& testConnection(TestClient& client) {
    // The test button lives on the hidden page, so the page must be revealed before the click. The
    // returned reference stays bound to this session's module.
    client.pressKey(kF9);
    client.find("UniButton3").click();
    return module(client).UniConnection1;
  }
};

TEST_F(SettingsFile, AbsentKeysTakeTheirDefaultsAndPresentOnesTheirValue) {
  struct Case {
    const char* body;
    const char* server;
    const char* database;
    const char* user;
    const char* password;
    int port;
  };
  // An empty body gives every default. An empty value stays empty, except for DB_PORT: empty,
  // non-numeric and hex text all fall back to 1433. Lower-case key names are read too.
  const Case cases[] = {
      {"", "localhost", "QuendarDB", "sa", kServerFallbackPassword, 1433},
      {"DB_SERVER=\nDB_NAME=\nUSERNAME=\nPASSWORD=\n", "", "", "", "", 1433},
      {"db_server=127.0.0.1\ndb_port=1500\n", "127.0.0.1", "QuendarDB", "sa",
       kServerFallbackPassword, 1500},
      {"DB_PORT=\n", "localhost", "QuendarDB", "sa", kServerFallbackPassword, 1433},
      {"DB_PORT=abc\n", "localhost", "QuendarDB", "sa", kServerFallbackPassword, 1433},
      {"DB_PORT=0x599\n", "localhost", "QuendarDB", "sa", kServerFallbackPassword, 1433},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    writeSettings(std::string("[SECURITY]\n") + c.body);
    TestClient client(app());
    data::Connection& connection = testConnection(client);
    // No case writes PROVIDER, so every case runs on the SQL Server provider. None of these
    // servers is reachable, so each case ends in the warning box.
    EXPECT_EQ(connection.providerName(), "SQL Server");
    EXPECT_EQ(connection.server(), c.server);
    EXPECT_EQ(connection.database(), c.database);
    EXPECT_EQ(connection.userName(), c.user);
    EXPECT_EQ(connection.password(), c.password);
    EXPECT_EQ(connection.port(), c.port);
    EXPECT_FALSE(connection.connected());
    EXPECT_EQ(client.boxTexts().back(), kCheckFailed);
    EXPECT_EQ(client.boxes().back().type, "warning");
  }
  // The fallback password is applied to the connection but must never be written to the log.
  EXPECT_TRUE(logLines(kServerFallbackPassword).empty());
}

TEST_F(SettingsFile, TheTestButtonConnectsWithTheSavedFileNotTheTypedFields) {
  TestClient client(app());
  client.pressKey(kF9);
  // This text is typed but not saved. The test reads the saved file, which points at the fixture's
  // database, so the connection succeeds.
  client.find("UniEdit4").type("typed/but/unsaved.db");
  client.find("UniButton3").click();
  EXPECT_EQ(client.boxTexts(), std::vector<std::string>{"เชื่อมต่อข้อมูลสำเร็จ"});
  EXPECT_EQ(client.boxes().front().type, "information");
  EXPECT_TRUE(module(client).UniConnection1.connected());
  EXPECT_EQ(module(client).UniConnection1.database(), databaseFile().string());
}

TEST_F(SettingsFile, TheRevealKeyWorksWithAnyModifiersAndNoOtherKeyDoes) {
  // The modifier sets are: none, each of the three alone, and all three together.
  const web::ShiftState modifiers[] = {
      {}, {true, false, false}, {false, true, false}, {false, false, true}, {true, true, true}};
  for (const web::ShiftState& shift : modifiers) {
    TestClient client(app());
    client.pressKey(kF9, shift);
    EXPECT_EQ(client.activePage("UniPageControl1"), "UniTabSheet3");
    EXPECT_EQ(client.find("UniTabSheet3").prop("tabVisible"), true);
    EXPECT_EQ(client.find("UniEdit3").text(), "dbhost");
    EXPECT_EQ(client.find("UniEdit4").text(), "db/QuendarDB.db");
    EXPECT_EQ(client.find("UniEdit5").text(), "payroll");
    // The password field shows the placeholder, never the stored password.
    EXPECT_EQ(client.find("UniEdit6").text(), TUniLoginForm1::kPasswordPlaceholder);
    EXPECT_EQ(client.find("UniEdit7").text(), "1433");
    EXPECT_FALSE(module(client).UniConnection1.connected()) << "revealing disconnects";
  }
  // 119 and 121 are the key codes of F8 and F10, either side of the reveal key.
  for (int other : {web::keys::kF1, web::keys::kF2, 119 /* F8 */, 121 /* F10 */, int{'X'}}) {
    TestClient client(app());
    // As after a failed sign-in: the connection is open, and stays so.
    module(client).UniConnection1.connect();
    client.pressKey(other, {true, true, true});
    EXPECT_EQ(client.activePage("UniPageControl1"), "UniTabSheet1") << other;
    EXPECT_EQ(client.find("UniTabSheet3").prop("tabVisible"), false) << other;
    EXPECT_TRUE(module(client).UniConnection1.connected()) << other;
  }
}

TEST_F(SettingsFile, RevealAndSaveLeaveTheConnectionClosedUntilTheNextAttempt) {
  TestClient client(app());
  client.pressKey(kF9);
  ASSERT_FALSE(module(client).UniConnection1.connected());
  client.find("UniButton4").click();
  // The saved box is dismissed, and the sign-in tab is brought back before signing in.
  client.dismissAll();
  EXPECT_FALSE(module(client).UniConnection1.connected()) << "saving does not reconnect";
  client.find("UniTabSheet1").activate();
  signIn(client, "payroll1", "1234");
  EXPECT_EQ(client.formName(), "MainForm");
  EXPECT_TRUE(module(client).UniConnection1.connected());
}

// Saving first shows the old server as a warning, then shows success. The file is written with
// CRLF lines in a fixed key order and keeps PROVIDER from the stored file.
TEST_F(SettingsFile, SavingShowsTheOldServerThenSuccessAndWritesEveryField) {
  TestClient client(app());
  client.pressKey(kF9);
  client.find("UniEdit3").type("newhost");
  client.find("UniEdit4").type("db/QuendarDB.db");
  client.find("UniEdit5").type("");
  client.find("UniEdit7").type("0x599");
  client.find("UniButton4").click();
  ASSERT_EQ(client.boxTexts(), (std::vector<std::string>{"dbhost", kSaved}));
  EXPECT_EQ(client.boxes()[0].type, "warning");
  EXPECT_EQ(client.boxes()[1].type, "information");
  // DB_PORT is written as the typed text 0x599, even though reading that text back gives the 1433
  // default.
  EXPECT_EQ(settingsText(),
            "[SECURITY]\r\nPROVIDER=SQLite\r\nDB_SERVER=newhost\r\nDB_NAME=db/QuendarDB.db\r\n"
            "USERNAME=\r\nPASSWORD=Stored#Secret-42\r\nDB_PORT=0x599\r\n")
      << "an untouched placeholder keeps the stored password; PROVIDER stays";
}

TEST_F(SettingsFile, ATypedPasswordReplacesTheStoredOneEvenWhenEmpty) {
  // The settings file is reset on each pass. Any typed value, even an empty one or the placeholder
  // typed again, counts as an edit and is written verbatim.
  for (const char* typed : {"n3w", "", TUniLoginForm1::kPasswordPlaceholder}) {
    writeSettings(kDemoSettings);
    TestClient client(app());
    client.pressKey(kF9);
    client.find("UniEdit6").type(typed);
    client.find("UniButton4").click();
    EXPECT_NE(settingsText().find(std::string("\r\nPASSWORD=") + typed + "\r\n"), std::string::npos)
        << typed;
  }
}

TEST_F(SettingsFile, AnAbsentPasswordStaysAbsentWhenThePlaceholderIsUntouched) {
  // The stored file has no PASSWORD key at all.
  writeSettings("[SECURITY]\nPROVIDER=SQLite\nDB_NAME=db/QuendarDB.db\n");
  TestClient client(app());
  client.pressKey(kF9);
  client.find("UniButton4").click();
  EXPECT_EQ(settingsText().find("PASSWORD"), std::string::npos);
}

TEST_F(SettingsFile, SavingWithTheFileMissingChangesNothingAndShowsNothing) {
  TestClient client(app());
  client.pressKey(kF9);
  // The file is removed only after the page was revealed and filled, so the save finds it missing.
  writeSettings(std::nullopt);
  client.find("UniEdit3").type("elsewhere");
  client.find("UniButton4").click();
  EXPECT_TRUE(client.boxes().empty());
  EXPECT_FALSE(std::filesystem::exists(settingsFile()));
  for (const auto& entry : std::filesystem::directory_iterator(settingsFile().parent_path())) {
    // Checks that no left-over file whose name begins with the settings file's name remains in the
    // folder.
    EXPECT_FALSE(entry.path().filename().string().starts_with("zarer.ini")) << entry.path();
  }
  EXPECT_EQ(logLines("No conf file ->" + settingsFile().string()).size(), 1u);
}

TEST_F(SettingsFile, AFailedWriteShowsTheErrorInsteadOfSuccessAndKeepsTheFile) {
  TestClient client(app());
  client.pressKey(kF9);
  // A line break would add keys of its own; the browser can be made to send one.
  client.send(client.find("UniEdit5").id(), "change", {{"text", "sa\nPROVIDER=Other"}});
  client.find("UniButton4").click();
  ASSERT_EQ(client.boxes().size(), 2u);
  EXPECT_EQ(client.boxes()[0].text, "dbhost");
  EXPECT_EQ(client.boxes()[1].type, "error");
  EXPECT_EQ(settingsText(), kDemoSettings);
}

TEST_F(SettingsFile, OtherAddressesCannotRevealTestOrSave) {
  // This address is not among those allowed, so the reveal does nothing and the fields stay
  // unfilled.
  TestClient client(app(), "192.168.1.50");
  // As after a failed sign-in: the connection is open, and nothing here closes it.
  module(client).UniConnection1.connect();
  client.pressKey(kF9);
  EXPECT_EQ(client.activePage("UniPageControl1"), "UniTabSheet1");
  EXPECT_EQ(client.find("UniTabSheet3").prop("tabVisible"), false);
  EXPECT_TRUE(module(client).UniConnection1.connected());
  EXPECT_EQ(client.find("UniEdit3").text(), "");

  // Events crafted for the hidden page change nothing.
  client.send(client.find("UniEdit3").id(), "change", {{"text", "attacker"}});
  // raise fires the buttons' events directly, without going through the hidden page.
  client.find("UniButton4").raise("click");
  client.find("UniButton3").raise("click");
  EXPECT_TRUE(client.boxes().empty());
  EXPECT_EQ(settingsText(), kDemoSettings);
  EXPECT_TRUE(module(client).UniConnection1.connected());

  // The handlers check the address themselves, even when the page is in
  // front by any other road than the reveal key.
  const size_t refusedBefore = logLines("Refused").size();
  // The page is forced into view through the form itself, and the three events are sent to it.
  // Across those three sends, exactly two more Refused lines appear in the log.
  TUniLoginForm1& form = loginForm(client);
  form.UniTabSheet3->setTabVisible(true);
  form.UniPageControl1->setActivePage(form.UniTabSheet3);
  client.send(form.UniEdit3->id(), "change", {{"text", "attacker"}});
  client.send(form.UniButton4->id(), "click", web::Json::object());
  client.send(form.UniButton3->id(), "click", web::Json::object());
  EXPECT_TRUE(client.boxes().empty());
  EXPECT_EQ(settingsText(), kDemoSettings);
  EXPECT_TRUE(module(client).UniConnection1.connected());
  EXPECT_EQ(logLines("Refused").size(), refusedBefore + 2);
}

TEST_F(SettingsFile, AllowedAddressesComeFromTheServerSettings) {
  // A listed address replaces the default: the listed address may reveal, and the loopback client
  // no longer may.
  writeServerSettings(R"({"connection": {"provider": "SQLite", "database": "db/QuendarDB.db"},
                          "settingsPageAddresses": ["192.168.1.50"]})");
  TestClient remote(app(), "192.168.1.50");
  remote.pressKey(kF9);
  EXPECT_EQ(remote.activePage("UniPageControl1"), "UniTabSheet3");
  TestClient local(app(), "127.0.0.1");
  local.pressKey(kF9);
  EXPECT_EQ(local.activePage("UniPageControl1"), "UniTabSheet1");
}

TEST_F(SettingsFile, AnIPv4AddressWrittenAsIPv6MappedCountsAsIPv4) {
  // The IPv4-mapped form of the loopback address is accepted like plain loopback.
  TestClient client(app(), "::ffff:127.0.0.1");
  client.pressKey(kF9);
  EXPECT_EQ(client.activePage("UniPageControl1"), "UniTabSheet3");
}

TEST_F(SettingsFile, RevealingWithTheFileMissingOnlyLogsIt) {
  writeSettings(std::nullopt);
  TestClient client(app());
  // The open connection shows that revealing with the file missing leaves the connection alone.
  module(client).UniConnection1.connect();
  client.pressKey(kF9);
  EXPECT_EQ(client.activePage("UniPageControl1"), "UniTabSheet3");
  EXPECT_EQ(client.find("UniEdit3").text(), "");
  EXPECT_EQ(client.find("UniEdit6").text(), "");
  EXPECT_TRUE(module(client).UniConnection1.connected()) << "the connection is not touched";
  EXPECT_TRUE(client.boxes().empty());
  EXPECT_EQ(logLines("No conf file ->" + settingsFile().string()).size(), 1u);
}

TEST_F(SettingsFile, TheStoredPasswordNeverReachesTheBrowser) {
  TestClient client(app());
  web::Session& session = client.session();
  const std::string formId = loginForm(client).id();
  std::string seen;
  long long seq = 1000;
  // Drives the session's handle directly and appends every JSON answer to seen. seq starts past
  // 1000 and rises by one on each request.
  auto send = [&](web::Json events, bool init) {
    seen += session.handle({{"seq", ++seq}, {"init", init}, {"events", events}}).dump();
  };
  // The requests reveal the page, ask with init set, save and then test. Every answer is searched
  // for either password.
  send(web::Json::array({{{"c", formId}, {"e", "keydown"}, {"a", {{"key", kF9}}}}}), false);
  send(web::Json::array(), true);
  send(web::Json::array({{{"c", loginForm(client).UniButton4->id()}, {"e", "click"}}}), false);
  send(web::Json::array({{{"c", loginForm(client).UniButton3->id()}, {"e", "click"}}}), false);
  // This guards against a pass that means nothing: the page must really have been filled with the
  // stored server.
  EXPECT_NE(seen.find("dbhost"), std::string::npos) << "the page was filled";
  EXPECT_EQ(seen.find("Stored#Secret-42"), std::string::npos);
  EXPECT_EQ(seen.find(kServerFallbackPassword), std::string::npos);
  EXPECT_TRUE(logLines("Stored#Secret-42").empty());
}

}  // namespace
}  // namespace signin_test
