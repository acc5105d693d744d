// Who the bank's salary file pays, on the demo database: each person's net
// pay of the month, and the persons left out with why.
#include <gmock/gmock.h>

#include "payslip/ktb_layout.h"
#include "workspace/salary_file.h"
#include "workspace/salary_transfers.h"
#include "workspace_fixture.h"

namespace workspace_test {
namespace {

// Each helper opens its own connection to the demo database file, so each call reads the data as
// execute left it.
class SalaryTransfersTest : public WorkspaceFixture {
 protected:
  workspace::SalaryTransfers transfers(const std::string& group, const std::string& month) {
    data::Connection connection;
    openDemo(connection);
    return workspace::salaryTransfers(connection, group, month, data::FormatSettings{});
  }
  // Builds group 01's file for a month, passing the organisation name, the transfer date and
  // kToday as today's date.
  workspace::SalaryFile file(const std::string& month, const payslip::KtbSettings& settings,
                             const data::DateTime& effective) {
    data::Connection connection;
    openDemo(connection);
    return workspace::makeSalaryFile(connection, "01", month, settings, "อบจ.เควนดาร์", effective,
                                     kToday, data::FormatSettings{});
  }
  // The date that the file date and the refusals compare with. 13 December 2026 appears in the
  // header as 13122026.
  static constexpr data::DateTime kToday{2026, 12, 13};

