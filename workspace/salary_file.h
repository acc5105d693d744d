#pragma once

#include <string>

#include "data/connection.h"
#include "data/format.h"
#include "data/value.h"
#include "payslip/ktb_file.h"
#include "workspace/salary_transfers.h"

namespace workspace {

// The bank's salary file of a month as the user asks for it: the file's
// bytes and who was left out, or why it cannot be made.
struct SalaryFile {
  std::string refusal;  // in Thai; empty when the file was made
  std::string bytes;
  SalaryTransfers transfers;
};

// Makes Krungthai Bank's salary file for the persons of a data group with
// lines in a month ("yyyymm"), to be credited on the effective date. Refused
// for an effective date before today, for a month without lines, when nobody
// can be paid, and when the organisation's bank settings are missing or do
// not fit. The sender's name is the organisation's when the settings give
// none.
SalaryFile makeSalaryFile(data::Connection& connection, const std::string& group,
                          const std::string& month, payslip::KtbSettings settings,
                          const std::string& organisationName, const data::DateTime& effectiveDate,
                          const data::DateTime& today, const data::FormatSettings& format);

}  // namespace workspace
