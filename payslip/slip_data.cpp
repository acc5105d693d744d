/*
 * Connects a pay-slip report to its three data sets and answers the template's month and
 * organisation-name variables through a value callback.
 */
#include "payslip/slip_data.h"

#include <utility>

namespace payslip {

void answerSlipValue(const std::string& name, const data::DateTime& month, data::Value& value) {
  if (name == "DateSalary") value = data::Value(month);
  // Example: a month in 2024 gives YearSalary 2567.
  if (name == "YearSalary") value = data::Value(static_cast<int32_t>(month.year + 543));
}

void bindSlipData(report::Report& report, report::DataSet& persons, report::DataSet& income,
                  report::DataSet& deductions, MonthSource month, std::string organisationName) {
  report.setDataSet(kRegisterDataSet, &persons);
  report.setDataSet(kIncomeDataSet, &income);
  report.setDataSet(kDeductionDataSet, &deductions);
  // The callback owns moved copies of the month source and name and calls the source on each
  // lookup; names it does not know keep their values.
  report.setValueCallback(
      [month = std::move(month), organisationName = std::move(organisationName)](
          const std::string& name, data::Value& value) {
        if (name == "DateSalary" || name == "YearSalary") answerSlipValue(name, month(), value);
        if (name == kOrganisationNameVariable) value = data::Value(organisationName);
      });
}

void bindSlipData(report::Report& report, report::DataSet& persons, report::DataSet& income,
                  report::DataSet& deductions, const data::DateTime& month,
                  std::string organisationName) {
  // Wraps the fixed date in a lambda holding its own copy, so the caller's date need not outlive
  // the report.
  bindSlipData(
      report, persons, income, deductions, [month] { return month; }, std::move(organisationName));
}

}  // namespace payslip
