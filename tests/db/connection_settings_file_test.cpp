/*
 * Tests ConnectionSettingsFile, which reads the SECURITY section of an ini file both as typed
 * connection settings and as text fields for a settings page, and writes those fields back. read
 * fills absent keys with defaults and takes the password default from its argument, while
 * readFields gives empty text for an absent key. writeFields changes the five keys where they
 * stand, adds missing ones in a fixed order and leaves every other line as it was. Further tests
 * cover concurrent savers and readers, a failed save, where the file lies under the files folder,
 * and the settings files kept in the source tree.
 */
#include "db/connection_settings_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "db/ini_file.h"
#include "tests/db/temp_folder.h"

namespace {

using db::ConnectionSettingsFields;
using db::ConnectionSettingsFile;
using db_test::readBytes;
using db_test::TempFolder;
using db_test::writeBytes;

class ConnectionSettingsFileTest : public ::testing::Test {
 protected:
  // fileWith writes exactly the given bytes to path_ before constructing the file object, so each
  // test starts from that text alone.
  ConnectionSettingsFile fileWith(std::string_view bytes) {
    writeBytes(path_, bytes);
    return ConnectionSettingsFile(path_);
  }

  TempFolder folder_;
  std::filesystem::path path_ = folder_ / "zarer.ini";
};

TEST_F(ConnectionSettingsFileTest, OnlyTheSectionHeaderGivesEveryDefault) {
  // The argument to read is the password used when the file has no PASSWORD key.
  auto settings = fileWith("[SECURITY]\r\n").read("from-server-settings");
  EXPECT_EQ(settings.server, "localhost");
  EXPECT_EQ(settings.database, "QuendarDB");
  EXPECT_EQ(settings.userName, "sa");
  EXPECT_EQ(settings.password, "from-server-settings");
  EXPECT_EQ(settings.port, 1433);
  EXPECT_EQ(settings.providerName, "SQL Server");
}

// The section header matches without regard to case. Each key that is present wins over its
// default, even when its value is empty.
TEST_F(ConnectionSettingsFileTest, PresentKeysWinEvenWhenEmpty) {
  auto settings = fileWith(
                      "[security]\n"
                      "db_server=\n"
                      "DB_NAME=Payroll\n"
                      "USERNAME=\n"
                      "PASSWORD=\n"
                      "DB_PORT=1444\n"
                      "PROVIDER=SQLite\n")
                      .read("unused");
  EXPECT_EQ(settings.server, "");
  EXPECT_EQ(settings.database, "Payroll");
  EXPECT_EQ(settings.userName, "");
  EXPECT_EQ(settings.password, "");
  EXPECT_EQ(settings.port, 1444);
  EXPECT_EQ(settings.providerName, "SQLite");
}

// Text that is not a whole integer falls back to 1433, inner blanks included. Hex and surrounding
// blanks are accepted, so "0x5A0" gives 1440 and " 1500 " gives 1500.
TEST_F(ConnectionSettingsFileTest, PortIsReadAsAnIntegerOrFallsBackTo1433) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"", 1433},      {"abc", 1433},    {"  ", 1433},
      {"14 33", 1433}, {"0x599", 1433},  // hexadecimal 599 happens to be 1433
      {"0x5A0", 1440}, {" 1500 ", 1500},
  };
  for (const auto& [port, expected] : cases) {
    auto settings = fileWith("[SECURITY]\nDB_PORT=" + port + "\n").read("");
    EXPECT_EQ(settings.port, expected) << "DB_PORT=" << port;
  }
}

TEST_F(ConnectionSettingsFileTest, PageFieldsAreTextWithEmptyDefaults) {
  // readFields keeps every value as text, so the port stays "0x599" rather than being parsed.
  auto fields = fileWith("[SECURITY]\nDB_SERVER=db01\\SQLEXPRESS\nDB_PORT=0x599\n").readFields();
  EXPECT_EQ(fields.server, "db01\\SQLEXPRESS");
  EXPECT_EQ(fields.database, "");
  EXPECT_EQ(fields.user, "");
  EXPECT_EQ(fields.password, "");
  EXPECT_EQ(fields.port, "0x599");
}

TEST_F(ConnectionSettingsFileTest, WritingAddsTheFiveKeysInOrderAsTyped) {
  auto file = fileWith("[SECURITY]\r\n");
  // Values are written exactly as given, keeping outer blanks and a non-numeric port. The added
  // keys follow the file's \r\n line ending in the order server, name, user, password, port.
  file.writeFields({"  db01 ", "QuendarDB", "payroll", "", "abc"});
  EXPECT_EQ(readBytes(path_),
            "[SECURITY]\r\n"
            "DB_SERVER=  db01 \r\n"
            "DB_NAME=QuendarDB\r\n"
            "USERNAME=payroll\r\n"
            "PASSWORD=\r\n"
            "DB_PORT=abc\r\n");
}

