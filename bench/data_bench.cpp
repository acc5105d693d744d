// Times the register and the income list over a SQLite file shaped like the
// payroll database: opening the register of 5,000 persons, and fetching a
// person's income lines again on each of 1,000 scrolls of the register.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "data/connection.h"
#include "data/data_source.h"
#include "data/query.h"

namespace {

using Clock = std::chrono::steady_clock;

// Subtracts start from the steady clock's now and counts the span in fractional milliseconds, so a
// span of 1,500 microseconds gives 1.5; a steady clock is not moved by changes to the wall clock.
double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Builds the payroll-shaped schema and its small look-up tables, then adds persons rows to
// employees and linesPerPerson rows per person to payment; with 5,000 and 4 that is 5,000
// employees and 20,000 payment lines.
void createDatabase(data::Connection& connection, int persons, int linesPerPerson) {
  connection.executeScript(R"(
    CREATE TABLE employees (code nvarchar(6), employid nvarchar(13), name nvarchar(50),
      salary money, positionid nvarchar(5), banknumber nvarchar(15), idcard nvarchar(13),
      dept nvarchar(5), groupdata nvarchar(5), status nvarchar(5), types nvarchar(5),
      icare nvarchar(5), sortby nvarchar(10), sent char(1), password nvarchar(13),
      LastConnect datetime, LastIp nvarchar(20));
    CREATE TABLE payment (montid nvarchar(6), code nvarchar(6), lcode nvarchar(3),
      lname nvarchar(15), lsname nvarchar(8), money money, id integer primary key autoincrement,
      banknumber nvarchar(15), inserted date, updated date, insertBy nvarchar(10),
      updateBy nvarchar(10), sent char(1));
    CREATE INDEX payment_code ON payment (code, montid);
    CREATE TABLE datalist (lcode nvarchar(3), lcase int, lname nvarchar(250), lsname nvarchar(30),
      cstat bit not null, inserted date, updated date, insertBy nvarchar(10),
      updateBy nvarchar(10), sent char(1));
    CREATE TABLE SRtype (tcode nvarchar(5), tname varchar(50));
    CREATE TABLE mdep (DEPCODE nvarchar(5), DEPNAME nvarchar(50));
    CREATE TABLE SRstatus (stcode nvarchar(5), stname nvarchar(50));
    CREATE TABLE SRposition (pcode nvarchar(5), pname nvarchar(50));
    INSERT INTO SRtype VALUES ('1', 'ข้าราชการ'), ('2', 'ลูกจ้างประจำ');
    INSERT INTO mdep VALUES ('01', 'สำนักปลัด'), ('02', 'กองคลัง');
    INSERT INTO SRstatus VALUES ('1', 'ปกติ');
    INSERT INTO SRposition VALUES ('P1', 'นักวิชาการ'), ('P2', 'เจ้าหน้าที่');
    INSERT INTO datalist (lcode, lcase, lname, lsname, cstat) VALUES
      ('101', 1, 'เงินเดือน', 'ด', 1), ('102', 1, 'ค่าครองชีพ', 'ค', 1),
      ('103', 1, 'เงินประจำตำแหน่ง', 'ต', 1), ('201', 2, 'ภาษี', 'ภ', 1);
  )");
  // All inserts run inside one transaction; outside one, SQLite would commit each insert on its
  // own, and this would time disk syncs rather than the inserts.
  connection.executeScript("BEGIN");
  // Each statement is set up once and only its parameters change per row.
  data::Query person(connection);
  // groupdata and status are fixed to 'A' and '1', so every person passes the register's groupdata
  // filter and finds its status row.
  person.setSql({"insert into employees (code, name, salary, positionid, dept, groupdata,",
                 "status, types) values (:code, :name, :salary, :pos, :dept, 'A', '1', :types)"});
  data::Query line(connection);
  line.setSql({"insert into payment (montid, code, lcode, money)",
               "values ('202207', :code, :lcode, :money)"});
  // Line l gets items[l % 4], so four lines per person give 101, 102, 103 and 201: three income
  // items and one deduction.
  const char* items[] = {"101", "102", "103", "201"};
  for (int p = 1; p <= persons; ++p) {
    char code[12];
    // Zero-pads the number to six digits, so p = 42 gives "000042" and ordering by code follows p.
    std::snprintf(code, sizeof code, "%06d", p);
    person.params().setValue("code", code);
    person.params().setValue("name", "บุคคล " + std::to_string(p));
    // Salary grows by one per person: p = 1 gives 15001.
    person.params().setValue("salary", data::Currency::fromInteger(15000 + p));
    // Odd p takes position P1 and even p takes P2; dept is 02 only when p is a multiple of 3, and
    // types is 2 only when p is a multiple of 5.
    person.params().setValue("pos", p % 2 ? "P1" : "P2");
    person.params().setValue("dept", p % 3 ? "01" : "02");
    person.params().setValue("types", p % 5 ? "1" : "2");
    person.execSql();
    // The code stays the same for all of one person's lines, so it is set once before the inner
    // loop.
    line.params().setValue("code", code);
    for (int l = 0; l < linesPerPerson; ++l) {
      line.params().setValue("lcode", items[l % 4]);
      // Every line gets its own amount: p = 1 and l = 2 give 1000012 units.
      line.params().setValue("money", data::Currency::fromUnits(1000000 + p * 10 + l));
      line.execSql();
    }
  }
  connection.executeScript("COMMIT");
}

}  // namespace

