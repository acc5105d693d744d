// Prepares and exports the slips of 1,000 persons with eight lines each
// (four income, four deduction), end to end through the report engine, from
// in-memory data sets and from SQLite datasets.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "data/connection.h"
#include "data/data_source.h"
#include "data/query.h"
#include "payslip/slip_data.h"
#include "report/dataset_adapter.h"
#include "report/memory_data_set.h"
#include "report/pdf_export.h"
#include "report/report.h"

namespace {

// Each print produces one slip per person.
constexpr int kPersons = 1000;
// Four income and four deduction lines make the eight lines per slip.
constexpr int kLinesPerList = 4;

// The environment variable comes first. Otherwise the search walks up from the working directory
// until it finds the slip template, or it stops at the filesystem root, whose parent_path is
// itself.
std::filesystem::path sourceDir() {
  if (const char* dir = std::getenv("QUENDAR_SOURCE_DIR")) return dir;
  std::filesystem::path at = std::filesystem::current_path();
  while (!std::filesystem::exists(at / "files/report/salary.fr3") && at != at.parent_path()) {
    at = at.parent_path();
  }
  return at;
}

// The slip's heading month: December 2022, Buddhist year 2565.
const data::DateTime kMonth = data::DateTime::date(2022, 12, 1);

// Multiplies the amount by 100 before building the Currency, so money(120000) gives
// fromUnits(12000000).
data::Value money(int64_t satang) {
  return data::Value(data::Currency::fromUnits(satang * 100));
}

// Holds the person register and its two line lists as in-memory data sets, built once per
// benchmark run.
struct Register {
  report::MemoryDataSet persons{{"code", "name"}};
  report::MemoryDataSet income{{"code", "Dlname", "money"}};
  report::MemoryDataSet deductions{{"code", "Dlname", "money"}};

  Register() {
    // Ties each list to persons through the code column.
    income.linkTo(persons, "code", "code");
    deductions.linkTo(persons, "code", "code");
    for (int p = 0; p < kPersons; ++p) {
      std::string code = std::to_string(100000 + p);
      // Codes run from 100000 to 100999, six digits each.
      persons.addRow({{"code", data::Value(code)}, {"name", data::Value("พนักงาน ทดสอบ " + code)}});
      for (int l = 0; l < kLinesPerList; ++l) {
        income.addRow({{"code", data::Value(code)},
                       {"Dlname", data::Value("เงินได้ประเภท " + std::to_string(l))},
                       {"money", money(1500000 + p * 37 + l)}});
        deductions.addRow({{"code", data::Value(code)},
                           {"Dlname", data::Value("รายการหัก " + std::to_string(l))},
                           {"money", money(120000 + l * 11)}});
      }
    }
  }

