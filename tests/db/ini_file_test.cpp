/*
 * Tests IniFile, which reads and writes the settings ini file. Section and key names match without
 * case, values are trimmed and lose one pair of matching quotes, and the first copy of a key wins.
 * Writes change only the key's own line, or add the key at the end of its section or in a new
 * section, and values with line breaks or NUL are refused. Loading detects UTF-8 with or without a
 * mark, UTF-16 with a mark, or the Thai code page when the bytes are not valid UTF-8; saving
 * writes back in that encoding, keeps line endings and permissions, reports a failure without
 * leaving a partial file, and update applies concurrent read-modify-write calls one at a time.
 */
#include "db/ini_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <thread>
#include <vector>

#include "tests/db/temp_folder.h"

namespace {

using db::IniFile;
using db::TextEncoding;
using db_test::readBytes;
using db_test::TempFolder;
using db_test::writeBytes;
using ::testing::HasSubstr;

// parseSettingsInteger accepts signed decimal and hex with a 0x, 0X or $ prefix. Hex of up to 32
// bits wraps into int, so 0xFFFFFFFF gives -1, while decimal beyond int range, hex longer than
// eight digits, trailing letters, inner blanks and fractions give nullopt.
TEST(SettingsInteger, ReadsDecimalAndHexLikeTheInstallationsDid) {
  struct Case {
    std::string text;
    std::optional<int> expected;
  };
  const std::vector<Case> cases = {
      {"1433", 1433},
      {"0x599", 1433},
      {"0X599", 1433},
      {"$599", 1433},
      {"-12", -12},
      {"+7", 7},
      {"0", 0},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"0xFFFFFFFF", -1},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"12abc", std::nullopt},
      {"1 2", std::nullopt},
      {"0x", std::nullopt},
      {"-", std::nullopt},
      {"2147483648", std::nullopt},
      {"0x123456789", std::nullopt},
      {"0x5G", std::nullopt},
      {"1.5", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(db::parseSettingsInteger(c.text), c.expected) << "text: \"" << c.text << "\"";
  }
}

TEST(IniFileRead, MatchesNamesWithoutCaseAndTrimsValues) {
  // fromBytes parses text held in memory, so these tests involve no file on disk.
  IniFile file = IniFile::fromBytes("x.ini",
                                    "; comment line\r\n"
                                    "top=outside any section\r\n"
                                    "[Other]\r\n"
                                    "DB_NAME=wrong section\r\n"
                                    "[ security ]\r\n"
                                    ";DB_NAME=commented out\r\n"
                                    "  db_name  =  QuendarDB  \r\n"
                                    "DB_NAME=second copy is ignored\r\n"
                                    "EMPTY=\r\n"
                                    "BLANKS=   \t\r\n"
                                    "PASSWORD=a=b;c\r\n"
                                    "QUOTED=\"  spaced \"\r\n"
                                    "SINGLE='x'\r\n"
                                    "UNMATCHED=\"x'\r\n");
  // "[ security ]" matches after the blanks inside the brackets are trimmed. The commented line is
  // skipped, the padded key is trimmed, and the later DB_NAME copy is ignored.
  EXPECT_EQ(file.value("SECURITY", "DB_NAME"), "QuendarDB");
  EXPECT_EQ(file.value("Security", "Db_Name"), "QuendarDB");
  EXPECT_EQ(file.value("other", "db_name"), "wrong section");
  // Only the first '=' separates the key from the value, and a ';' inside a value does not start a
  // comment.
  EXPECT_EQ(file.value("SECURITY", "PASSWORD"), "a=b;c");
  // One pair of matching quotes is dropped, as the installations' files expect.
  EXPECT_EQ(file.value("SECURITY", "QUOTED"), "  spaced ");
  EXPECT_EQ(file.value("SECURITY", "SINGLE"), "x");
  // Quotes are removed only when both ends carry the same kind of quote.
  EXPECT_EQ(file.value("SECURITY", "UNMATCHED"), "\"x'");
  // A key placed before any section header cannot be reached through a section name.
  EXPECT_EQ(file.value("SECURITY", "top"), std::nullopt);
  EXPECT_EQ(file.value("MISSING", "DB_NAME"), std::nullopt);

  // The default applies only to an absent key.
  EXPECT_EQ(file.readString("SECURITY", "EMPTY", "default"), "");
  // A value made only of blanks trims to empty but still counts as present, so the default is not
  // used.
  EXPECT_EQ(file.readString("SECURITY", "BLANKS", "default"), "");
  EXPECT_EQ(file.readString("SECURITY", "ABSENT", "default"), "default");
}

