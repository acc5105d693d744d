#include "workspace/month_copy.h"

#include <exception>
#include <string>
#include <utility>

#include "data/query.h"
#include "data/transaction.h"

namespace workspace {
namespace {

// The ticked items as a list of parameters ":item0, :item1, ...": only the
// parameter names enter the statement, never an item code.
std::string itemParameters(const MonthCopyRequest& request) {
  std::string list;
  for (size_t i = 0; i < request.items.size(); ++i) {
    if (i > 0) list += ", ";
    list += ":item" + std::to_string(i);
  }
  return list;
}

void bind(data::Query& query, const MonthCopyRequest& request) {
  const std::pair<const char*, const std::string*> named[] = {{"groupdata", &request.group},
                                                              {"source", &request.sourceMonth},
                                                              {"target", &request.targetMonth}};
  for (const auto& [name, value] : named) {
    if (query.params().find(name)) query.params().setValue(name, data::Value(*value));
  }
  for (size_t i = 0; i < request.items.size(); ++i) {
    const std::string name = "item" + std::to_string(i);
    if (query.params().find(name)) query.params().setValue(name, data::Value(request.items[i]));
  }
}

// The ticked items' lines of the group's persons in the source month.
std::vector<std::string> sourceLines(const MonthCopyRequest& request, const char* select) {
  return {
      select,
      "FROM payment AS P",
      "INNER JOIN employees AS E",
      "ON P.code = E.code",
      "WHERE E.groupdata = :groupdata",
      "AND P.montid = :source",
      "AND P.lcode IN (" + itemParameters(request) + ")",
  };
}

}  // namespace

std::string monthBefore(const std::string& monthKey) {
  int year = std::stoi(monthKey.substr(0, 4));
  int month = std::stoi(monthKey.substr(4, 2)) - 1;
  if (month == 0) {
    month = 12;
    --year;
  }
  return std::to_string(year) + (month < 10 ? "0" : "") + std::to_string(month);
}

std::vector<CopySourceItem> MonthCopy::sourceItems(const std::string& group,
                                                   const std::string& month) {
  data::Query query(connection_);
  query.setSql({
      "SELECT P.lcode, D.lname, D.cstat, COUNT(*) AS linecount,",
      "CAST(SUM(P.money) AS float) AS total",
      "FROM payment AS P",
      "INNER JOIN employees AS E",
      "ON P.code = E.code",
      "LEFT OUTER JOIN datalist AS D",
      "ON P.lcode = D.lcode",
      "WHERE E.groupdata = :groupdata",
      "AND P.montid = :montid",
      "GROUP BY P.lcode, D.lname, D.cstat",
      "ORDER BY P.lcode",
  });
  query.params().setValue("groupdata", data::Value(group));
  query.params().setValue("montid", data::Value(month));
  // The total is read as a double (exact far beyond any month's total): the
  // embedded database would otherwise give the column the type of its first
  // value, and a whole first total would cut the others to whole numbers.
  query.open();
  std::vector<CopySourceItem> items;
  for (int row = 0; row < query.recordCount(); ++row) {
    CopySourceItem item;
    item.lcode = query.valueAt(row, 0).asText();
    item.name = query.valueAt(row, 1).asText();
    // A line whose item is missing from the catalogue counts as off: nobody
    // said it recurs.
    const data::Value status = query.valueAt(row, 2);
    item.active = !status.isNull() && status.asBool();
    item.lines = query.valueAt(row, 3).asInteger();
    const data::Value total = query.valueAt(row, 4);
    item.total = total.isNull() ? data::Currency() : total.asCurrency();
    items.push_back(std::move(item));
  }
  return items;
}

MonthCopyOutcome MonthCopy::copy(const MonthCopyRequest& request) {
  MonthCopyOutcome outcome;
  if (request.items.empty()) return outcome;
  data::Transaction transaction(connection_);
  if (refuseUnlessTargetOpen) refuseUnlessTargetOpen(request);
  const int64_t offered = scalar(sourceLines(request, "SELECT COUNT(*) AS n"), request);
  const int64_t lastId =
      recordCopiedLines ? scalar({"SELECT COALESCE(MAX(id), 0) AS n FROM payment"}, request) : 0;
  // One statement writes every line: the database does the work in one
  // pass, and the time the lock is held stays short for other sessions.
  std::vector<std::string> insert = {
      "INSERT INTO payment (montid, code, lcode, money)",
  };
  for (std::string& line : sourceLines(request, "SELECT :target, P.code, P.lcode, P.money"))
    insert.push_back(std::move(line));
  insert.insert(insert.end(), {
                                  "AND NOT EXISTS (SELECT 1 FROM payment AS T",
                                  "WHERE T.montid = :target",
                                  "AND T.code = P.code",
                                  "AND T.lcode = P.lcode)",
                                  "ORDER BY P.code, P.lcode, P.id",
                              });
  outcome.copied = run(insert, request);
  outcome.skipped = offered - outcome.copied;
  if (recordCopiedLines) recordCopiedLines(request, lastId);
  transaction.commit();
  return outcome;
}

int64_t MonthCopy::scalar(const std::vector<std::string>& statement,
                          const MonthCopyRequest& request) {
  data::Query query(connection_);
  query.setSql(statement);
  bind(query, request);
  query.open();
  return query.isEmpty() || query.value(0).isNull() ? 0 : query.value(0).asInteger();
}

int64_t MonthCopy::run(const std::vector<std::string>& statement, const MonthCopyRequest& request) {
  data::Query query(connection_);
  query.setSql(statement);
  bind(query, request);
  return query.execSql();
}

}  // namespace workspace
