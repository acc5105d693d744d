// Prepares and exports the slips of 1,000 persons with eight lines each
// (four income, four deduction), end to end through the report engine.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "report/memory_data_set.h"
#include "report/pdf_export.h"
#include "report/report.h"

namespace {

constexpr int kPersons = 1000;
constexpr int kLinesPerList = 4;

std::filesystem::path sourceDir() {
  if (const char* dir = std::getenv("QUENDAR_SOURCE_DIR")) return dir;
  std::filesystem::path at = std::filesystem::current_path();
  while (!std::filesystem::exists(at / "files/report/salary.fr3") && at != at.parent_path()) {
    at = at.parent_path();
  }
  return at;
}

data::Value money(int64_t satang) {
  return data::Value(data::Currency::fromUnits(satang * 100));
}

struct Register {
  report::MemoryDataSet persons{{"code", "name"}};
  report::MemoryDataSet income{{"code", "Dlname", "money"}};
  report::MemoryDataSet deductions{{"code", "Dlname", "money"}};

  Register() {
    income.linkTo(persons, "code", "code");
    deductions.linkTo(persons, "code", "code");
    for (int p = 0; p < kPersons; ++p) {
      std::string code = std::to_string(100000 + p);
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
    report.setDataSet("frxDBDataset1", &persons);
    report.setDataSet("frxDBDataset2", &income);
    report.setDataSet("frxDBDataset3", &deductions);
    report.setValueCallback([](const std::string& name, data::Value& value) {
      if (name == "DateSalary") value = data::Value(data::DateTime::date(2022, 12, 1));
      if (name == "YearSalary") value = data::Value(2565);
    });
  }
};

report::PdfSettings settings() {
  report::PdfSettings s;
  s.fontConfigFile = sourceDir() / "files/report/fonts.conf";
  return s;
}

std::filesystem::path outputFile() {
  return std::filesystem::temp_directory_path() / "quendar-report-bench.pdf";
}

// Template load, preparation and PDF export, as one print does them.
void BM_PrintSlips(benchmark::State& state) {
  Register data;
  const auto templateFile = sourceDir() / "files/report/salary.fr3";
  const auto pdf = settings();
  for (auto _ : state) {
    report::Report report;
    report.loadFromFile(templateFile);
    data.bind(report);
    std::vector<std::string> errors;
    if (!report.prepare() || !report::exportPdf(report.prepared(), outputFile(), pdf, errors)) {
      state.SkipWithError("print failed");
      break;
    }
  }
  state.counters["slips/s"] =
      benchmark::Counter(double(kPersons) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PrintSlips)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_PrepareSlips(benchmark::State& state) {
  Register data;
  report::Report report;
  report.loadFromFile(sourceDir() / "files/report/salary.fr3");
  data.bind(report);
  for (auto _ : state) {
    if (!report.prepare()) state.SkipWithError("prepare failed");
  }
  state.counters["slips/s"] =
      benchmark::Counter(double(kPersons) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PrepareSlips)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