TEST(IniFileRead, IntegerFallsBackToTheDefaultUnlessTheValueIsANumber) {
  IniFile file = IniFile::fromBytes("x.ini", "[S]\nEMPTY=\nWORD=abc\nHEX=0x599\nDEC= 1500 \n");
  // readInteger falls back to its default for an empty value, a word and an absent key, but parses
  // hex even when the default differs.
  EXPECT_EQ(file.readInteger("S", "EMPTY", 1433), 1433);
  EXPECT_EQ(file.readInteger("S", "WORD", 1433), 1433);
  EXPECT_EQ(file.readInteger("S", "ABSENT", 1433), 1433);
  EXPECT_EQ(file.readInteger("S", "HEX", 7), 1433);
  EXPECT_EQ(file.readInteger("S", "DEC", 7), 1500);
}

TEST(IniFileWrite, ChangesOnlyTheLineOfTheKey) {
  const std::string before = "; settings\r\n[A]\r\nkey = old value \r\nother=1\r\n\r\n[B]\nkey=b\n";
  IniFile file = IniFile::fromBytes("x.ini", before);
  // The key keeps its existing spelling, the blanks around '=' are dropped, and the line keeps its
  // \r\n; every other line is untouched.
  file.writeString("a", "KEY", "new");
  EXPECT_EQ(file.bytes(), "; settings\r\n[A]\r\nkey=new\r\nother=1\r\n\r\n[B]\nkey=b\n");
}

TEST(IniFileWrite, AddsAnAbsentKeyAtTheEndOfItsSectionOrAddsTheSection) {
  struct Case {
    const char* name;
    std::string before;
    std::string section;
    std::string expected;
  };
  // A new key goes after the section's last non-blank line, comments included, so it lands before
  // any blank line that separates sections. A missing final line ending is supplied, a new section
  // is appended at the end using the file's line ending, and an empty file gets \r\n.
  const std::vector<Case> cases = {
      {"before the blank line ending the section", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "A",
       "[A]\r\nx=1\r\nNEW=v\r\n\r\n[B]\r\ny=2\r\n"},
      {"after a comment closing the section", "[A]\nx=1\n; note\n[B]\n", "A",
       "[A]\nx=1\n; note\nNEW=v\n[B]\n"},
      {"into an empty section", "[A]\n[B]\n", "A", "[A]\nNEW=v\n[B]\n"},
      {"last line without an ending", "[A]\nx=1", "A", "[A]\nx=1\nNEW=v\n"},
      {"new section at the end", "[A]\r\nx=1\r\n", "S", "[A]\r\nx=1\r\n[S]\r\nNEW=v\r\n"},
      {"new section, no ending before", "[A]\nx=1", "S", "[A]\nx=1\n[S]\nNEW=v\n"},
      {"empty file", "", "S", "[S]\r\nNEW=v\r\n"},
  };
  for (const Case& c : cases) {
    IniFile file = IniFile::fromBytes("x.ini", c.before);
    file.writeString(c.section, "NEW", "v");
    EXPECT_EQ(file.bytes(), c.expected) << c.name;
    // Looking the key up in lower case finds "NEW", confirming that the added line parses back.
    EXPECT_EQ(file.value(c.section, "new"), "v") << c.name;
  }
}

TEST(IniFileWrite, RefusesValuesThatWouldAddLines) {
  IniFile file = IniFile::fromBytes("x.ini", "[SECURITY]\nPASSWORD=secret\n");
  for (const std::string& value :
       std::vector<std::string>{"x\nDB_NAME=other", "x\rDB_NAME=other", std::string("x\0y", 3)}) {
    // A CR, LF or NUL would let the value start extra lines that read back as other keys. Each one
    // throws, and the bytes are left exactly as they were.
    EXPECT_THROW(file.writeString("SECURITY", "PASSWORD", value), std::invalid_argument);
  }
  EXPECT_EQ(file.bytes(), "[SECURITY]\nPASSWORD=secret\n");
}

// The same settings text, stored in each encoding an installation may have.
std::string stored(std::string_view utf8, TextEncoding encoding) {
  // stored turns the UTF-8 test text into the bytes of the given encoding.
  return db::encodeText(utf8, encoding);
}