int main() {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / "quendar-data-bench.db";
  // Deletes any file left by an earlier run, because the create script would meet tables that
  // already exist.
  std::filesystem::remove(file);
  const int persons = 5000, linesPerPerson = 4, scrolls = 1000;
  {
    // The connection lives in the inner block so that it is gone before the file is removed at the
    // end.
    data::Connection connection;
    connection.setProviderName(data::Connection::kSqlite);
    connection.setDatabase(file.string());

    auto start = Clock::now();
    createDatabase(connection, persons, linesPerPerson);
    std::printf("create %d persons, %d lines: %.1f ms\n", persons, persons * linesPerPerson,
                millisecondsSince(start));

    data::Query registerList(connection);
    // The outer joins keep a person who has no matching type, department, status or position, with
    // null names. Because every person is in group 'A', all 5,000 rows come back.
    registerList.setSql({"SELECT E.*,T.tname, D.DEPNAME, S.stname  , P.pname",
                         "FROM  employees AS E", "LEFT OUTER JOIN SRtype AS T on E.types = T.tcode",
                         "LEFT OUTER JOIN mdep AS D on E.dept = D.DEPCODE",
                         "LEFT OUTER JOIN SRstatus AS S on E.status = s.stcode",
                         "LEFT OUTER JOIN SRposition AS P on E.positionid = P.pcode",
                         "WHERE E.groupdata =:groupdata", "ORDER BY E.code"});
    registerList.params().setValue("groupdata", "A");
    // Wraps the register so that a linked query can follow the register's current row.
    data::DataSource registerSource(&registerList);

    data::Query income(connection);
    // The lcode filter keeps income items only: 101 to 103 give 1 to 3, which are below 100, while
    // 201 gives 101 and is dropped. Each person therefore has three lines for month 202207.
    income.setSql({"select P.*, D.lname AS Dlname, D.lsname As Dlsname from payment AS P",
                   "LEFT OUTER JOIN datalist AS D", "ON P.lcode = D.lcode",
                   "where ((P.lcode - 100) < 100)", "AND P.montid = :montid",
                   "ORDER BY P.montid,P.lcode"});
    income.params().setValue("montid", "202207");
    // Links income's code to the register's current code, so each move of the register fetches
    // that person's lines again.
    income.setMasterLink({&registerSource, {"code"}, {"code"}});

    start = Clock::now();
    // Only the register's open is timed here; income is opened before the scroll timer starts, so
    // its first fetch is not counted in the loop.
    registerList.open();
    std::printf("open register (%d rows, %d fields): %.1f ms\n", registerList.recordCount(),
                registerList.fieldCount(), millisecondsSince(start));

    income.open();
    start = Clock::now();
    int fetchedLines = 0;
    for (int i = 0; i < scrolls; ++i) {
      // Steps to the next row and goes back to the first once past the last. With 5,000 rows and
      // 1,000 scrolls the wrap is never reached.
      registerList.next();
      if (registerList.eof()) registerList.first();
      // Sums each refetch's row count; at three income lines a person, 1,000 scrolls should give
      // 3,000.
      fetchedLines += income.recordCount();
    }
    const double total = millisecondsSince(start);
    std::printf("%d scrolls with refetch of the income list (%d lines): %.1f ms, %.3f ms each\n",
                scrolls, fetchedLines, total, total / scrolls);

    // The per-item list of one item for the whole group, each line named by
    // a look-up into the person list, then filtered on that name.
    data::Query personList(connection);
    // A plain person list with no joins, used only as the source for the look-up.
    personList.setSql({"SELECT * FROM employees", "WHERE groupdata =:groupdata", "ORDER BY code"});
    personList.params().setValue("groupdata", "A");
    personList.open();
    data::Query itemLines(connection);
    // Only item 101 is kept, and every person has exactly one such line, so there are 5,000 item
    // lines.
    itemLines.setSql({"select * from payment AS P", "where P.lcode = '101'",
                      "AND P.montid = :montid", "order by P.montid,P.lcode"});
    itemLines.params().setValue("montid", "202207");
    // Adds a 100-wide text field, LookupName, that matches each line's code against personList's
    // code and takes that person's name.
    itemLines.addLookupField(
        {"LookupName", data::FieldType::Text, 100, "code", &personList, "code", "name"});
    itemLines.open();
    start = Clock::now();
    // The field index is looked up once, outside the loop.
    const int nameField = itemLines.fieldIndex("LookupName");
    size_t nameBytes = 0;
    // Reads the look-up value of every row, and the byte total is printed so that the reads have a
    // use.
    for (int row = 0; row < itemLines.recordCount(); ++row)
      nameBytes += itemLines.valueAt(row, nameField).asText().size();
    std::printf("read the look-up name of %d item lines over %d persons (%zu bytes): %.1f ms\n",
                itemLines.recordCount(), personList.recordCount(), nameBytes,
                millisecondsSince(start));
    start = Clock::now();
    // Keeps the lines whose looked-up name contains "99"; it is timed because each row's look-up
    // value must be produced to test it.
    itemLines.setFilter(data::ContainsFilter{"LookupName", "99"});
    itemLines.setFiltered(true);
    std::printf("filter item lines on the look-up name (%d rows left): %.1f ms\n",
                itemLines.recordCount(), millisecondsSince(start));

    start = Clock::now();
    // The same filter on the register's stored name column, for comparison with the look-up
    // filter.
    registerList.setFilter(data::ContainsFilter{"name", "99"});
    registerList.setFiltered(true);
    std::printf("filter register on name (%d rows left): %.2f ms\n", registerList.recordCount(),
                millisecondsSince(start));
  }
  // Runs after the connection's block has closed, so the file is no longer open.
  std::filesystem::remove(file);
  return 0;
}
