#pragma once

#include <string_view>

namespace db {

// The SQLite schema: the nine tables with the rules that make SQLite behave
// like SQL Server where the program relies on it.
std::string_view sqliteSchemaScript();

// The demo data: reference tables, accounts, persons, items and payment lines
// of several months. Runs on a database that holds the schema and no rows.
std::string_view demoDataScript();

}  // namespace db
