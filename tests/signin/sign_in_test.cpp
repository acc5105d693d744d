// The login form: its pages, the credential check, the last-connection stamp,
// the failure cases and cancel.
#include <chrono>

#include "signin_fixture.h"

namespace signin_test {
namespace {

using web::testing::TestClient;

// Each box text is compared exactly: kCheckFailed comes when the settings file is missing or
// cannot connect, kEnterUser when the login name is empty, and kNotFound when the query matches no
// account.
constexpr const char* kCheckFailed = "ตรวจสอบข้อมูลเชื่อมต่อไม่สำเร็จ";
constexpr const char* kEnterUser = "กรุณาระบุผู้ใช้งานและรหัสผ่าน";
constexpr const char* kNotFound = "ไม่พบผู้ใช้งานหรือรหัสผ่านไม่ถูกต้อง";

// An empty subclass, so each test gets the fixture's fresh folder, database and settings, with the
// application started on first use of app().
class SignIn : public SignInFixture {};

TEST_F(SignIn, TheFormOpensOnTheSignInPageWithTheSettingsTabHidden) {
  TestClient client(app());
  EXPECT_EQ(client.formCaption(), "Quendar Salary ");
  EXPECT_EQ(client.activePage("UniPageControl1"), "UniTabSheet1");
  EXPECT_EQ(client.find("UniTabSheet1").caption(), "เข้าระบบ");
  EXPECT_EQ(client.find("UniTabSheet2").caption(), "ติดต่อสอบถาม");
  EXPECT_EQ(client.find("UniTabSheet3").caption(), " ตั้งค่าฐานข้อมูล");
  EXPECT_EQ(client.find("UniTabSheet3").prop("tabVisible"), false);
  // A tab sheet with tabVisible false refuses activate() with std::logic_error, so the database
  // settings page cannot be reached from this form.
  EXPECT_THROW(client.find("UniTabSheet3").activate(), std::logic_error);
  EXPECT_EQ(client.find("UniButton1").caption(), "ตกลง");
  EXPECT_EQ(client.find("UniButton2").caption(), "ยกเลิก");
  EXPECT_EQ(client.find("UniEdit2").prop("passwordChar"), "*");
  // UniButton4 exists on the form but cannot be reached by the client.
  EXPECT_FALSE(client.find("UniButton4").reachable());
  // Keyboard order: login name, password, OK, cancel.
  int order = 0;
  for (const char* name : {"UniEdit1", "UniEdit2", "UniButton1", "UniButton2"}) {
    // The tab order runs 0 to 3 in the listed order, so order++ checks both the values and their
    // sequence.
    EXPECT_EQ(client.find(name).prop("tabOrder"), order++) << name;
  }
}

TEST_F(SignIn, TheTitleBandAndEnquiriesNameTheOrganisationOfTheServerSettings) {
  // Written before app() so the form sees these names when it is built; the title band shows a
  // fixed prefix followed by organisationShortName, and UniLabel5 shows organisationName.
  writeServerSettings(
      R"({"connection": {"provider": "SQLite", "database": "db/QuendarDB.db"},)"
      R"( "organisationName": "เทศบาลนครตัวอย่าง", "organisationShortName": "ทน.ตัวอย่าง"})");
  TestClient client(app());
  EXPECT_EQ(client.find("UniLabel1").caption(), "ระบบเงินเดือน ทน.ตัวอย่าง");
  EXPECT_EQ(client.find("UniLabel5").caption(), "เทศบาลนครตัวอย่าง");
}

TEST_F(SignIn, WithoutOrganisationSettingsTheFormNamesTheProgramsOwnOrganisation) {
  // The fixture's default server settings carry no organisation names, so both labels fall back on
  // the form's built-in names.
  TestClient client(app());
  EXPECT_EQ(client.find("UniLabel1").caption(), "ระบบเงินเดือน อบจ.เควนดาร์");
  EXPECT_EQ(client.find("UniLabel5").caption(), "องค์การบริหารส่วนจังหวัดเควนดาร์");
}

TEST_F(SignIn, ARightLoginFillsTheStateStampsTheAccountAndOpensTheMainForm) {
  // The second argument is the client's address, which the sign-in stores in LastIp.
  TestClient client(app(), "10.20.30.40");
  // before and after bracket the sign-in, so the LastConnect stamp must fall between them.
  const auto before = data::DateTime::now();
  signIn(client, "payroll2", "5678");
  const auto after = data::DateTime::now();
  EXPECT_TRUE(client.boxes().empty());
  ASSERT_EQ(client.formName(), "MainForm");
  EXPECT_EQ(client.find("UniLabel7").caption(), "User : นายกิตติพันธ์ ศรีเมือง");

  TUniMainModule& m = module(client);
  EXPECT_EQ(m.UserName, "นายกิตติพันธ์ ศรีเมือง");
  EXPECT_EQ(m.UserCode, "U002");
  EXPECT_EQ(m.UserPassword, "5678");
  EXPECT_EQ(m.GroupData, "02");

  EXPECT_EQ(accountColumn("U002", "LastIp"), "10.20.30.40");
  const auto stamp = data::DateTime::parse(accountColumn("U002", "LastConnect"));
  ASSERT_TRUE(stamp.has_value());
  // The lower bound compares only to the second, the first 19 characters, so a stamp stored
  // without fractions of a second still passes.
  EXPECT_LE(before.toIsoString().substr(0, 19), stamp->toIsoString().substr(0, 19));
  EXPECT_GE(after.toIsoString(), stamp->toIsoString());
  // Only the account that signed in is stamped; the other demo accounts keep null columns.
  for (const char* other : {"U001", "U003"}) {
    EXPECT_EQ(accountColumn(other, "LastConnect"), "NULL") << other;
    EXPECT_EQ(accountColumn(other, "LastIp"), "NULL") << other;
  }
}

TEST_F(SignIn, AnAccountMarkedInactiveStillSignsIn) {
  TestClient client(app());
  // USRSTS is not checked by the sign-in, so an inactive account reaches MainForm.
  signIn(client, "retired", "0000");
  EXPECT_EQ(client.formName(), "MainForm");
  EXPECT_EQ(module(client).UserCode, "U003");
}

TEST_F(SignIn, UserCodeIsReadWithoutTrailingBlanksAndStampsItsAccount) {
  // The code is stored with two trailing blanks; UserCode must come back trimmed.
  execute(
      "INSERT INTO musr (USRCODE, USRNAME, USRLOG, USRPASS, USRSTS, groupdata) "
      "VALUES ('U9  ', 'Padded', 'padded', 'pw', 'A', '01')");
  TestClient client(app());
  signIn(client, "padded", "pw");
  EXPECT_EQ(module(client).UserCode, "U9");
  // With no address given, the client's address is 127.0.0.1.
  EXPECT_EQ(accountColumn("U9", "LastIp"), "127.0.0.1");
}

TEST_F(SignIn, FailedAttemptsKeepTheFormOpenAndTheStateUnchanged) {
  struct Case {
    const char* login;
    const char* password;
    const char* box;
  };
  // An empty login name yields kEnterUser whatever the password; an empty password with a login
  // name still reaches the query and yields kNotFound.
  const Case cases[] = {
      {"", "1234", kEnterUser},
      {"", "", kEnterUser},
      {"payroll1", "wrong", kNotFound},
      {"payroll1", "", kNotFound},
      {"nobody", "1234", kNotFound},
      {"payroll1", " 1234", kNotFound},  // passed as typed, no trimming
  };
  // One client serves every case, so each failure must leave the module state empty for the next.
  TestClient client(app());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.login) + "/" + c.password);
    signIn(client, c.login, c.password);
    EXPECT_EQ(client.boxTexts(), std::vector<std::string>{c.box});
    EXPECT_EQ(client.boxes().front().type, "information");
    // Dismissing the boxes first means the next case's boxTexts holds only its own box.
    client.dismissAll();
    EXPECT_EQ(client.formName(), "UniLoginForm1");
    TUniMainModule& m = module(client);
    for (const std::string* field : {&m.UserName, &m.UserCode, &m.UserPassword, &m.GroupData}) {
      EXPECT_EQ(*field, "");
    }
  }
  // No failed attempt stamps the account.
  EXPECT_EQ(accountColumn("U001", "LastConnect"), "NULL");
}

