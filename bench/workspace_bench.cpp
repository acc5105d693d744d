// The workspace in-process on SQLite, as a signed-in session uses it:
//  - the print button over registers of 1,000 and 10,000 persons with eight
//    lines each (slips a second, growth, peak resident memory, statements
//    run), beside the report engine alone over the same database walking the
//    live lists person by person, and headless Chromium printing an HTML
//    copy of the same slips (skipped where Chromium is missing);
//  - the workspace opened for a group of 5,000 persons (sign-in to the first
//    answer, which runs the creation sequence);
//  - resident memory per signed-in session with the workspace open on the
//    demo data, over 100 sessions.
// Run from the project folder: build/bench/workspace_bench [print|open|sessions]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "data/connection.h"
#include "data/data_source.h"
#include "data/format.h"
#include "data/query.h"
#include "db/demo_database.h"
#include "host/register_classes.h"
#include "payslip/slip_data.h"
#include "report/dataset_adapter.h"
#include "report/report.h"
#include "statement_count.h"
#include "web/internal/secure_random.h"
#include "web/internal/session.h"
#include "web/testing/test_client.h"
#include "workspace/main_form.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Processor time of this process: on a machine shared with other work it
// tells what one core spends, where wall time tells how long it took.
double cpuSince(std::clock_t start) {
  return double(std::clock() - start) / CLOCKS_PER_SEC;
}

// Wall and processor seconds and statements run of one measured step.
struct Timing {
  double wall = 0;
  double cpu = 0;
  uint64_t statements = 0;
};

// Resident memory of this process in KiB, where the system tells it
// ("VmRSS", or "VmHWM" for the peak); -1 elsewhere.
long statusKiB(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size() + 1));
  }
  return -1;
}

// Lets the peak be measured from here on, where the system allows it.
void resetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

std::filesystem::path sourceDir() {
  std::filesystem::path at = std::filesystem::current_path();
  while (!std::filesystem::exists(at / "files/report/salary.fr3") && at != at.parent_path()) {
    at = at.parent_path();
  }
  return at;
}

// A start folder like an installation's on the demo database, with a data
// group "09" of `persons` persons (eight lines each in July 2022) and the
// account bench / bench for it.
class Installation {
 public:
  explicit Installation(int persons)
      : start_(std::filesystem::temp_directory_path() / ("quendar-bench-" + web::randomHex(6))) {
    const auto files = start_ / "files";
    std::filesystem::create_directories(files / "etc");
    std::filesystem::create_directories(files / "report");
    std::filesystem::create_directories(files / "db");
    const auto source = sourceDir() / "files";
    for (const char* file : {"report/salary.fr3", "report/fonts.conf", "emblem.png"}) {
      std::filesystem::copy_file(source / file, files / file);
    }
    std::ofstream(files / "etc" / "zarer.ini")
        << "[SECURITY]\r\nPROVIDER=SQLite\r\nDB_NAME=db/QuendarDB.db\r\n";
    std::ofstream(files / "etc" / "server.json")
        << R"({"connection": {"provider": "SQLite", "database": "db/QuendarDB.db"}})";
    db::createSqliteDatabase(files / "db" / "QuendarDB.db", [persons](data::Connection& c) {
      db::createSqliteSchema(c);
      db::loadDemoData(c);
      std::string script =
          "BEGIN; INSERT INTO musr (USRCODE, USRNAME, USRLOG, USRPASS, USRSTS, groupdata) "
          "VALUES ('U009', 'ผู้ทดสอบ', 'bench', 'bench', 'A', '09');";
      for (int p = 0; p < persons; ++p) {
        const std::string code = std::to_string(900000 + p);
        script +=
            "INSERT INTO employees (code, name, positionid, dept, groupdata, status, types) "
            "VALUES ('" +
            code + "', 'พนักงาน ทดสอบ " + code + "', 'P01', '01', '09', '1', '1');";
        for (int l = 1; l <= 4; ++l) {
          script += "INSERT INTO payment (montid, code, lcode, money) VALUES ('202207', '" + code +
                    "', '10" + std::to_string(l) + "', 15000.37), ('202207', '" + code + "', '20" +
                    std::to_string(l) + "', 1200.11);";
        }
      }
      c.executeScript(script + "COMMIT;");
    });
    app_ = std::make_unique<web::testing::TestApp>(applicationClasses(), start_);
  }
  ~Installation() {
    app_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(start_, ignored);
  }
  web::testing::TestApp& app() { return *app_; }
  std::filesystem::path database() const { return start_ / "files" / "db" / "QuendarDB.db"; }
  std::filesystem::path files() const { return start_ / "files"; }

