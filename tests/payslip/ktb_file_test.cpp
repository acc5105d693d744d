// Krungthai Bank's direct-credit salary file, read back field by field.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "payslip/ktb_file.h"
#include "payslip/ktb_layout.h"

namespace {

using payslip::KtbFileError;
using payslip::KtbPayee;
using payslip::KtbSettings;

// The debit account and branch are written with dashes removed and zero-padded: "981-0-12345-6"
// becomes the eleven digits "09810123456" at position 35 and branch "981" becomes "0981" at 31.
const KtbSettings kSettings{.companyId = "QDR0001",
                            .debitAccount = "981-0-12345-6",
                            .branch = "981",
                            .senderName = "อบจ.เควนดาร์"};

// Amounts are in satang: 3046825 is 30,468.25 baht and 100 is one baht, so the header total is
// 3046925.
const std::vector<KtbPayee> kPayees{
    {.code = "650001", .name = "นายสมชาย ใจดี", .account = "981-2-34501-1", .satang = 3046825},
    {.code = "650002", .name = "Pim Srisuk", .account = "6620198765", .satang = 100}};

// The file's records, each without its carriage return.
std::vector<std::string> records(const std::string& file) {
  // Records end in a carriage return alone; a stray newline would stay inside a record and fail
  // the first test's check.
  std::vector<std::string> out;
  size_t from = 0;
  for (size_t end; (end = file.find('\r', from)) != std::string::npos; from = end + 1)
    out.push_back(file.substr(from, end - from));
  // Anything after the last carriage return is reported, so a file must end with one.
  EXPECT_EQ(from, file.size()) << "bytes after the last carriage return";
  return out;
}

// A field as the bank counts positions, from 1.
std::string field(const std::string& record, int start, int length) {
  // Bank position 20 with length 19 reads string indices 19 to 37.
  return record.substr(static_cast<size_t>(start - 1), static_cast<size_t>(length));
}

// Three records of 498 characters, each followed by a carriage return, give 3 × 499 = 1497 bytes.
TEST(KtbSalaryFile, WritesAHeaderAndOneDetailPerPersonEachOfTheFullLength) {
  const std::string file =
      payslip::ktbSalaryFile(kPayees, kSettings, data::DateTime::date(2026, 12, 25));
  const std::vector<std::string> lines = records(file);
  ASSERT_EQ(lines.size(), 3u);
  for (const std::string& line : lines) {
    EXPECT_EQ(line.size(), 498u);
    EXPECT_EQ(line.find('\n'), std::string::npos);
  }
  EXPECT_EQ(file.size(), 3u * 499u);

  struct Case {
    int record;
    int start;
    int length;
    std::string expected;
  };
  // The payee account "981-2-34501-1" reduces to ten digits "9812345011", padded to eleven as
  // "09812345011", and its first three digits give the receiving branch "0981"; for "6620198765"
  // the branch is "0662"; the count field holds 2 and the date 25 December 2026 prints as
  // "25122026".
  const Case cases[] = {
      // Header: 10 1, batch, sending bank, count, total in satang, date, C, company ID.
      {0, 1, 3, "101"},
      {0, 4, 6, "000001"},
      {0, 10, 3, "006"},
      {0, 13, 7, "0000002"},
      {0, 20, 19, "0000000000003046925"},
      {0, 39, 8, "25122026"},
      {0, 47, 1, "C"},
      {0, 48, 8, "00000000"},
      {0, 56, 16, "QDR0001         "},
      {0, 92, 407, std::string(407, ' ')},
      // First detail: receiving bank, branch from the account, account,
      // sending side, date, salary service, amount, reference, running number.
      {1, 1, 3, "102"},
      {1, 10, 3, "006"},
      {1, 13, 4, "0981"},
      {1, 17, 11, "09812345011"},
      {1, 28, 3, "006"},
      {1, 31, 4, "0981"},
      {1, 35, 11, "09810123456"},
      {1, 46, 8, "25122026"},
      {1, 54, 4, "0200"},
      {1, 58, 17, "00000000003046825"},
      {1, 353, 18, "650001            "},
      {1, 393, 6, "000001"},
      {1, 399, 2, "09"},
      {1, 401, 98, std::string(60, ' ') + "0000" + std::string(34, ' ')},
      // Second detail: one baht exactly, the next running number.
      {2, 13, 4, "0662"},
      {2, 17, 11, "06620198765"},
      {2, 58, 17, "00000000000000100"},
      {2, 93, 100, "Pim Srisuk" + std::string(90, ' ')},
      {2, 393, 6, "000002"},
  };
  // Every case names its record and start position, so a failure points straight at the field.
  for (const Case& c : cases)
    EXPECT_EQ(field(lines[c.record], c.start, c.length), c.expected)
        << "record " << c.record << " at " << c.start;
}

// 250 payees paying i × 123457 satang sum to 123457 × 31375 = 3,873,463,375; the header count and
// total must match the details, and running numbers go 1 to 250 in record order.
TEST(KtbSalaryFile, HeaderCountAndTotalEqualTheDetails) {
  std::vector<KtbPayee> payees;
  int64_t expected = 0;
  for (int i = 1; i <= 250; ++i) {
    payees.push_back({std::to_string(650000 + i), "P", "9812345011", i * 123457LL});
    expected += i * 123457LL;
  }
  const std::vector<std::string> lines =
      records(payslip::ktbSalaryFile(payees, kSettings, data::DateTime::date(2027, 1, 2)));
  ASSERT_EQ(lines.size(), 251u);
  int64_t total = 0;
  for (size_t i = 1; i < lines.size(); ++i) {
    total += std::stoll(field(lines[i], 58, 17));
    EXPECT_EQ(std::stoi(field(lines[i], 393, 6)), static_cast<int>(i));
  }
  EXPECT_EQ(total, expected);
  EXPECT_EQ(std::stoll(field(lines[0], 20, 19)), total);
  EXPECT_EQ(std::stoi(field(lines[0], 13, 7)), 250);
}

// The same date appears in the header at 39 and in each detail at 46; 29 February 2028 checks a
// leap day.
TEST(KtbSalaryFile, WritesTheEffectiveDateAsDayMonthGregorianYear) {
  const std::pair<data::DateTime, const char*> cases[] = {
      {data::DateTime::date(2026, 1, 5), "05012026"},
      {data::DateTime::date(2027, 12, 31), "31122027"},
      {data::DateTime::date(2028, 2, 29), "29022028"},
  };
  for (const auto& [date, expected] : cases) {
    const std::vector<std::string> lines =
        records(payslip::ktbSalaryFile(kPayees, kSettings, date));
    EXPECT_EQ(field(lines[0], 39, 8), expected);
    EXPECT_EQ(field(lines[1], 46, 8), expected);
  }
}

// Each Thai character becomes one TIS-620 byte, so the 13-character name fills 13 bytes and 87
// spaces of its 100-byte field; the sender name at 193 takes 12 bytes and 88 spaces.
TEST(KtbSalaryFile, NamesAreTis620PaddedAndCutByBytes) {
  // Thirteen characters: thirteen bytes in TIS-620 (UTF-8 would take 37).
  const std::string somchai = "\xB9\xD2\xC2\xCA\xC1\xAA\xD2\xC2 \xE3\xA8\xB4\xD5";
  ASSERT_EQ(payslip::toTis620("นายสมชาย ใจดี"), somchai);
  const std::vector<std::string> lines =
      records(payslip::ktbSalaryFile(kPayees, kSettings, data::DateTime::date(2026, 12, 25)));
  EXPECT_EQ(field(lines[1], 93, 100), somchai + std::string(87, ' '));
  EXPECT_EQ(field(lines[1], 193, 100),
            payslip::toTis620("อบจ.เควนดาร์") + std::string(100 - 12, ' '));

  // A name longer than its field is cut at 100 bytes; the record keeps its length.
  std::string longName;
  for (int i = 0; i < 120; ++i) longName += "ก";
  std::vector<KtbPayee> payees{{"650009", longName, "9812345011", 1}};
  const std::vector<std::string> cut =
      records(payslip::ktbSalaryFile(payees, kSettings, data::DateTime::date(2026, 12, 25)));
  EXPECT_EQ(cut[1].size(), 498u);
  EXPECT_EQ(field(cut[1], 93, 100), std::string(100, '\xA1'));
}

TEST(KtbSalaryFile, Tis620CoversTheThaiBlockAndMarksTheRest) {
  const std::pair<std::string, std::string> cases[] = {
      {"ก", "\xA1"},     {"๛", "\xFB"},      {"฿", "\xDF"},
      {"ฺ", "\xDA"},      {"A-1 z", "A-1 z"}, {"€", "?"},
      {"\xC2\xA0", "?"}, {"日本", "??"},     {"นาย Tom", "\xB9\xD2\xC2 Tom"},
  };
  for (const auto& [utf8, tis] : cases) EXPECT_EQ(payslip::toTis620(utf8), tis) << utf8;
}

// Each refused input throws KtbFileError whose Thai reason names the field, and for a payee also
// the payee's code and name.
TEST(KtbSalaryFile, RefusesWhatTheBankCouldNotReadWithAThaiReason) {
  const auto payee = [](std::string account, int64_t satang) {
    return std::vector<KtbPayee>{{"650001", "นายสมชาย ใจดี", std::move(account), satang}};
  };
  KtbSettings noCompany = kSettings;
  noCompany.companyId = "";
  KtbSettings shortDebit = kSettings;
  shortDebit.debitAccount = "981-0-1234";
  KtbSettings longBranch = kSettings;
  longBranch.branch = "09811";
  KtbSettings letterBranch = kSettings;
  letterBranch.branch = "B981";
  struct Case {
    std::vector<KtbPayee> payees;
    KtbSettings settings;
    const char* reason;
  };
  // Worked limits: "981-0-1234" has 8 digits, below the 10 a debit account needs; "09811" is five
  // digits for a four-digit branch; 10^17 satang needs 18 digits, one more than the 17-digit
  // amount field holds.
  const Case cases[] = {
      {payee("9812345011", 100), noCompany, "รหัสบริษัท"},
      {payee("9812345011", 100), shortDebit, "บัญชีที่ตัดเงิน"},
      {payee("9812345011", 100), longBranch, "รหัสสาขาของบัญชีที่ตัดเงิน (branch) ยาวเกิน 4 หลัก"},
      {payee("9812345011", 100), letterBranch, "ต้องเป็นตัวเลขเท่านั้น"},
      {payee("", 100), kSettings, "เลขที่บัญชีผู้รับ ของ 650001 นายสมชาย ใจดี ต้องเป็นตัวเลข 10 หลัก"},
      {payee("981-2-3450", 100), kSettings, "ต้องเป็นตัวเลข 10 หลัก"},
      {payee("98123450x1", 100), kSettings, "ต้องเป็นตัวเลข 10 หลัก"},
      {payee("9812345011", 0), kSettings, "ยอดโอน ของ 650001 นายสมชาย ใจดี ต้องมากกว่าศูนย์"},
      {payee("9812345011", 100000000000000000LL), kSettings, "ยอดโอน ของ 650001"},
  };
  for (const Case& c : cases) {
    try {
      payslip::ktbSalaryFile(c.payees, c.settings, data::DateTime::date(2026, 12, 25));
      ADD_FAILURE() << "accepted: " << c.reason;
    } catch (const KtbFileError& e) {
      EXPECT_THAT(e.what(), testing::HasSubstr(c.reason));
    }
  }
}

// With no payees only the header is written, and its count and total (positions 13 to 38, 7 + 19
// digits) are all zeros.
TEST(KtbSalaryFile, AnEmptyListGivesTheHeaderAlone) {
  const std::vector<std::string> lines =
      records(payslip::ktbSalaryFile({}, kSettings, data::DateTime::date(2026, 12, 25)));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(field(lines[0], 13, 26), std::string(26, '0'));
}

}  // namespace
