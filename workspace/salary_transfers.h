#pragma once

#include <string>
#include <vector>

#include "data/connection.h"
#include "data/format.h"
#include "payslip/ktb_file.h"
#include "workspace/pay_day_checks.h"

namespace workspace {

// Who is paid by the bank's salary file of a month, and who is left out.
struct SalaryTransfers {
  // By person code: the name, the account's digits and the net pay in satang.
  std::vector<payslip::KtbPayee> payees;
  // The persons with lines whose pay cannot be sent, each with why, in Thai.
  std::vector<PayDayFinding> leftOut;
};

// The net pay (income less deductions, told apart as the entry lists tell
// them) of each person of a data group with lines in a month ("yyyymm"). A
// person whose net pay is zero or less, or whose account is not ten digits,
// is left out. Amounts in the reasons are written with the settings given.
SalaryTransfers salaryTransfers(data::Connection& connection, const std::string& group,
                                const std::string& month, const data::FormatSettings& settings);

}  // namespace workspace