 private:
  std::filesystem::path start_;
  std::unique_ptr<web::testing::TestApp> app_;
};

void signIn(web::testing::TestClient& client, const std::string& login,
            const std::string& password) {
  client.find("UniEdit1").type(login);
  client.find("UniEdit2").type(password);
  client.find("UniButton1").click();
  if (client.formName() != "MainForm") {
    std::fprintf(stderr, "sign-in failed\n");
    std::exit(1);
  }
}

// The report engine alone over the same database, as the slip benchmark
// measures it: the same statements, linked the same way.
Timing engineTiming(Installation& installation) {
  data::Connection connection;
  connection.setProviderName(data::Connection::kSqlite);
  connection.setDatabase(installation.database().string());
  connection.connect();
  data::Query persons(connection);
  persons.setSql({"SELECT E.* FROM employees AS E WHERE E.groupdata = '09' ORDER BY E.code"});
  data::DataSource personsSource(&persons);
  const auto list = [&](const char* kind) {
    auto q = std::make_unique<data::Query>(connection);
    q->setSql({"select P.*, D.lname AS Dlname, D.lsname As Dlsname from payment AS P ",
               "LEFT OUTER JOIN datalist AS D", "ON P.lcode = D.lcode", kind,
               "AND P.montid = :montid", "ORDER BY P.montid,P.lcode"});
    q->setMasterLink({&personsSource, {"code"}, {"code"}});
    q->params().setValue("montid", "202207");
    return q;
  };
  auto income = list("where ((P.lcode - 100) < 100)");
  auto deductions = list("where ((P.lcode - 100) > 100)");
  persons.open();
  income->open();
  deductions->open();
  report::DatasetAdapter a(persons), b(*income), c(*deductions);
  report::PdfSettings pdf;
  pdf.fontConfigFile = installation.files() / "report" / "fonts.conf";
  const auto out = std::filesystem::temp_directory_path() / "quendar-bench-engine.pdf";
  const uint64_t statementsBefore = workspace_test::statementsRun();
  const auto start = Clock::now();
  const std::clock_t cpuStart = std::clock();
  report::Report report;
  report.loadFromFile(installation.files() / "report" / "salary.fr3");
  payslip::bindSlipData(report, a, b, c, data::DateTime::date(2022, 7, 20));
  if (!report.prepare(data::FormatSettings{}) || !report.exportToPdf(out, pdf))
    std::fprintf(stderr, "engine failed\n");
  const Timing timing{secondsSince(start), cpuSince(cpuStart),
                      workspace_test::statementsRun() - statementsBefore};
  std::filesystem::remove(out);
  return timing;
}

