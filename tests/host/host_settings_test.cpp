// The program's server module: defaults and the installation's settings file.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/program_file.h"
#include "host/register_classes.h"
#include "host/server_module.h"
#include "host/server_settings_file.h"
#include "web/internal/secure_random.h"

namespace {

// Fixture giving each test a fresh folder with files/etc already made, removed with all its
// contents afterwards, so a settings file written by one test never reaches the next.
class HostSettings : public ::testing::Test {
 protected:
  // The random hex suffix keeps two runs on the same host from sharing a folder.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quendar-host-" + web::randomHex(4));
  void SetUp() override { std::filesystem::create_directories(dir / "files" / "etc"); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // The temporary ofstream truncates server.json and closes at the end of the statement, so the
  // file holds only this text and is flushed before firstInit reads it; the loop tests rely on
  // this so each case starts from its own keys alone.
  void writeSettings(const std::string& text) {
    std::ofstream(dir / "files" / "etc" / "server.json") << text;
  }
};

// No server.json exists here, so every setting keeps its built-in value; the settings path is
// taken from the folder holding the program path given to firstInit, dir/quendar-salary giving
// dir/files/etc/server.json.
TEST_F(HostSettings, DefaultsWithoutASettingsFile) {
  TUniServerModule m;
  m.firstInit(dir / "quendar-salary");
  EXPECT_EQ(m.settings.port, 8077);
  EXPECT_EQ(m.settings.sessionTimeoutMs, 600000);
  EXPECT_EQ(m.settings.requestTimeoutMs, 30000);
  EXPECT_FALSE(m.settings.ssl.enabled);
  EXPECT_EQ(m.settings.ssl.certFile, "cert.pem");
  EXPECT_EQ(m.settings.ssl.keyFile, "key.pem");
  EXPECT_EQ(m.settings.ssl.rootCertFile, "root.pem");
  EXPECT_EQ(m.settings.connectionErrorMessage, "Connection Error");
  EXPECT_EQ(m.settings.connectionRetryMessage, "Retrying...");
  EXPECT_EQ(m.settings.maxSessions, 2000);
  EXPECT_EQ(m.settings.maxAnonymousSessions, 1000);
  EXPECT_EQ(m.sessionSettings.storedConnection.providerName, "SQL Server");
  EXPECT_EQ(m.sessionSettings.storedConnection.database, "QuendarDB");
  EXPECT_EQ(m.sessionSettings.storedConnection.userName, "sa");
  EXPECT_EQ(m.sessionSettings.odbcDriver, "FreeTDS");
  // The password and the bank agreement must come from the settings file, so their defaults are
  // empty.
  EXPECT_EQ(m.sessionSettings.databasePassword, "") << "no password lives in the program";
  EXPECT_EQ(m.sessionSettings.settingsPageAddresses,
            (std::vector<std::string>{"127.0.0.1", "::1"}));
  EXPECT_EQ(m.settingsFilePath(), dir / "files" / "etc" / "server.json");
  // Confirms firstInit reads the file but does not write a default one when it is absent.
  EXPECT_FALSE(std::filesystem::exists(m.settingsFilePath())) << "never created by the program";
  EXPECT_EQ(m.sessionSettings.bankFile.companyId, "") << "no bank agreement lives in the program";
  EXPECT_EQ(m.sessionSettings.bankFile.debitAccount, "");
}

// Nested objects merge key by key rather than replacing the whole object: ssl.certFile changes
// while ssl.keyFile keeps "key.pem", currencyString changes while thousandSeparator keeps ",", and
// connection gets a server and port while database keeps its default.
TEST_F(HostSettings, FileOverridesOnlyTheKeysItHolds) {
  // In the raw string the JSON escape "\\" reads as one backslash, which matches the C++ literal
  // "db01\\SQLEXPRESS" checked later.
  writeSettings(R"({
    "port": 9090, "sessionTimeoutMs": 1000,
    "ssl": {"enabled": true, "certFile": "site.pem"},
    "format": {"currencyString": "THB"},
    "connection": {"server": "db01\\SQLEXPRESS", "port": 1433},
    "databasePassword": "other",
    "settingsPageAddresses": ["10.0.0.5"],
    "organisationName": "เทศบาลนครตัวอย่าง", "organisationShortName": "ทน.ตัวอย่าง",
    "bankFile": {"companyId": "TN0001", "debitAccount": "123-4-56789-0", "branch": "0123"}
  })");
  TUniServerModule m;
  m.firstInit(dir / "quendar-salary");
  EXPECT_EQ(m.settings.port, 9090);
  EXPECT_EQ(m.settings.sessionTimeoutMs, 1000);
  EXPECT_TRUE(m.settings.ssl.enabled);
  EXPECT_EQ(m.settings.ssl.certFile, "site.pem");
  EXPECT_EQ(m.settings.ssl.keyFile, "key.pem");
  EXPECT_EQ(m.settings.formatSettings.currencyString, "THB");
  EXPECT_EQ(m.settings.formatSettings.thousandSeparator, ",");
  // A session module built from m through the registered application classes must report the
  // file's currency string too, so a format key in the file reaches every session.
  const std::unique_ptr<web::SessionModule> session = applicationClasses().makeSessionModule(m);
  EXPECT_EQ(session->formatSettings().currencyString, "THB") << "reaches every session";
  EXPECT_EQ(session->formatSettings().decimalSeparator, ".");
  EXPECT_EQ(m.sessionSettings.storedConnection.server, "db01\\SQLEXPRESS");
  EXPECT_EQ(m.sessionSettings.storedConnection.port, 1433);
  EXPECT_EQ(m.sessionSettings.storedConnection.database, "QuendarDB");
  EXPECT_EQ(m.sessionSettings.databasePassword, "other");
  EXPECT_EQ(m.sessionSettings.settingsPageAddresses, std::vector<std::string>{"10.0.0.5"});
  EXPECT_EQ(m.sessionSettings.organisationName, "เทศบาลนครตัวอย่าง");
  EXPECT_EQ(m.sessionSettings.organisationShortName, "ทน.ตัวอย่าง");
  EXPECT_EQ(m.sessionSettings.bankFile.companyId, "TN0001");
  EXPECT_EQ(m.sessionSettings.bankFile.debitAccount, "123-4-56789-0");
  EXPECT_EQ(m.sessionSettings.bankFile.branch, "0123");
  EXPECT_EQ(m.sessionSettings.bankFile.senderName, "")
      << "a key it does not hold keeps its default";
}

// Reads the checked-in installed and demo files from the source tree with applyServerSettingsFile
// alone, without firstInit; SCOPED_TRACE names whichever file fails.
TEST_F(HostSettings, InstalledAndDemoSettingsNameTheOrganisation) {
  const std::filesystem::path source(QUENDAR_SOURCE_DIR);
  for (const auto& file :
       {source / "files" / "etc" / "server.json", source / "db" / "demo" / "etc" / "server.json"}) {
    SCOPED_TRACE(file.string());
    TUniServerModule m;
    applyServerSettingsFile(file, m);
    EXPECT_EQ(m.sessionSettings.organisationName, "องค์การบริหารส่วนจังหวัดเควนดาร์");
    EXPECT_EQ(m.sessionSettings.organisationShortName, "อบจ.เควนดาร์");
  }
}

// The installed file must leave the bank agreement blank so none ships in the program, while the
// demo file fills all three fields.
TEST_F(HostSettings, OnlyTheDemoSettingsNameABankAgreement) {
  const std::filesystem::path source(QUENDAR_SOURCE_DIR);
  TUniServerModule installed;
  applyServerSettingsFile(source / "files" / "etc" / "server.json", installed);
  EXPECT_EQ(installed.sessionSettings.bankFile.companyId, "");
  EXPECT_EQ(installed.sessionSettings.bankFile.debitAccount, "");
  EXPECT_EQ(installed.sessionSettings.bankFile.branch, "");
  TUniServerModule demo;
  applyServerSettingsFile(source / "db" / "demo" / "etc" / "server.json", demo);
  EXPECT_EQ(demo.sessionSettings.bankFile.companyId, "QDR0000001");
  EXPECT_EQ(demo.sessionSettings.bankFile.debitAccount, "981-0-00001-5");
  EXPECT_EQ(demo.sessionSettings.bankFile.branch, "0981");
}

// Worked cases: "{}" keeps 2000 and half of it, 1000; maxSessions 300 gives 150; maxSessions 1
// would halve to 0 yet expects 1; 1999 anonymous under the default 2000 is kept as given; 10 under
// 50 is kept.
TEST_F(HostSettings, TheAnonymousBudgetIsHalfTheSessionsUnlessSetBelowThem) {
  struct Case {
    const char* text;
    int maxSessions;
    int maxAnonymousSessions;
  };
  for (const Case& c :
       {Case{"{}", 2000, 1000}, Case{R"({"maxSessions": 300})", 300, 150},
        Case{R"({"maxSessions": 1})", 1, 1}, Case{R"({"maxAnonymousSessions": 1999})", 2000, 1999},
        Case{R"({"maxSessions": 50, "maxAnonymousSessions": 10})", 50, 10}}) {
    // Each case rewrites the file and builds a new module, so nothing carries over from the case
    // before.
    writeSettings(c.text);
    TUniServerModule m;
    m.firstInit(dir / "quendar-salary");
    EXPECT_EQ(m.settings.maxSessions, c.maxSessions) << c.text;
    EXPECT_EQ(m.settings.maxAnonymousSessions, c.maxAnonymousSessions) << c.text;
  }
}

// firstInit must throw runtime_error whose message contains the key or "bad <key>": 70000 is past
// the largest port, zero timeouts, threads and anonymous budgets are refused, and an anonymous
// budget equal to or above maxSessions (2000 of 2000, 150 of 100) is refused, while 1999 of 2000
// above is accepted.
TEST_F(HostSettings, BadFilesAreRefusedWithTheReason) {
  struct Case {
    const char* text;
    const char* mention;
  };
  for (const Case& c :
       {Case{"{not json", "not a JSON object"}, Case{R"({"port": "eighty"})", "\"port\""},
        Case{R"({"ssl": true})", "\"ssl\""}, Case{R"({"port": 70000})", "bad port"},
        Case{R"({"sessionTimeoutMs": 0})", "bad sessionTimeoutMs"},
        Case{R"({"workerThreads": 0})", "bad workerThreads"},
        Case{R"({"maxSessions": -1})", "bad maxSessions"},
        Case{R"({"maxAnonymousSessions": 0})", "bad maxAnonymousSessions"},
        Case{R"({"maxAnonymousSessions": 2000})", "bad maxAnonymousSessions"},
        Case{R"({"maxSessions": 100, "maxAnonymousSessions": 150})", "bad maxAnonymousSessions"},
        Case{R"({"maxAnonymousSessions": "many"})", "\"maxAnonymousSessions\""}}) {
    writeSettings(c.text);
    TUniServerModule m;
    try {
      m.firstInit(dir / "quendar-salary");
      // ADD_FAILURE rather than FAIL lets the loop go on to the remaining cases.
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.mention), std::string::npos) << e.what();
    }
  }
}

