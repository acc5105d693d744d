// The pay slip print: the register as it stands, with each person's income
// and deduction lines, as one PDF in the session's cache, shown in the
// documents tab.
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "data/sql_statement.h"
#include "payslip/slip_data.h"
#include "report/dataset_rows.h"
#include "report/grouped_rows.h"
#include "session/main_module.h"
#include "web/framework.h"
#include "web/message_box.h"
#include "web/server_module.h"
#include "workspace/main_form.h"

namespace {

// What failed, as the user reads it under the print's message.
constexpr const char* kTemplateUnreadable = "อ่านแบบฟอร์มสลิป report/salary.fr3 ไม่ได้";
constexpr const char* kPreparationFailed = "สร้างหน้าสลิปไม่สำเร็จ";
constexpr const char* kExportFailed = "เขียนไฟล์ PDF ไม่สำเร็จ";
// An unsaved person or line would print as stored, not as on the screen.
constexpr const char* kUnsavedLine = "กรุณาบันทึกหรือยกเลิกรายการที่กำลังแก้ไขก่อนพิมพ์สลิป";

// Puts the register back on the person it stood on before the print, should
// anything have moved it (the slips read it in place): by its row while that
// lives, else by the person's code. The entry lists follow
// the register and show that person's lines again.
// Done when the print ends, failed or not.
class RegisterPlace {
 public:
  explicit RegisterPlace(data::Dataset& persons)
      : persons_(persons), bookmark_(persons.bookmark()), code_(persons.value("code")) {}
  RegisterPlace(const RegisterPlace&) = delete;
  RegisterPlace& operator=(const RegisterPlace&) = delete;
  ~RegisterPlace() {
    try {
      restore();
    } catch (const std::exception& e) {
      // The print's own outcome is what the user is told; the lists show
      // what they could fetch.
      web::writeLog("Pay slip print could not return to its person: " + std::string(e.what()));
    }
  }

 private:
  void restore() {
    if (!persons_.active() || persons_.bookmark() == bookmark_) return;
    if (persons_.gotoBookmark(bookmark_)) return;
    if (!code_.isNull()) persons_.locate("code", code_);
  }

  data::Dataset& persons_;
  data::Dataset::Bookmark bookmark_;
  data::Value code_;
};

// The month's lines of every person of the register, in one statement: the
// entry list's own statement (so the same columns, item names and per-person
// order) without its person condition, kept to the register's data group.
// Fetching them per person would cost two statements for every slip.
std::unique_ptr<data::Query> registerLines(const data::Query& list, const data::Query& persons,
                                           const std::string& month) {
  auto lines = std::make_unique<data::Query>(list.connection());
  lines->setName(list.name() + " (print)");
  const std::string statement = data::joinLines(list.sql());
  const std::string alias = data::firstTableAlias(statement);
  lines->setSql({data::addCondition(
      statement, (alias.empty() ? "" : alias + ".") +
                     "code IN (SELECT code FROM employees WHERE groupdata = :groupdata)")});
  lines->params().setValue("montid", month);
  lines->params().setValue("groupdata", persons.params().value("groupdata"));
  for (const data::FieldDef& field : list.fieldDefs()) {
    if (field.kind != data::FieldKind::Lookup) continue;
    if (const data::LookupFieldDef* lookup = list.lookupField(field.name))
      lines->addLookupField(*lookup);
  }
  lines->open();
  return lines;
}

std::string joined(const std::vector<std::string>& errors) {
  std::string text;
  for (const auto& e : errors) text += (text.empty() ? "" : "; ") + e;
  return text;
}

}  // namespace

void TMainForm::buildPrint() {
  UniURLFrame1 = UniTabSheet8->add<web::URLFrame>("UniURLFrame1");
  UniURLFrame1->setAlign(web::Align::Client);
}

void TMainForm::UniBitBtn7Click(web::Component*) {
  for (const data::Dataset* list : {UniQuery1, UniQuery3, UniQuery4}) {
    if (list->editing()) {
      web::MessageDlg(kUnsavedLine, web::mtWarning, {web::mbOK});
      return;
    }
  }
  // One month per slip: the heading reads the picker, so the lines must be
  // the picker's month too.
  searchIfPickerMoved();
  const RegisterPlace place(*UniQuery1);
  UniPageControl1->setActivePage(UniTabSheet3);
  const std::filesystem::path filesFolder(module_->server().filesFolderPath());
  const std::filesystem::path templatePath = filesFolder / "report" / "salary.fr3";
  frxPDFExport1.fontConfigFile = filesFolder / "report" / "fonts.conf";

  // A failed print is told to the user and logged; the frame keeps the
  // document it showed, never an empty or partial one.
  const auto fail = [&](const char* what, const std::string& detail) {
    web::writeLog("Pay slip print failed: " + std::string(what) + ": " + detail);
    web::MessageDlg(std::string(kPrintFailedMessage) + "\n" + what, web::mtWarning, {web::mbOK});
  };

  if (!frxReport1.loadFromFile(templatePath)) {
    fail(kTemplateUnreadable, joined(frxReport1.errors()));
    return;
  }
  // The register is read as it stands (filter and sort) without moving it,
  // so the entry lists do not fetch again for every person; each person's
  // lines come from one read of the month's lines per list. The heading
  // reads the picker whenever the template asks.
  std::unique_ptr<data::Query> incomeLines;
  std::unique_ptr<data::Query> deductionLines;
  try {
    incomeLines = registerLines(*UniQuery3, *UniQuery1, listedMonth());
    deductionLines = registerLines(*UniQuery4, *UniQuery1, listedMonth());
  } catch (const std::exception& e) {
    fail(kPreparationFailed, e.what());
    return;
  }
  report::DatasetRows persons(*UniQuery1);
  report::GroupedRows income(*incomeLines, "code", persons, "code");
  report::GroupedRows deductions(*deductionLines, "code", persons, "code");
  payslip::bindSlipData(
      frxReport1, persons, income, deductions, [this] { return UniDateTimePicker1->date(); },
      module_->settings().organisationName);
  const bool prepared = frxReport1.prepare(module_->formatSettings());
  const std::vector<std::string> prepareErrors = frxReport1.errors();
  // The pages hold their texts now: the month's lines are let go before the
  // export, so the two never take memory at the same time.
  incomeLines->close();
  deductionLines->close();
  if (prepared) {
    const web::CacheFile file = web::newCacheFile("pdf");
    if (frxReport1.exportToPdf(file.path, frxPDFExport1)) {
      UniURLFrame1->setURL(file.url);
    } else {
      std::error_code ignored;
      std::filesystem::remove(file.path, ignored);
      fail(kExportFailed, joined(frxReport1.errors()));
    }
  } else {
    fail(kPreparationFailed, joined(prepareErrors));
  }
  // Nothing reads the pages after the export, and the data sets end here.
  frxReport1 = report::Report();
}