// The slips of the installation's persons as one HTML document, a page
// each, with the same heading, emblem, person, lines and totals.
void writeSlipsHtml(Installation& installation, const std::filesystem::path& html) {
  data::Connection connection;
  connection.setProviderName(data::Connection::kSqlite);
  connection.setDatabase(installation.database().string());
  data::Query lines(connection);
  lines.setSql({"SELECT E.code, E.name, P.lcode, D.lname, P.money FROM employees AS E",
                "JOIN payment AS P ON P.code = E.code AND P.montid = '202207'",
                "LEFT OUTER JOIN datalist AS D ON D.lcode = P.lcode",
                "WHERE E.groupdata = '09' ORDER BY E.code, P.lcode"});
  lines.open();
  std::ofstream out(html);
  out << "<!DOCTYPE html><html lang=\"th\"><head><meta charset=\"utf-8\"><style>"
         "@page{size:A4;margin:10mm}body{font-family:'TH SarabunPSK',Laksaman,sans-serif;"
         "font-size:18pt}.slip{page-break-after:always}h1{font-size:20pt;text-align:center}"
         "table{border-collapse:collapse;width:100%}td,th{border:0.1px solid #000;padding:0 4px}"
         "td.m{text-align:right}img{float:right;width:26mm}</style></head><body>\n";
  const std::string emblem = (installation.files() / "emblem.png").string();
  std::string code;
  std::string income, deductions;
  data::Currency incomeTotal, deductionTotal;
  int incomeLine = 0, deductionLine = 0;
  const auto flush = [&] {
    if (code.empty()) return;
    out << "<div class=\"slip\"><img src=\"file://" << emblem
        << "\"><h1>บัญชีเงินเดือน รายการรับจ่ายบุคคล<br>ประจำเดือน กรกฎาคม 2565</h1>"
        << "<table><tr><th>ลำดับ</th><th>เงินได้</th><th>จำนวนเงิน</th></tr>" << income
        << "<tr><td></td><td>รวมเงินได้</td><td class=\"m\">"
        << data::formatNumber("%2.2n", incomeTotal, data::FormatSettings{}) << "</td></tr></table>"
        << "<table><tr><th>ลำดับ</th><th>รายการหัก</th><th>จำนวนเงิน</th></tr>" << deductions
        << "<tr><td></td><td>รวมรายการหัก</td><td class=\"m\">"
        << data::formatNumber("%2.2n", deductionTotal, data::FormatSettings{})
        << "</td></tr></table><p>คงเหลือ "
        << data::formatNumber("%2.2n", incomeTotal - deductionTotal, data::FormatSettings{})
        << "</p></div>\n";
  };
  for (lines.first(); !lines.eof(); lines.next()) {
    if (lines.value("code").asText() != code) {
      flush();
      code = lines.value("code").asText();
      out << "<!-- " << code << " -->";
      income = "<tr><td colspan=\"3\">" + code + " " + lines.value("name").asText() + "</td></tr>";
      deductions.clear();
      incomeTotal = deductionTotal = data::Currency();
      incomeLine = deductionLine = 0;
    }
    const data::Currency money = lines.value("money").asCurrency();
    const bool isIncome = lines.value("lcode").asText() < "200";
    std::string& rows = isIncome ? income : deductions;
    rows += "<tr><td>" + std::to_string(isIncome ? ++incomeLine : ++deductionLine) + "</td><td>" +
            lines.value("lname").asText() + "</td><td class=\"m\">" +
            data::formatNumber("%2.2n", money, data::FormatSettings{}) + "</td></tr>";
    (isIncome ? incomeTotal : deductionTotal) += money;
  }
  flush();
  out << "</body></html>\n";
}

// Headless Chromium printing the same slips from HTML, by the bench's own
// script; false where Chromium is missing or fails.
bool chromiumTiming(Installation& installation, Timing& timing) {
  const auto html = installation.files() / "slips.html";
  const auto pdf = installation.files() / "slips-chromium.pdf";
  writeSlipsHtml(installation, html);
  const std::string command = "sh \"" + (sourceDir() / "bench" / "chromium_print.sh").string() +
                              "\" \"" + html.string() + "\" \"" + pdf.string() + "\"";
  const auto start = Clock::now();
  const int status = std::system(command.c_str());
  timing.wall = secondsSince(start);
  return status == 0 && std::filesystem::exists(pdf);
}

// Statements of one print over a register of `persons`.
uint64_t printStatements(int persons) {
  Installation installation(persons);
  web::testing::TestClient client(installation.app());
  signIn(client, "bench", "bench");
  const uint64_t before = workspace_test::statementsRun();
  client.find("UniBitBtn7").click();
  return workspace_test::statementsRun() - before;
}

