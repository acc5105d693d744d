#pragma once

#include <cstdint>

namespace workspace_test {

// True where the build counts the statements SQLite runs (the linker wraps
// its step call; GNU-style linkers only).
bool statementsCounted();

// Statements SQLite has begun to run in this process: each execution of a
// prepared statement counts once, however many rows it steps through, so a
// statement kept and run again counts again. Round trips, as a server
// database would see them.
uint64_t statementsRun();

}  // namespace workspace_test