  void bind(report::Report& report) {
    payslip::bindSlipData(report, persons, income, deductions, kMonth);
  }
};

// Points the PDF export at the font configuration in the source tree.
report::PdfSettings settings() {
  report::PdfSettings s;
  s.fontConfigFile = sourceDir() / "files/report/fonts.conf";
  return s;
}

// Every iteration writes over the same file.
std::filesystem::path outputFile() {
  return std::filesystem::temp_directory_path() / "quendar-report-bench.pdf";
}

// Template load, preparation and PDF export, as one print does them, over
// the register and lists of the given kind.
template <class Data>
void printSlips(benchmark::State& state) {
  // The data is built before the timed loop, so filling memory or the SQLite file is not timed.
  Data data;
  const auto templateFile = sourceDir() / "files/report/salary.fr3";
  const auto pdf = settings();
  for (auto _ : state) {
    // A new report and a fresh template load in every iteration, as one print does them.
    report::Report report;
    report.loadFromFile(templateFile);
    data.bind(report);
    std::vector<std::string> errors;
    // Export runs only after a successful prepare; either failing ends the run with an error.
    if (!report.prepare(data::FormatSettings{}) ||
        !report::exportPdf(report.prepared(), outputFile(), pdf, errors)) {
      state.SkipWithError("print failed");
      break;
    }
  }
  // The rate counter divides kPersons times the iterations by the elapsed time: 10 iterations in 5
  // s give 2,000 slips a second.
  state.counters["slips/s"] =
      benchmark::Counter(double(kPersons) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_PrintSlips(benchmark::State& state) {
  printSlips<Register>(state);
}
// Runs for at least three seconds of iterations.
BENCHMARK(BM_PrintSlips)->Unit(benchmark::kMillisecond)->MinTime(3);

// Times preparation alone: the template is loaded and bound once, and only prepare repeats.
void BM_PrepareSlips(benchmark::State& state) {
  Register data;
  report::Report report;
  report.loadFromFile(sourceDir() / "files/report/salary.fr3");
  data.bind(report);
  for (auto _ : state) {
    if (!report.prepare(data::FormatSettings{})) state.SkipWithError("prepare failed");
  }
  state.counters["slips/s"] =
      benchmark::Counter(double(kPersons) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PrepareSlips)->Unit(benchmark::kMillisecond);

// The same register in a SQLite file, read through linked queries: every
// step of the register fetches both lists again, two queries per slip.
struct SqliteRegister {
  // A fixed path, removed both before it is built and in the destructor.
  std::filesystem::path file = std::filesystem::temp_directory_path() / "quendar-report-bench.db";
  data::Connection connection;
  std::unique_ptr<data::Query> persons;
  // Gives the two list queries a master to follow.
  data::DataSource personsSource;
  std::unique_ptr<data::Query> income;
  std::unique_ptr<data::Query> deductions;
  // Adapters over persons, income and deductions, in the order bind passes them.
  std::unique_ptr<report::DatasetAdapter> readers[3];

  SqliteRegister() {
    std::filesystem::remove(file);
    connection.setProviderName(data::Connection::kSqlite);
    connection.setDatabase(file.string());
    connection.connect();
    std::string script =
        "CREATE TABLE employees (code nvarchar(6), name nvarchar(50));"
        "CREATE TABLE datalist (lcode nvarchar(3), lname nvarchar(250));"
        "CREATE TABLE payment (montid nvarchar(6), code nvarchar(6), lcode nvarchar(3),"
        " money money, id integer primary key autoincrement);"
        "CREATE INDEX payment_code ON payment (code, montid);"
        "BEGIN;";
    // Item codes run 100 to 103 for income and 201 to 204 for deductions: l = 0 gives '100' and
    // '201'.
    for (int l = 0; l < kLinesPerList; ++l) {
      script += "INSERT INTO datalist VALUES ('10" + std::to_string(l) + "', 'เงินได้ประเภท " +
                std::to_string(l) + "'), ('20" + std::to_string(l + 1) + "', 'รายการหัก " +
                std::to_string(l) + "');";
    }
    for (int p = 0; p < kPersons; ++p) {
      std::string code = std::to_string(100000 + p);
      script += "INSERT INTO employees VALUES ('" + code + "', 'พนักงาน ทดสอบ " + code + "');";
      for (int l = 0; l < kLinesPerList; ++l) {
        // Every person gets four income lines at 15000.37 and four deduction lines at 1200.11, all
        // in month 202212.
        script += "INSERT INTO payment (montid, code, lcode, money) VALUES ('202212', '" + code +
                  "', '10" + std::to_string(l) + "', 15000.37), ('202212', '" + code + "', '20" +
                  std::to_string(l + 1) + "', 1200.11);";
      }
    }
    connection.executeScript(script + "COMMIT;");
    persons = query({"SELECT E.* FROM employees AS E ORDER BY E.code"});
    personsSource.setDataset(persons.get());
    // Codes 100 to 103 give 0 to 3, which are below 100; 201 to 204 give 101 to 104 and are
    // dropped.
    income = list("((P.lcode - 100) < 100)");
    // Codes 201 to 204 give 1 to 4 and are kept; 100 to 103 give negative values and are dropped.
    deductions = list("((P.lcode - 200) > 0)");
    // Persons is opened before the lists, so the linked lists have a current code to fetch by.
    persons->open();
    income->open();
    deductions->open();
    // The adapters are made after the opens, over the open queries.
    readers[0] = std::make_unique<report::DatasetAdapter>(*persons);
    readers[1] = std::make_unique<report::DatasetAdapter>(*income);
    readers[2] = std::make_unique<report::DatasetAdapter>(*deductions);
  }

  // Resets the adapters first because they refer to the queries, and the lists before persons
  // because they link through personsSource. It disconnects before removing the file.
  ~SqliteRegister() {
    for (auto& reader : readers) reader.reset();
    income.reset();
    deductions.reset();
    persons.reset();
    connection.disconnect();
    std::filesystem::remove(file);
  }

  std::unique_ptr<data::Query> query(std::vector<std::string> lines) {
    auto q = std::make_unique<data::Query>(connection);
    q->setSql(std::move(lines));
    return q;
  }

  // The kind text is spliced into the WHERE clause; each list follows the person's code and is
  // fixed to month 202212.
  std::unique_ptr<data::Query> list(const std::string& kind) {
    auto q = query({"select P.*, D.lname AS Dlname from payment AS P",
                    "LEFT OUTER JOIN datalist AS D", "ON P.lcode = D.lcode", "where " + kind,
                    "AND P.montid = :montid", "ORDER BY P.montid,P.lcode"});
    q->setMasterLink({&personsSource, {"code"}, {"code"}});
    q->params().setValue("montid", "202212");
    return q;
  }

  void bind(report::Report& report) {
    payslip::bindSlipData(report, *readers[0], *readers[1], *readers[2], kMonth);
  }
};

void BM_PrintSlipsSqlite(benchmark::State& state) {
  printSlips<SqliteRegister>(state);
}
BENCHMARK(BM_PrintSlipsSqlite)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
