#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/connection.h"
#include "data/format.h"
#include "data/query.h"
#include "data/value.h"
#include "data/write_generator.h"
#include "web/db_grid.h"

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

// Field names compared as the database compares them: without regard to case.
bool sameName(std::string_view a, std::string_view b);

// Refuses an operation on a list of lines while its master inserts a row or
// holds an unsaved change of the linked key: the lines would go to a master
// row that may never be saved.
void refuseWhileMasterUnsaved(const data::Query& lines, const char* message);

// Tells why the lines of a month ("yyyymm") may not change; empty when they
// may.
using MonthLock = std::function<std::string(const std::string& month)>;

// Guards a list of lines against its unsaved master: inserting, editing,
// re-reading and deleting a line are refused with message while the master
// is unsaved. An insert that may go on then runs beforeInsert. With a month
// lock, inserting into the listed month (the list's :montid) and editing or
// deleting a line of a locked month are refused with the lock's text.
void guardLinesAgainstUnsavedMaster(data::Query& lines, const char* message,
                                    std::function<void()> beforeInsert, MonthLock monthLock = {});

// Refuses with the lock's text when the month is locked.
void refuseIfMonthLocked(const MonthLock& monthLock, const std::string& month);

// What every list of payment lines writes: only the line's own columns, the
// database giving the key; a posted line is read back with its joined names.
data::UpdateSpec paymentWriteSpec();

// The look of every grid of payment lines: a row editor over the whole row,
// row numbers, lines and the totals row.
void styleLinesGrid(web::DBGrid& grid);

// Adds a line's amount to the running total of the amount column while the
// grid sends its rows; an empty amount counts as zero.
void addToLinesTotal(web::GridColumn& column, const data::Value& amount);

// The totals row of a lines grid: label under the column labelField, the
// total under the amount column in the settings; each accumulator is emptied
// once its text is made.
void linesTotalText(web::GridColumn& column, web::CellAttribs& attribs, std::string& result,
                    std::string_view labelField, const char* label,
                    const data::FormatSettings& settings);

}  // namespace workspace