TEST_F(ConnectionSettingsFileTest, WritingKeepsTheRestOfTheFile) {
  auto file = fileWith(
      "; installed by the IT office\n"
      "[SECURITY]\n"
      "DB_PORT=1433\n"
      "PROVIDER=SQLite\n"
      "DB_SERVER=old\n"
      "[PRINT]\n"
      "copies=2\n");
  // DB_PORT and DB_SERVER are rewritten where they stand. The three absent keys are added at the
  // end of SECURITY, before [PRINT], and PROVIDER is left alone because it is not one of the five
  // fields.
  file.writeFields({"new", "db/QuendarDB.db", "sa", "ความลับ", "1500"});
  EXPECT_EQ(readBytes(path_),
            "; installed by the IT office\n"
            "[SECURITY]\n"
            "DB_PORT=1500\n"
            "PROVIDER=SQLite\n"
            "DB_SERVER=new\n"
            "DB_NAME=db/QuendarDB.db\n"
            "USERNAME=sa\n"
            "PASSWORD=ความลับ\n"
            "[PRINT]\n"
            "copies=2\n");
}

// Each writer tags all five values with its own number, so a read that finds a server or password
// whose tag differs from the port has seen keys from two different saves.
TEST_F(ConnectionSettingsFileTest, ConcurrentSavesNeverMixKeys) {
  auto file = fileWith("[SECURITY]\n[OTHER]\nkept=yes\n");
  constexpr int kWriters = 6;
  constexpr int kRounds = 20;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&file, w] {
      const std::string tag = std::to_string(w);
      for (int i = 0; i < kRounds; ++i) {
        file.writeFields({"server" + tag, "db" + tag, "user" + tag, "pass" + tag, tag});
      }
    });
  }
  // Readers see a whole file at every moment: one save's five keys.
  std::thread reader([&file] {
    for (int i = 0; i < 200; ++i) {
      auto fields = file.readFields();
      // Until the first save there is no port key, so readFields returns an empty port.
      if (fields.port.empty()) continue;  // before the first save
      ASSERT_EQ(fields.server, "server" + fields.port);
      ASSERT_EQ(fields.password, "pass" + fields.port);
    }
  });
  for (auto& writer : writers) writer.join();
  reader.join();

  // After every thread has finished, the file must hold a single save's five keys, and the
  // unrelated OTHER section must survive.
  auto fields = file.readFields();
  const std::string tag = fields.port;
  EXPECT_EQ(fields.server, "server" + tag);
  EXPECT_EQ(fields.database, "db" + tag);
  EXPECT_EQ(fields.user, "user" + tag);
  EXPECT_EQ(fields.password, "pass" + tag);
  EXPECT_EQ(db::IniFile::load(path_).value("OTHER", "kept"), "yes");
}

TEST_F(ConnectionSettingsFileTest, AFailedSaveRaisesUnableToWrite) {
  // The path is a folder, so exists() is false and the save must throw SettingsFileError, leaving
  // the folder in place.
  auto file = ConnectionSettingsFile(folder_.path());  // a folder, not a file
  EXPECT_FALSE(file.exists());
  EXPECT_THROW(file.writeFields({"a", "b", "c", "d", "1"}), db::SettingsFileError);
  EXPECT_TRUE(std::filesystem::is_directory(folder_.path()));
}

TEST(ConnectionSettingsLocation, FileLiesUnderTheFilesFolder) {
  // locationIn places the settings file in the etc subfolder of the files folder.
  EXPECT_EQ(ConnectionSettingsFile::locationIn("app/files"),
            std::filesystem::path("app/files/etc/zarer.ini"));
  // sqliteDatabasePath joins a relative database path to the files folder and returns an absolute
  // one unchanged.
  EXPECT_EQ(db::sqliteDatabasePath("db/QuendarDB.db", "app/files"),
            std::filesystem::path("app/files/db/QuendarDB.db"));
  const auto absolute = std::filesystem::temp_directory_path() / "x.db";
  EXPECT_EQ(db::sqliteDatabasePath(absolute.string(), "app/files"), absolute);
}

// sourceDir returns an empty path when the variable is unset, so tests can assert on that before
// building paths from it.
std::filesystem::path sourceDir() {
  const char* source = std::getenv("QUENDAR_SOURCE_DIR");
  return source ? source : "";
}

TEST(DemoSettingsFile, PointsAtTheEmbeddedDatabase) {
  ASSERT_FALSE(sourceDir().empty()) << "QUENDAR_SOURCE_DIR is set by CTest";
  ConnectionSettingsFile file(sourceDir() / "db" / "demo" / "etc" / "zarer.ini");
  ASSERT_TRUE(file.exists());
  auto settings = file.read("unused");
  EXPECT_EQ(settings.providerName, "SQLite");
  EXPECT_EQ(settings.database, "db/QuendarDB.db");
  EXPECT_EQ(settings.port, 1433);
  auto fields = file.readFields();
  for (const std::string* field :
       {&fields.server, &fields.database, &fields.user, &fields.password, &fields.port}) {
    EXPECT_FALSE(field->empty());
  }
}

TEST(InstalledSettingsFile, NamesTheSqlServerDatabaseAndLeavesThePasswordToTheServer) {
  ASSERT_FALSE(sourceDir().empty()) << "QUENDAR_SOURCE_DIR is set by CTest";
  ConnectionSettingsFile file(ConnectionSettingsFile::locationIn(sourceDir() / "files"));
  ASSERT_TRUE(file.exists());
  // The installed file has no password, so read must return the fallback it is given.
  const db::ConnectionSettings settings = file.read("fallback");
  EXPECT_EQ(settings.providerName, "SQL Server");
  EXPECT_EQ(settings.database, "QuendarDB");
  EXPECT_EQ(settings.userName, "sa");
  EXPECT_EQ(settings.port, 1433);
  EXPECT_EQ(settings.password, "fallback");
}

}  // namespace
