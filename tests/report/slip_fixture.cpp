/*
 * Supplies the slip tests with paths into the source tree, in-memory payslip data and scratch
 * folders. sourceDir finds the tree, and slipTemplate and fontConfig name files under it. SlipData
 * fills three linked MemoryDataSet tables and hands them to payslip::bindSlipData, and TempDir
 * makes a uniquely named folder that it removes when destroyed.
 */
#include "slip_fixture.h"

#include <atomic>
#include <cstdlib>
#include <random>

#include "payslip/slip_data.h"

namespace report::testing {

std::filesystem::path sourceDir() {
  // The environment variable wins; otherwise the search climbs from the working folder until the
  // template file is found.
  if (const char* dir = std::getenv("QUENDAR_SOURCE_DIR")) return dir;
  std::filesystem::path at = std::filesystem::current_path();
  while (!at.empty() && !std::filesystem::exists(at / "files/report/salary.fr3")) {
    // The root is its own parent, so the climb stops there and returns the root when the template
    // is nowhere above.
    if (at == at.parent_path()) break;
    at = at.parent_path();
  }
  return at;
}

std::filesystem::path slipTemplate() {
  return sourceDir() / "files/report/salary.fr3";
}
std::filesystem::path fontConfig() {
  return sourceDir() / "files/report/fonts.conf";
}

SlipData::SlipData() {
  // Links each income and deduction row to the person row with the same code.
  income.linkTo(persons, "code", "code");
  deductions.linkTo(persons, "code", "code");
}

void SlipData::addPerson(const std::string& code, const std::string& name) {
  persons.addRow({{"code", data::Value(code)}, {"name", data::Value(name)}});
}

void SlipData::addIncome(const std::string& code, const std::string& item, const char* money) {
  // money must be text that Currency::parse accepts, since its result is dereferenced directly.
  income.addRow({{"code", data::Value(code)},
                 {"Dlname", data::Value(item)},
                 {"money", data::Value(*data::Currency::parse(money))}});
}

void SlipData::addDeduction(const std::string& code, const std::string& item, const char* money) {
  deductions.addRow({{"code", data::Value(code)},
                     {"Dlname", data::Value(item)},
                     {"money", data::Value(*data::Currency::parse(money))}});
}

void SlipData::bind(Report& report, data::DateTime month) {
  payslip::bindSlipData(report, persons, income, deductions, month);
}

TempDir::TempDir() {
  // The counter is atomic and shared by every TempDir in the process, so folders made at once in
  // several threads still get different names even if the random numbers repeat.
  static std::atomic<int> counter{0};
  std::random_device random;
  path_ = std::filesystem::temp_directory_path() /
          ("quendar-report-" + std::to_string(random()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // The error_code overload keeps remove_all from throwing out of the destructor; a failed removal
  // is ignored.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace report::testing
