#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/connection.h"
#include "data/value.h"

namespace workspace {

// Whether the text is a month key "yyyymm": a Gregorian year of four digits
// (1900 to 2399) and a month from 01 to 12.
bool isMonthKey(std::string_view text);

// Tells the user why an operation cannot go on (an information box with an
// OK button) and abandons it silently; nothing has been written.
[[noreturn]] void refuse(const std::string& message);

// The number in the first column of the first row the statement gives, run
// on the connection with the named parameters; 0 when it gives no row.
int64_t countOf(data::Connection& connection, std::vector<std::string> statement,
                std::initializer_list<std::pair<const char*, data::Value>> params);

}  // namespace workspace
