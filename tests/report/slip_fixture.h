#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/value.h"
#include "report/memory_data_set.h"
#include "report/report.h"

namespace report::testing {

// The source tree, as CTest names it, or found from the working folder.
std::filesystem::path sourceDir();
std::filesystem::path slipTemplate();
std::filesystem::path fontConfig();

// One line of a person's income or deduction list.
struct Entry {
  std::string code;
  std::string item;
  data::Currency money;
};

// Stand-ins for the register and the two entry lists, linked by code as the
// workspace links them.
struct SlipData {
  MemoryDataSet persons{{"code", "name"}};
  MemoryDataSet income{{"code", "Dlname", "money"}};
  MemoryDataSet deductions{{"code", "Dlname", "money"}};

  SlipData();
  void addPerson(const std::string& code, const std::string& name);
  void addIncome(const std::string& code, const std::string& item, const char* money);
  void addDeduction(const std::string& code, const std::string& item, const char* money);
  // Binds the three sets and a callback answering DateSalary and YearSalary for the date.
  void bind(Report& report, data::DateTime month);
};

// A fresh folder for output files, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace report::testing
