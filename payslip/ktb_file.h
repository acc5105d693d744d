#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/value.h"

namespace payslip {

// One transfer of the salary file: the person, the name the bank shows, the
// account's digits and the amount in satang.
struct KtbPayee {
  std::string code;
  std::string name;
  std::string account;
  int64_t satang = 0;
};

// The organisation's side of the transfers, as the bank registered it.
struct KtbSettings {
  std::string companyId;
  std::string debitAccount;  // digits, dashes allowed
  std::string branch;        // the debit account's branch, up to four digits
  std::string senderName;
};

// A salary file that cannot be written as asked; what() says why, in Thai.
class KtbFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Text as TIS-620, the code page the bank reads: ASCII as it is, Thai letters
// U+0E01..U+0E5B as bytes 0xA1..0xFB, anything else as '?'.
std::string toTis620(std::string_view utf8);

// Krungthai Bank's direct-credit file for the payees on the effective date:
// a header with their count and total, then one detail each in the given
// order, every record of the layout's length ended by a carriage return.
// Throws KtbFileError when a setting is missing or a value does not fit its
// field.
std::string ktbSalaryFile(const std::vector<KtbPayee>& payees, const KtbSettings& settings,
                          const data::DateTime& effectiveDate);

}  // namespace payslip