TEST(IniFileEncoding, RoundTripKeepsEncodingCommentsSectionsAndLineEndings) {
  // The PASSWORD line ends in \n alone. After the rewrite it keeps that ending, while the added
  // DB_PORT line gets \r\n, as the expected text shows.
  const std::string before =
      "; ตั้งค่าการเชื่อมต่อฐานข้อมูล\r\n"
      "[SECURITY]\r\n"
      "DB_SERVER=เครื่องแม่ข่าย\\SQL2019\r\n"
      "PASSWORD=old\n"
      "\r\n"
      "[อื่น ๆ]\r\n"
      "ชื่อ=ค่า 😀\r\n";
  const std::string after =
      "; ตั้งค่าการเชื่อมต่อฐานข้อมูล\r\n"
      "[SECURITY]\r\n"
      "DB_SERVER=เครื่องแม่ข่าย\\SQL2019\r\n"
      "PASSWORD=รหัสใหม่\n"
      "DB_PORT=1433\r\n"
      "\r\n"
      "[อื่น ๆ]\r\n"
      "ชื่อ=ค่า 😀\r\n";
  for (TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Utf8WithBom,
                                TextEncoding::Utf16LeWithBom, TextEncoding::Utf16BeWithBom}) {
    // The trace shows the encoding's numeric value, because the enum has no printer.
    SCOPED_TRACE(static_cast<int>(encoding));
    TempFolder folder;
    const auto path = folder / "zarer.ini";
    writeBytes(path, stored(before, encoding));

    IniFile file = IniFile::load(path);
    // The encoding is detected on load, and save writes the file back in that same encoding.
    EXPECT_EQ(file.encoding(), encoding);
    EXPECT_EQ(file.value("security", "db_server"), "เครื่องแม่ข่าย\\SQL2019");
    EXPECT_EQ(file.value("อื่น ๆ", "ชื่อ"), "ค่า 😀");
    file.writeString("SECURITY", "PASSWORD", "รหัสใหม่");
    file.writeString("SECURITY", "DB_PORT", "1433");
    file.save();

    EXPECT_EQ(readBytes(path), stored(after, encoding));
  }
}

TEST(IniFileEncoding, Utf16BytesAreLittleEndianWithMark) {
  EXPECT_EQ(db::encodeText("[ก]", TextEncoding::Utf16LeWithBom),
            std::string("\xFF\xFE[\x00\x01\x0E]\x00", 8));
  // decodeText recognises the UTF-16 mark and returns the text as UTF-8.
  EXPECT_EQ(db::decodeText(std::string("\xFF\xFE[\x00\x01\x0E]\x00", 8)).utf8, "[ก]");
}