// The fontconfig file aliases a missing family to one family, and that family to another; the log
// must hold exactly one font line, for the first family, naming the family it directly accepts
// rather than the end of the chain.
TEST_F(HostSettings, TheLogSaysOnceWhichFontStandsInForAMissingOne) {
  std::filesystem::create_directories(dir / "files" / "report");
  std::ofstream(dir / "files" / "report" / "fonts.conf") << R"(<?xml version="1.0"?>
<fontconfig>
  <alias binding="same"><family>No Such Family QZ</family><accept><family>Laksaman</family></accept></alias>
  <alias binding="same"><family>Laksaman</family><accept><family>DejaVu Sans</family></accept></alias>
</fontconfig>
)";
  TUniServerModule m;
  m.firstInit(dir / "quendar-salary");
  std::ifstream in(m.log().file());
  std::vector<std::string> fontLines;
  // Matching "Font " anywhere and the message by its tail leaves any prefix the log adds to each
  // line free to change.
  for (std::string line; std::getline(in, line);) {
    if (line.find("Font ") != std::string::npos) fontLines.push_back(line);
  }
  ASSERT_EQ(fontLines.size(), 1u);
  EXPECT_TRUE(fontLines[0].ends_with(
      R"(Font "No Such Family QZ" is not installed: "Laksaman" stands in for it)"))
      << fontLines[0];
}

// argv[0] with a slash is kept as a path, made absolute against the working folder when relative;
// a bare name is taken as the running program from /proc/self/exe, so the working folder is never
// guessed.
TEST(ProgramFile, StartFolderComesFromWhereTheProgramLies) {
  std::error_code ec;
  const auto running = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Where /proc/self/exe cannot be read, the bare-name case has no expected value, so the whole
  // test is skipped.
  if (ec) GTEST_SKIP() << "the host cannot name its running program";
  struct Case {
    const char* argv0;
    std::filesystem::path expected;
  };
  for (const Case& c : {
           // Started through a link or a path: that folder, as given.
           Case{"/opt/quendar/quendar-salary", "/opt/quendar/quendar-salary"},
           Case{"app/quendar-salary", std::filesystem::absolute("app/quendar-salary")},
           // Found on the search path: not the working folder.
           Case{"quendar-salary", running},
       }) {
    EXPECT_EQ(programFilePath(c.argv0), c.expected) << c.argv0;
  }
}

}  // namespace
