#pragma once

#include <string>

#include "data/format.h"
#include "data/value.h"

// The running total of a grid's amount column, kept in the column's
// accumulator while the grid sends its rows. Amounts near the ends of the
// money type's range may add up beyond it: such a total is kept as that fact
// and shows as a Thai text, so that the grid still sends its rows.
void addToAmountTotal(data::Value& total, const data::Value& amount);

// The total as the totals row shows it in the settings, "฿ 1,500.00 ".
std::string amountTotalText(const data::Value& total, const data::FormatSettings& settings);