void benchPrint() {
  if (workspace_test::statementsCounted()) {
    std::printf("statements of one print: %llu for 10 persons, %llu for 1,000\n",
                static_cast<unsigned long long>(printStatements(10)),
                static_cast<unsigned long long>(printStatements(1000)));
  }
  Timing perThousand;
  for (int persons : {1000, 10000}) {
    Installation installation(persons);
    web::testing::TestClient client(installation.app());
    signIn(client, "bench", "bench");
    const Timing engine = persons == 1000 ? engineTiming(installation) : Timing{};
    resetPeak();
    const long before = statusKiB("VmRSS:");
    const uint64_t statementsBefore = workspace_test::statementsRun();
    const auto start = Clock::now();
    const std::clock_t cpuStart = std::clock();
    client.find("UniBitBtn7").click();
    const Timing button{secondsSince(start), cpuSince(cpuStart),
                        workspace_test::statementsRun() - statementsBefore};
    const long peak = statusKiB("VmHWM:");
    if (!client.boxes().empty()) std::fprintf(stderr, "%s\n", client.boxTexts()[0].c_str());
    std::printf(
        "print %5d persons: %.2f s wall, %.2f s cpu, %.0f slips/s on one core; "
        "peak RSS %ld MiB (before %ld MiB); %llu statements\n",
        persons, button.wall, button.cpu, persons / button.cpu, peak / 1024, before / 1024,
        static_cast<unsigned long long>(button.statements));
    if (persons == 1000) {
      perThousand = button;
      std::printf(
          "  engine over the live lists, person by person: %.2f s cpu, %.0f slips/s, "
          "%llu statements; button/engine %.2fx\n",
          engine.cpu, persons / engine.cpu, static_cast<unsigned long long>(engine.statements),
          button.cpu / engine.cpu);
      Timing chromium;
      if (chromiumTiming(installation, chromium)) {
        std::printf("  headless Chromium, the same slips from HTML: %.2f s wall; %.1fx the print\n",
                    chromium.wall, chromium.wall / button.wall);
      } else {
        std::printf("  headless Chromium comparison skipped: chromium missing or failed\n");
      }
    } else {
      std::printf("  growth 1,000 -> 10,000: %.2fx cpu, %.2fx wall\n", button.cpu / perThousand.cpu,
                  button.wall / perThousand.wall);
    }
  }
}

void benchOpen() {
  Installation installation(5000);
  for (int run = 0; run < 3; ++run) {
    web::testing::TestClient client(installation.app());
    client.find("UniEdit1").type("bench");
    client.find("UniEdit2").type("bench");
    const auto start = Clock::now();
    const std::clock_t cpuStart = std::clock();
    client.find("UniButton1").click();
    std::printf(
        "workspace opened for %zu persons: %.0f ms wall, %.0f ms cpu "
        "(sign-in, creation, first answer)\n",
        client.find("UniDBGrid1").extra()["rows"].size(), secondsSince(start) * 1000,
        cpuSince(cpuStart) * 1000);
  }
}

// Runs first: memory a later part frees would be reused without showing.
void benchSessions() {
  Installation installation(0);
  std::vector<std::unique_ptr<web::testing::TestClient>> clients;
  // One session first, so that what every process holds once is not counted.
  clients.push_back(std::make_unique<web::testing::TestClient>(installation.app()));
  signIn(*clients.back(), "payroll1", "1234");
  const long before = statusKiB("VmRSS:");
  constexpr int kSessions = 100;
  for (int i = 0; i < kSessions; ++i) {
    clients.push_back(std::make_unique<web::testing::TestClient>(installation.app()));
    signIn(*clients.back(), "payroll1", "1234");
  }
  const long after = statusKiB("VmRSS:");
  std::printf("%d sessions with the workspace open: %.0f KiB each\n", kSessions,
              double(after - before) / kSessions);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "all";
  if (what == "sessions" || what == "all") benchSessions();
  if (what == "open" || what == "all") benchOpen();
  if (what == "print" || what == "all") benchPrint();
  return 0;
}