TEST_F(SignIn, AnEmptyLoginNameRunsNoQueryButALoginOfSpacesReachesIt) {
  TestClient client(app());
  signIn(client, "", "1234");
  // UniQuery1's SQL stays empty, so the empty-name check happens before the query is prepared.
  EXPECT_TRUE(loginForm(client).UniQuery1.sql().empty()) << "no query was run";
  client.dismissAll();

  signIn(client, "   ", "x");
  EXPECT_EQ(client.boxTexts(), std::vector<std::string>{kNotFound});
  // The login name is bound exactly as typed, three spaces included.
  EXPECT_EQ(loginForm(client).UniQuery1.params().value("usrlog"), data::Value("   "));
  client.dismissAll();

  // The comparison ignores trailing blanks, so spaces match an empty login.
  execute(
      "INSERT INTO musr (USRCODE, USRNAME, USRLOG, USRPASS, USRSTS, groupdata) "
      "VALUES ('U8', 'Blank login', '', 'x', 'A', '01')");
  // With an account whose login is empty, the same three spaces now sign in.
  signIn(client, "   ", "x");
  EXPECT_EQ(client.formName(), "MainForm");
  EXPECT_EQ(module(client).UserName, "Blank login");
}

TEST_F(SignIn, ANullColumnFailsAfterTheFieldsBeforeItWereSet) {
  struct Case {
    const char* values;  // USRCODE, USRNAME, groupdata
    std::vector<std::string> stateAfter;
  };
  // stateAfter is UserName, UserCode, UserPassword, GroupData. The form sets them in that order
  // and stops at the first null: a null groupdata leaves the first three set, a null name sets
  // nothing, and a null code leaves only the name, which is read first.
  const Case cases[] = {
      {"'N1', 'Has Name', NULL", {"Has Name", "N1", "nullpw", ""}},
      {"'N1', NULL, '01'", {"", "", "", ""}},
      {"NULL, 'Has Name', '01'", {"Has Name", "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values);
    // Each case inserts a fresh row and uses a new client, so the previous case's row is removed
    // first.
    execute("DELETE FROM musr WHERE USRLOG = 'nullcase'");
    execute(
        std::string("INSERT INTO musr (USRCODE, USRNAME, groupdata, USRLOG, USRPASS) VALUES (") +
        c.values + ", 'nullcase', 'nullpw')");
    TestClient client(app());
    signIn(client, "nullcase", "nullpw");
    // The null conversion error text is shown as the box.
    EXPECT_EQ(client.boxTexts(), std::vector<std::string>{"Could not convert variant of type "
                                                          "(Null) into type (UnicodeString)"});
    EXPECT_EQ(client.formName(), "UniLoginForm1");
    TUniMainModule& m = module(client);
    EXPECT_EQ((std::vector<std::string>{m.UserName, m.UserCode, m.UserPassword, m.GroupData}),
              c.stateAfter);
    // A null column fails before the stamp is written.
    EXPECT_EQ(accountColumn("N1", "LastConnect"), "NULL") << "no stamp";
  }
}

TEST_F(SignIn, AFailedStampKeepsTheFormOpenWithTheStateAlreadySet) {
  // The trigger aborts every update on musr, so the lookup and state assignment succeed but the
  // stamp fails.
  execute(
      "CREATE TRIGGER refuse_stamp BEFORE UPDATE ON musr "
      "BEGIN SELECT RAISE(ABORT, 'stamp refused'); END");
  TestClient client(app());
  signIn(client, "payroll1", "1234");
  ASSERT_EQ(client.boxes().size(), 1u);
  EXPECT_EQ(client.boxes()[0].type, "error");
  EXPECT_NE(client.boxes()[0].text.find("stamp refused"), std::string::npos);
  EXPECT_EQ(client.formName(), "UniLoginForm1");
  // The state set before the stamp is not cleared when the stamp fails.
  EXPECT_EQ(module(client).UserCode, "U001");
  EXPECT_EQ(module(client).GroupData, "01");
  EXPECT_EQ(accountColumn("U001", "LastConnect"), "NULL");
}

TEST_F(SignIn, ADatabaseErrorShowsTheDatabasesMessageAndLogsTheQueryAndItsStatement) {
  // Dropping musr makes opening the query fail with the database's own message.
  execute("DROP TABLE musr");
  TestClient client(app());
  signIn(client, "payroll1", "Typed#Secret-58");
  ASSERT_EQ(client.boxes().size(), 1u);
  EXPECT_EQ(client.boxes()[0].type, "error");
  EXPECT_EQ(client.boxes()[0].text, "no such table: musr");
  EXPECT_EQ(client.formName(), "UniLoginForm1");
  const auto lines = logLines("no such table: musr");
  ASSERT_EQ(lines.size(), 1u);
  // The log line names the dataset and its statement with ? placeholders.
  EXPECT_NE(lines[0].find(R"(dataset "UniQuery1", statement "select RTRIM(USRCODE) AS usercode, )"
                          R"(USRNAME as username,USRLOG AS userlogin, USRPASS AS userpassword, )"
                          R"(USRSTS AS userstatus,groupdata from musr where USRLOG =? and )"
                          R"(USRPASS =?")"),
            std::string::npos)
      << lines[0];
  // The typed password must not appear in the log line.
  EXPECT_EQ(lines[0].find("Typed#Secret-58"), std::string::npos) << "values are never logged";
}

TEST_F(SignIn, AMissingSettingsFileIsLoggedAndTheStoredConnectionStillServes) {
  // With the settings file removed, the module's connection keeps the settings it already has.
  writeSettings(std::nullopt);
  TestClient client(app());
  signIn(client, "payroll1", "wrong");
  // A plain kCheckFailed box comes first, then the query's kNotFound.
  EXPECT_EQ(client.boxTexts(), (std::vector<std::string>{kCheckFailed, kNotFound}));
  EXPECT_EQ(client.boxes()[0].type, "plain");
  client.dismissAll();
  const std::string expected = "No conf file ->" + settingsFile().string();
  const auto lines = logLines("No conf file ->");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].ends_with(expected)) << lines[0];

  // A right login still shows kCheckFailed first, yet MainForm opens.
  signIn(client, "payroll1", "1234");
  EXPECT_EQ(client.boxTexts(), std::vector<std::string>{kCheckFailed});
  EXPECT_EQ(client.formName(), "MainForm");
  EXPECT_EQ(logLines("No conf file ->").size(), 2u) << "the path is checked at every attempt";
  EXPECT_FALSE(std::filesystem::exists(settingsFile())) << "never created";
}

TEST_F(SignIn, ASettingsFileThatCannotConnectReportsTheFailureThenTheDatabaseError) {
  // The database path names a folder that does not exist, so the connection cannot open.
  writeSettings("[SECURITY]\nPROVIDER=SQLite\nDB_NAME=no/such/folder/x.db\n");
  TestClient client(app());
  signIn(client, "payroll1", "1234");
  ASSERT_EQ(client.boxes().size(), 2u);
  EXPECT_EQ(client.boxes()[0].text, kCheckFailed);
  EXPECT_EQ(client.boxes()[1].type, "error") << "opening the query retried and failed";
  // The connection stays closed and no state is set.
  EXPECT_FALSE(module(client).UniConnection1.connected());
  EXPECT_EQ(module(client).UserName, "");
}

TEST_F(SignIn, CancelClosesTheFormWithoutOpeningTheWorkspace) {
  TestClient client(app());
  // Pressing the cancel button ends the session before MainForm, the form that holds UniLabel7, is
  // ever created.
  client.find("UniButton2").click();
  EXPECT_TRUE(client.ended());
  EXPECT_FALSE(client.has("UniLabel7"));
}

}  // namespace
}  // namespace signin_test
