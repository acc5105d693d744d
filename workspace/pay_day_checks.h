#pragma once

#include <string>
#include <vector>

#include "data/connection.h"
#include "data/format.h"

namespace workspace {

// One thing to put right before a month is paid: the person it concerns and
// what is wrong, in Thai.
struct PayDayFinding {
  std::string code;
  std::string name;
  std::string problem;
};

// Whether a bank account number has ten digits once its dashes are removed
// (and nothing else besides).
bool isTenDigitAccount(const std::string& account);

// The findings for the persons of a data group in a month ("yyyymm"), by
// person code: a negative net pay, a missing or malformed bank account of a
// person with lines, a person of the register without any line, two lines of
// one item for one person, and lines of an item that is switched off. Income
// and deduction items are told apart as the entry lists tell them. Amounts
// are written with the settings given.
std::vector<PayDayFinding> payDayFindings(data::Connection& connection, const std::string& group,
                                          const std::string& month,
                                          const data::FormatSettings& settings);

}  // namespace workspace
