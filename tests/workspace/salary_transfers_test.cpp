// Who the bank's salary file pays, on the demo database: each person's net
// pay of the month, and the persons left out with why.
#include <gmock/gmock.h>

#include "workspace/salary_transfers.h"
#include "workspace_fixture.h"

namespace workspace_test {
namespace {

class SalaryTransfersTest : public WorkspaceFixture {
 protected:
  workspace::SalaryTransfers transfers(const std::string& group, const std::string& month) {
    data::Connection connection;
    connection.setProviderName(data::Connection::kSqlite);
    connection.setDatabase(databaseFile().string());
    return workspace::salaryTransfers(connection, group, month, data::FormatSettings{});
  }
};

std::vector<std::string> paid(const workspace::SalaryTransfers& transfers) {
  std::vector<std::string> rows;
  for (const payslip::KtbPayee& p : transfers.payees)
    rows.push_back(p.code + " " + p.account + " " + std::to_string(p.satang));
  return rows;
}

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

}  // namespace
}  // namespace workspace_test
