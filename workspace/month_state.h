#pragma once

#include <string>

#include "data/connection.h"
#include "workspace/change_trail.h"

namespace workspace {

// A month key "yyyymm" as the month bar shows it, in the Buddhist era:
// "07/2565" for 202207. Text that is no month key comes back as it is.
std::string monthBarText(const std::string& monthKey);

// Whether the data group's month is closed. A database without the month
// state table has no closed month.
bool monthClosed(data::Connection& connection, const std::string& groupdata,
                 const std::string& monthKey);

// The refusal of a change to a line of a closed month.
std::string closedMonthMessage(const std::string& monthKey);

// Empty when the group's month is open; else the refusal of a change to its
// lines.
std::string closedMonthRefusal(data::Connection& connection, const std::string& groupdata,
                               const std::string& monthKey);

// Closing and re-opening the trail's group's month, each with its trail row
// in one transaction. The answer is empty when done, else the Thai reason it
// was not (the tables are missing, the month is already so, no reason given
// for a re-open); nothing is written then.
std::string closeMonth(data::Connection& connection, ChangeTrail& trail,
                       const std::string& monthKey);
std::string reopenMonth(data::Connection& connection, ChangeTrail& trail,
                        const std::string& monthKey, const std::string& reason);

}  // namespace workspace