 private:
  void openDemo(data::Connection& connection) {
    connection.setProviderName(data::Connection::kSqlite);
    connection.setDatabase(databaseFile().string());
  }
};

// One line per payee, holding the code, the account digits and the net pay in satang. For example,
// 650001 9812345011 2699300 means 26,993.00 baht.
std::vector<std::string> paid(const workspace::SalaryTransfers& transfers) {
  std::vector<std::string> rows;
  for (const payslip::KtbPayee& p : transfers.payees)
    rows.push_back(p.code + " " + p.account + " " + std::to_string(p.satang));
  return rows;
}

// One line per person left out, holding the code, the name and the reason text.
std::vector<std::string> leftOut(const workspace::SalaryTransfers& transfers) {
  std::vector<std::string> rows;
  for (const workspace::PayDayFinding& f : transfers.leftOut)
    rows.push_back(f.code + " " + f.name + ": " + f.problem);
  return rows;
}

TEST_F(SalaryTransfersTest, PaysEachPersonsNetInSatangToTheAccountsDigits) {
  // July of group 01: income items below 200 less deductions above it; the
  // employer's contribution (200) is neither, back pay (050) is income.
  const workspace::SalaryTransfers july = transfers("01", "202207");
  EXPECT_EQ(paid(july),
            (std::vector<std::string>{"650001 9812345011 2699300", "650002 9812345029 2355625",
                                      "650003 9812345037 1882560", "650004 9812345045 2655400",
                                      "650005 9812345053 1938000", "650006 9812345061 1884420",
                                      "650007 9812345070 1725410", "650008 9812345088 2370630"}));
  EXPECT_TRUE(july.leftOut.empty());
  EXPECT_EQ(july.payees[0].name, "นายสมชาย ใจดี");

  // Group 02 holds its own persons only; a month without lines pays nobody.
  for (const payslip::KtbPayee& p : transfers("02", "202207").payees)
    EXPECT_THAT(p.code, testing::StartsWith("66"));
  const workspace::SalaryTransfers empty = transfers("01", "202301");
  EXPECT_TRUE(empty.payees.empty());
  EXPECT_TRUE(empty.leftOut.empty());
}

TEST_F(SalaryTransfersTest, LeavesOutNothingToPayAndAccountsThatAreNotTenDigits) {
  // Three account faults are set up. NULL and blank spaces both give the no-account reason, while
  // 981-2-3450, which has seven digits, gives the not-ten-digits reason with the text as stored.
  execute("UPDATE employees SET banknumber = NULL WHERE code = '650003'");
  execute("UPDATE employees SET banknumber = '981-2-3450' WHERE code = '650004'");
  execute("UPDATE employees SET banknumber = '   ' WHERE code = '650008'");
  // 650005's loan takes all of the month's pay, 650006's more than all of
  // it, and 650007 both owes more than earned and has a mistyped account.
  execute(
      "INSERT INTO payment (montid, code, lcode, money) VALUES ('202207', '650005', '207', "
      "19380), ('202207', '650006', '207', 20000), ('202207', '650007', '207', 17254.11)");
  execute("UPDATE employees SET banknumber = '981-2-345O7-0' WHERE code = '650007'");

  const workspace::SalaryTransfers july = transfers("01", "202207");
  EXPECT_EQ(paid(july),
            (std::vector<std::string>{"650001 9812345011 2699300", "650002 9812345029 2355625"}));
  // Left-out persons are listed in code order, with the net shown in baht to two decimals with
  // thousands separators.
  EXPECT_EQ(leftOut(july), (std::vector<std::string>{
                               "650003 นายวีระพงษ์ ทองมา: ไม่มีเลขที่บัญชีธนาคาร",
                               "650004 นางมาลัย บุญมี: เลขที่บัญชีธนาคารไม่ครบ 10 หลัก: 981-2-3450",
                               "650005 นายประเสริฐ แก้วกล้า: ยอดเงินได้สุทธิเป็นศูนย์หรือติดลบ 0.00",
                               "650006 นางสาวกนกวรรณ พรหมวงศ์: ยอดเงินได้สุทธิเป็นศูนย์หรือติดลบ -1,155.80",
                               "650007 นายอนุชา สายสุวรรณ: ยอดเงินได้สุทธิเป็นศูนย์หรือติดลบ -0.01 "
                               "และเลขที่บัญชีธนาคารไม่ครบ 10 หลัก: 981-2-345O7-0",
                               "650008 นางวรรณา จันทร์เพ็ญ: ไม่มีเลขที่บัญชีธนาคาร",
                           }));
}

const payslip::KtbSettings kBank{
    .companyId = "QDR0000001", .debitAccount = "981-0-00001-5", .branch = "0981", .senderName = ""};

TEST_F(SalaryTransfersTest, TheMonthsFileCarriesItsPersonsAndTheOrganisationAsSender) {
  execute("UPDATE employees SET banknumber = NULL WHERE code = '650003'");
  const workspace::SalaryFile july = file("202207", kBank, kToday);
  ASSERT_EQ(july.refusal, "");
  // The header and the seven persons with an account, each record 498 bytes and a CR.
  ASSERT_EQ(july.bytes.size(), 8u * 499u);
  // Offset 12 holds the record count, 7. Offset 19 holds the 19-digit total in satang, the sum of
  // the seven nets: 2699300+2355625+2655400+1938000+1884420+1725410+2370630 = 15628785. Offset 38
  // holds kToday as day, month and year.
  EXPECT_EQ(july.bytes.substr(12, 7), "0000007");
  EXPECT_EQ(july.bytes.substr(19, 19), "0000000000015628785");
  EXPECT_EQ(july.bytes.substr(38, 8), "13122026");
  // The first detail record starts after the header's 499 bytes. Its amount at offset 57 is
  // 650001's net, and offset 192 holds the organisation name as TIS-620 bytes.
  const std::string first = july.bytes.substr(499, 498);
  EXPECT_EQ(first.substr(57, 17), "00000000002699300");
  EXPECT_EQ(first.substr(192, 12), payslip::toTis620("อบจ.เควนดาร์"));
  ASSERT_EQ(july.transfers.leftOut.size(), 1u);
  EXPECT_EQ(july.transfers.leftOut[0].code, "650003");
}

TEST_F(SalaryTransfersTest, RefusesWithAThaiReasonAndMakesNoFile) {
  payslip::KtbSettings noCompany = kBank;
  noCompany.companyId = "";
  struct Case {
    const char* month;
    payslip::KtbSettings settings;
    data::DateTime effective;
    const char* refusal;
  };
  // An effective date a day or a year before kToday is refused. A month without payment lines is
  // named with its Buddhist-era year, 2023 + 543 = 2566. An empty companyId is also refused. Each
  // refusal yields empty bytes.
  const Case cases[] = {
      {"202207", kBank, {2026, 12, 12}, "วันที่โอนเงินเข้าบัญชีต้องไม่ก่อนวันนี้"},
      {"202207", kBank, {2025, 12, 31}, "วันที่โอนเงินเข้าบัญชีต้องไม่ก่อนวันนี้"},
      {"202301", kBank, kToday, "เดือน 01/2566 ยังไม่มีรายการรับจ่าย จึงสร้างไฟล์โอนเงินไม่ได้"},
      {"202207", noCompany, kToday, "ยังไม่ได้ตั้งค่ารหัสบริษัทที่ธนาคารกำหนด (companyId) ของหน่วยงาน"},
  };
  for (const Case& c : cases) {
    const workspace::SalaryFile made = file(c.month, c.settings, c.effective);
    EXPECT_EQ(made.refusal, c.refusal) << c.month;
    EXPECT_EQ(made.bytes, "") << c.month;
  }

  // With no account left in group 01, the file is refused even though July has lines; the month is
  // shown as 07/2565, since 2022 + 543 = 2565.
  execute("UPDATE employees SET banknumber = NULL WHERE groupdata = '01'");
  EXPECT_EQ(file("202207", kBank, kToday).refusal, "เดือน 07/2565 ไม่มีบุคลากรที่โอนเงินเข้าบัญชีได้");
}

}  // namespace
}  // namespace workspace_test
