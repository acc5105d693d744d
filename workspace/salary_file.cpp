/*
 * Builds a month's salary transfer file for one data group and returns it with the transfers it
 * was made from, or a refusal in Thai and no bytes. The checks run in order: the effective date
 * against today by calendar day, then the month's transfers, then the bank file itself. An error
 * from the bank file's builder becomes the refusal, while the transfers already read stay in the
 * result.
 */
#include "workspace/salary_file.h"

#include <tuple>

#include "workspace/month_state.h"

namespace workspace {
namespace {

// Only the calendar day counts: an effective date on today's date but at an earlier hour is not
// before today, so it passes.
bool isBefore(const data::DateTime& a, const data::DateTime& b) {
  return std::tie(a.year, a.month, a.day) < std::tie(b.year, b.month, b.day);
}

}  // namespace

SalaryFile makeSalaryFile(data::Connection& connection, const std::string& group,
                          const std::string& month, payslip::KtbSettings settings,
                          const std::string& organisationName, const data::DateTime& effectiveDate,
                          const data::DateTime& today, const data::FormatSettings& format) {
  SalaryFile file;
  // The bank credits no account in the past: such a file would be returned.
  if (isBefore(effectiveDate, today)) {
    file.refusal = "วันที่โอนเงินเข้าบัญชีต้องไม่ก่อนวันนี้";
    return file;
  }
  file.transfers = salaryTransfers(connection, group, month, format);
  // Both lists empty means the month has no lines at all. Payees empty with some left out means
  // there are lines but nobody who can be paid, which is why this check must come second.
  if (file.transfers.payees.empty() && file.transfers.leftOut.empty()) {
    file.refusal = "เดือน " + monthBarText(month) + " ยังไม่มีรายการรับจ่าย จึงสร้างไฟล์โอนเงินไม่ได้";
    return file;
  }
  if (file.transfers.payees.empty()) {
    file.refusal = "เดือน " + monthBarText(month) + " ไม่มีบุคลากรที่โอนเงินเข้าบัญชีได้";
    return file;
  }
  if (settings.senderName.empty()) settings.senderName = organisationName;
  // On this refusal the transfers stay filled, so the caller can still show who was left out.
  try {
    file.bytes = payslip::ktbSalaryFile(file.transfers.payees, settings, effectiveDate);
  } catch (const payslip::KtbFileError& e) {
    file.refusal = e.what();
  }
  return file;
}

}  // namespace workspace
