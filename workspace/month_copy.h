#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/connection.h"
#include "data/value.h"

namespace workspace {

// The month key "yyyymm" of the month before the given one.
std::string monthBefore(const std::string& monthKey);

// An item with lines in the month to copy from, as the copy offers it.
struct CopySourceItem {
  std::string lcode;
  std::string name;
  // The item's status: items switched off are not offered ticked.
  bool active = true;
  int64_t lines = 0;
  data::Currency total;
};

// What one copy is asked to do: the lines of the ticked items of the persons
// of a data group, from one month into another.
struct MonthCopyRequest {
  std::string group;
  std::string sourceMonth;
  std::string targetMonth;
  std::vector<std::string> items;
};

struct MonthCopyOutcome {
  int64_t copied = 0;
  // Lines of the source month left out because the person already has a
  // line of that item in the target month.
  int64_t skipped = 0;
};

// Carries a month's payment lines forward for the persons of a data group.
// A line is written only where the person has no line of its item in the
// target month, so a copy never overwrites nor doubles a line and a second
// run adds nothing. The copy is one transaction: all of it or none of it.
class MonthCopy {
 public:
  explicit MonthCopy(data::Connection& connection) : connection_(connection) {}

  // The items with lines of the group's persons in the month, by item code.
  std::vector<CopySourceItem> sourceItems(const std::string& group, const std::string& month);

  // Copies; nothing at all is written when anything fails (the error goes on).
  MonthCopyOutcome copy(const MonthCopyRequest& request);

  // Both run inside the copy's transaction; either may throw to undo the
  // whole copy. The first runs before any line is written and refuses a
  // target month that takes no more changes; the second records the lines
  // written, which are the target month's lines of the group with an id
  // above the one it is given. Neither does anything until set.
  std::function<void(const MonthCopyRequest&)> refuseUnlessTargetOpen;
  std::function<void(const MonthCopyRequest&, int64_t lastIdBefore)> recordCopiedLines;

 private:
  int64_t scalar(const std::vector<std::string>& statement, const MonthCopyRequest& request);
  int64_t run(const std::vector<std::string>& statement, const MonthCopyRequest& request);

  data::Connection& connection_;
};

}  // namespace workspace
