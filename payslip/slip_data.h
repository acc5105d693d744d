#pragma once

#include <functional>
#include <string>

#include "data/value.h"
#include "report/data_set.h"
#include "report/report.h"

namespace payslip {

// The names under which the slip template reads the register and the
// person's income and deduction lists.
inline constexpr const char* kRegisterDataSet = "frxDBDataset1";
inline constexpr const char* kIncomeDataSet = "frxDBDataset2";
inline constexpr const char* kDeductionDataSet = "frxDBDataset3";

// Gives the date whose month and year the slip's heading shows; asked each
// time the template needs it, so a picker is read at the moment of printing.
using MonthSource = std::function<data::DateTime()>;

// The name under which the template reads the organisation's full name, the
// first line of the slip's heading.
inline constexpr const char* kOrganisationNameVariable = "OrganisationName";

// Answers the template's own names for the month: DateSalary is the date,
// YearSalary its year in the Buddhist era (Gregorian year + 543). Any other
// name keeps its value.
void answerSlipValue(const std::string& name, const data::DateTime& month, data::Value& value);

// Binds a loaded slip report to a register and its two entry lists, and
// answers DateSalary and YearSalary from the month source and
// OrganisationName with the organisation's name. The report reads the data
// sets and never owns or closes them.
void bindSlipData(report::Report& report, report::DataSet& persons, report::DataSet& income,
                  report::DataSet& deductions, MonthSource month,
                  std::string organisationName = {});

// The same for a fixed month.
void bindSlipData(report::Report& report, report::DataSet& persons, report::DataSet& income,
                  report::DataSet& deductions, const data::DateTime& month,
                  std::string organisationName = {});

}  // namespace payslip
