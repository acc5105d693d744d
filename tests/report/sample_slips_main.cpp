#include <iostream>

#include "report/pdf_export.h"
#include "slip_fixture.h"

using namespace report;
using namespace report::testing;

int main(int argc, char** argv) {
  SlipData data;
  data.addPerson("000001", "สมชาย ใจดี");
  data.addPerson("000002", "สมหญิง รักงาน");
  data.addIncome("000001", "เงินเดือน", "25000");
  data.addIncome("000001", "ค่าตอบแทนพิเศษรายเดือนสำหรับตำแหน่งที่มีเหตุพิเศษยาวมาก", "1500.5");
  data.addDeduction("000001", "ภาษีเงินได้", "30000");
  for (int i = 0; i < 12; ++i) data.addIncome("000002", "รายการ " + std::to_string(i), "100");
  Report report;
  if (!report.loadFromFile(argc > 2 ? argv[2] : slipTemplate().string()))
    std::cerr << "load failed\n";
  data.bind(report, data::DateTime::date(2022, 12, 15));
  if (!report.prepare()) std::cerr << "prepare failed\n";
  std::vector<std::string> errors = report.errors();
  PdfSettings settings;
  settings.fontConfigFile = fontConfig();
  if (!exportPdf(report.prepared(), argv[1], settings, errors)) std::cerr << "export failed\n";
  for (auto& e : errors) std::cerr << e << "\n";
}