TEST(IniFileEncoding, BytesWithoutMarkAreUtf8OnlyWhenValidAndTheThaiCodePageOtherwise) {
  struct Case {
    std::string bytes;
    TextEncoding encoding;
    std::string utf8;
  };
  // Bytes that are valid UTF-8 are read as UTF-8. Any invalid sequence, whether overlong, an
  // encoded surrogate or a cut-off sequence, makes the whole text read in the Thai code page
  // instead.
  const Case cases[] = {
      {"DB_PORT=1433", TextEncoding::Utf8, "DB_PORT=1433"},
      {"\xE0\xB8\x81", TextEncoding::Utf8, "ก"},
      {"\xEF\xBF\xBD", TextEncoding::Utf8, "\uFFFD"},  // a replacement character is valid text
      {"\xA1", TextEncoding::Windows874, "ก"},
      {"\xE0\xA4\xC3\xD7\xE8\xCD\xA7", TextEncoding::Windows874, "เครื่อง"},
      {"\xC0\x80", TextEncoding::Windows874, "ภ€"},           // an overlong form
      {"\xED\xA0\x80", TextEncoding::Windows874, "ํ\u00A0€"},  // an encoded surrogate
      {"\xE0\xB8", TextEncoding::Windows874, "เธ"},           // a cut sequence
      {"\x91x\x92 \x85", TextEncoding::Windows874, "\u2018x\u2019 \u2026"},
      {std::string("\xFE\xFF\x0E\x01", 4), TextEncoding::Utf16BeWithBom, "ก"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    const db::DecodedText decoded = db::decodeText(c.bytes);
    EXPECT_EQ(decoded.encoding, c.encoding);
    EXPECT_EQ(decoded.utf8, c.utf8);
    // Re-encoding the decoded text must give back the original bytes, so loading and saving
    // without changes alters nothing.
    EXPECT_EQ(db::encodeText(decoded.utf8, decoded.encoding), c.bytes);
  }
}

TEST(IniFileEncoding, AThaiCodePageFileIsWrittenBackInItsCodePage) {
  // "ตั้งค่า" and "เครื่อง" in the code page; 0xFC stands for no character
  // there and must come back as it was.
  const std::string before =
      "; \xB5\xD1\xE9\xA7\xA4\xE8\xD2 \x80 \xFC\r\n"
      "[SECURITY]\r\n"
      "DB_SERVER=\xE0\xA4\xC3\xD7\xE8\xCD\xA7\r\n"
      "PASSWORD=old\r\n";
  TempFolder folder;
  const auto path = folder / "zarer.ini";
  writeBytes(path, before);

  // These bytes are not valid UTF-8, so the file is taken to be in the code page.
  IniFile file = IniFile::load(path);
  EXPECT_EQ(file.encoding(), TextEncoding::Windows874);
  EXPECT_EQ(file.value("SECURITY", "DB_SERVER"), "เครื่อง");
  file.writeString("SECURITY", "PASSWORD", "รหัส");
  file.writeString("SECURITY", "USERNAME", "ผู้ใช้ 😀");  // no such character there: '?'
  file.save();

  EXPECT_EQ(readBytes(path),
            "; \xB5\xD1\xE9\xA7\xA4\xE8\xD2 \x80 \xFC\r\n"
            "[SECURITY]\r\n"
            "DB_SERVER=\xE0\xA4\xC3\xD7\xE8\xCD\xA7\r\n"
            "PASSWORD=\xC3\xCB\xD1\xCA\r\n"
            "USERNAME=\xBC\xD9\xE9\xE3\xAA\xE9 ?\r\n");
  // Reloading reads the new password back in the code page, which shows the write and the read
  // agree.
  EXPECT_EQ(IniFile::load(path).value("SECURITY", "PASSWORD"), "รหัส");
}

TEST(IniFileSave, AFailedWriteRaisesAndLeavesWhatWasThere) {
  TempFolder folder;
  const auto path = folder / "zarer.ini";
  writeBytes(path, "[SECURITY]\nDB_NAME=QuendarDB\n");
  IniFile file = IniFile::load(path);
  file.writeString("SECURITY", "DB_NAME", "Other");

  // Running as root, permissions would not stop the write; a folder standing
  // where the file should be does.
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  writeBytes(path / "inside.txt", "kept");

  try {
    file.save();
    FAIL() << "save should fail";
  } catch (const db::SettingsFileError& error) {
    // The message names the exact path that could not be written.
    EXPECT_EQ(std::string(error.what()), "Unable to write to " + path.string());
  }
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_EQ(readBytes(path / "inside.txt"), "kept");
  // No half-written file is left beside it.
  std::vector<std::string> names;
  // Listing the temporary folder shows only the original name, so the failed save left no extra
  // file there.
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_THAT(names, ::testing::ElementsAre("zarer.ini"));
}

TEST(IniFileSave, TheSavedFileKeepsThePermissionsItHad) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows files carry no owner-only permission bits";
#endif
  namespace fs = std::filesystem;
  TempFolder folder;
  const auto path = folder / "zarer.ini";
  // Both an owner-only mode and a world-readable mode are checked. update writes the callback's
  // change, and the saved file must keep the mode it had before.
  for (fs::perms kept : {fs::perms::owner_read | fs::perms::owner_write,
                         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                             fs::perms::others_read}) {
    writeBytes(path, "[SECURITY]\nPASSWORD=old\n");
    fs::permissions(path, kept);
    IniFile::update(path, [](IniFile& file) { file.writeString("SECURITY", "PASSWORD", "new"); });
    EXPECT_EQ(readBytes(path), "[SECURITY]\nPASSWORD=new\n");
    // Masking with perms::all compares only the permission bits.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, kept);
  }
}

TEST(IniFileLoad, MissingOrUnreadableFilesAreReported) {
  TempFolder folder;
  // exists is false both for an absent path and for a folder.
  EXPECT_FALSE(IniFile::exists(folder / "zarer.ini"));
  EXPECT_FALSE(IniFile::exists(folder.path()));
  try {
    IniFile::load(folder / "zarer.ini");
    FAIL() << "load should fail";
  } catch (const db::SettingsFileError& error) {
    // The load error names the file it could not read.
    EXPECT_THAT(error.what(), HasSubstr("zarer.ini"));
  }
  EXPECT_THROW(IniFile::load(folder.path()), db::SettingsFileError);
}

// Each update reads the counter and writes it back plus one. If two updates interleaved, one
// increment would be lost and the total would fall below 200 (8 threads times 25 rounds); a
// default of -1 would show up if the value were ever unreadable.
TEST(IniFileUpdate, ConcurrentUpdatesApplyOneAfterTheOther) {
  TempFolder folder;
  const auto path = folder / "zarer.ini";
  writeBytes(path, "[COUNT]\nvalue=0\n[KEEP]\nx=1\n");
  constexpr int kThreads = 8;
  constexpr int kRounds = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&path] {
      for (int i = 0; i < kRounds; ++i) {
        IniFile::update(path, [](IniFile& file) {
          int value = file.readInteger("COUNT", "value", -1);
          file.writeString("COUNT", "value", std::to_string(value + 1));
        });
      }
    });
  }
  for (auto& thread : threads) thread.join();
  IniFile file = IniFile::load(path);
  EXPECT_EQ(file.readInteger("COUNT", "value", -1), kThreads * kRounds);
  // The untouched KEEP section must survive all 200 saves.
  EXPECT_EQ(file.value("KEEP", "x"), "1");
}

}  // namespace
