// Writes a few sample slips to a PDF file, to look at a rendered page:
//   report_sample_slips out.pdf [template]
#include <iostream>

#include "slip_fixture.h"

// Builds two persons, prepares the slip template over them and writes the PDF to the first
// argument; a second argument names another template.
int main(int argc, char** argv) {
  using namespace report;
  using namespace report::testing;
  if (argc < 2) {
    std::cerr << "usage: report_sample_slips out.pdf [template]\n";
    // Exit code 2 for a missing output path, 1 when preparing or exporting fails, 0 otherwise.
    return 2;
  }
  SlipData data;
  data.addPerson("000001", "สมชาย ใจดี");
  data.addPerson("000002", "สมหญิง รักงาน");
  data.addIncome("000001", "เงินเดือน", "25000");
  // A long item name, and a deduction larger than the income, which gives a negative net total.
  data.addIncome("000001", "ค่าตอบแทนพิเศษรายเดือนสำหรับตำแหน่งที่มีเหตุพิเศษ", "1500.5");
  data.addDeduction("000001", "ภาษีเงินได้หัก ณ ที่จ่าย", "30000");
  // Twelve lines for the second person, the count the PDF tests see run onto a second page.
  for (int i = 1; i <= 12; ++i) data.addIncome("000002", "รายการ " + std::to_string(i), "100");
  Report report;
  report.loadFromFile(argc > 2 ? std::filesystem::path(argv[2]) : slipTemplate());
  data.bind(report, data::DateTime::date(2022, 12, 15));
  PdfSettings settings;
  settings.fontConfigFile = fontConfig();
  bool ok = report.prepare(data::FormatSettings{});
  // Export runs even after a failed prepare, so its errors are printed too; ok stays false if
  // either step failed.
  ok = report.exportToPdf(argv[1], settings) && ok;
  for (const std::string& error : report.errors()) std::cerr << error << "\n";
  return ok ? 0 : 1;
}
