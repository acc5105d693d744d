/*
 * Builds Krungthai Bank's fixed-width salary transfer file from the layout table. ktbSalaryFile
 * checks the organisation's settings, writes a header, then validates each payee and writes its
 * detail; record walks the table's fields of one record kind, sourceValue picks each value from a
 * RecordValues holding the whole batch plus the current payee and index, and appendField pads or
 * refuses it. A value that cannot fit raises KtbFileError with a Thai message naming the field
 * and, for a payee's field, the person.
 */
#include "payslip/ktb_file.h"

#include <cstdio>

#include "db/text_encoding.h"
#include "payslip/ktb_layout.h"

namespace payslip {
namespace {

// Keeps only ASCII digits, so "123-4-56789-0" gives "1234567890".
std::string digitsOf(const std::string& text) {
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return digits;
}

// TIS-620 has no character at these bytes, though the Windows Thai code page
// that shares its letters does.
bool isTis620Gap(unsigned char byte) {
  return (byte >= 0x80 && byte <= 0xA0) || (byte >= 0xDB && byte <= 0xDE) || byte >= 0xFC;
}

struct RecordValues {
  const std::vector<KtbPayee>& payees;
  const KtbSettings& settings;
  const data::DateTime& effectiveDate;
  // Null while the header is built; set to the current payee and its index for each detail.
  const KtbPayee* payee = nullptr;
  size_t index = 0;
};

std::string sourceValue(const KtbField& field, const RecordValues& v) {
  switch (field.source) {
    case KtbSource::Fixed:
      return field.fixed;
    case KtbSource::TransactionCount:
      return std::to_string(v.payees.size());
    case KtbSource::TotalSatang: {
      int64_t total = 0;
      // The header sums all payees, e.g. 150000 and 2500050 satang give "2650050".
      for (const KtbPayee& payee : v.payees) total += payee.satang;
      return std::to_string(total);
    }
    case KtbSource::EffectiveDate: {
      char text[16];
      // Eight digits for a four-digit year, e.g. 5 March 2024 gives "05032024", which passes the
      // numeric check in appendField.
      std::snprintf(text, sizeof text, "%02d%02d%04d", v.effectiveDate.day, v.effectiveDate.month,
                    v.effectiveDate.year);
      return text;
    }
    case KtbSource::CompanyId:
      return v.settings.companyId;
    case KtbSource::ReceiverBranch:
      // A Krungthai account number opens with its branch's three digits.
      return digitsOf(v.payee->account).substr(0, 3);
    case KtbSource::ReceiverAccount:
      return digitsOf(v.payee->account);
    case KtbSource::SenderBranch:
      return v.settings.branch;
    case KtbSource::SenderAccount:
      return digitsOf(v.settings.debitAccount);
    case KtbSource::AmountSatang:
      return std::to_string(v.payee->satang);
    case KtbSource::ReceiverName:
      return v.payee->name;
    case KtbSource::SenderName:
      return v.settings.senderName;
    case KtbSource::PersonCode:
      return v.payee->code;
    case KtbSource::RunningNumber:
      return std::to_string(v.index + 1);
  }
  return {};
}

bool isPayeeSource(KtbSource source) {
  return source == KtbSource::ReceiverBranch || source == KtbSource::ReceiverAccount ||
         source == KtbSource::AmountSatang || source == KtbSource::ReceiverName ||
         source == KtbSource::PersonCode;
}

// The person a detail's value belongs to, for a message.
std::string whose(const RecordValues& v) {
  return v.payee ? " ของ " + v.payee->code + " " + v.payee->name : "";
}

std::string whose(const KtbField& field, const RecordValues& v) {
  // Sender and fixed fields of a detail are the same for every payee, so their messages name
  // nobody.
  return isPayeeSource(field.source) ? whose(v) : "";
}

// How the user knows a field whose value can be wrong.
std::string label(const KtbField& field) {
  switch (field.source) {
    case KtbSource::TransactionCount:
      return "จำนวนรายการโอน";
    case KtbSource::TotalSatang:
      return "ยอดโอนรวม";
    case KtbSource::ReceiverBranch:
      return "รหัสสาขาของบัญชีผู้รับ";
    case KtbSource::ReceiverAccount:
      return "เลขที่บัญชีผู้รับ";
    case KtbSource::SenderBranch:
      return "รหัสสาขาของบัญชีที่ตัดเงิน (branch)";
    case KtbSource::SenderAccount:
      return "เลขที่บัญชีที่ตัดเงิน (debitAccount)";
    case KtbSource::AmountSatang:
      return "ยอดโอน";
    case KtbSource::RunningNumber:
      return "ลำดับรายการ";
    default:
      return field.name;
  }
}

void appendField(std::string& record, const KtbField& field, const RecordValues& v) {
  const auto length = static_cast<size_t>(field.length);
  std::string value = sourceValue(field, v);
  if (field.kind == KtbKind::Text) {
    value = toTis620(value);
    // Cut by bytes: in TIS-620 a byte is a character, so no letter is split.
    value.resize(length, ' ');
  } else {
    // Date fields take this branch too. An empty value passes and becomes all zeros, e.g.
    // "Receiver No." gives "00000000".
    if (value.find_first_not_of("0123456789") != std::string::npos) {
      throw KtbFileError(label(field) + whose(field, v) + " ต้องเป็นตัวเลขเท่านั้น: " + value);
    }
    if (value.size() > length) {
      throw KtbFileError(label(field) + whose(field, v) + " ยาวเกิน " + std::to_string(length) +
                         " หลัก: " + value);
    }
    // Example: 1500000 satang in the 17-digit Amount field gives ten zeros followed by 1500000.
    value.insert(0, length - value.size(), '0');
  }
  record += value;
}

std::string record(KtbRecord which, const RecordValues& values) {
  std::string out;
  out.reserve(kKtbRecordLength + 1);
  for (const KtbField& field : kKtbLayout) {
    if (field.record == which) appendField(out, field, values);
  }
  out += '\r';
  return out;
}

void checkSettings(const KtbSettings& settings) {
  // A companyId of only spaces counts as unset. Branch is checked here only for emptiness; a
  // non-digit or too-long branch is refused later by appendField.
  if (settings.companyId.find_first_not_of(' ') == std::string::npos)
    throw KtbFileError("ยังไม่ได้ตั้งค่ารหัสบริษัทที่ธนาคารกำหนด (companyId) ของหน่วยงาน");
  if (digitsOf(settings.debitAccount).size() != 10)
    throw KtbFileError("เลขที่บัญชีที่ตัดเงินของหน่วยงาน (debitAccount) ต้องมี 10 หลัก");
  if (settings.branch.empty())
    throw KtbFileError("ยังไม่ได้ตั้งค่ารหัสสาขาของบัญชีที่ตัดเงิน (branch) ของหน่วยงาน");
}

}  // namespace

std::string toTis620(std::string_view utf8) {
  std::string bytes = db::encodeText(utf8, db::TextEncoding::Windows874);
  for (char& c : bytes) {
    // Bytes the Windows-874 encoding wrote outside TIS-620 are replaced, so the result holds only
    // TIS-620 bytes and '?'.
    if (isTis620Gap(static_cast<unsigned char>(c))) c = '?';
  }
  return bytes;
}

std::string ktbSalaryFile(const std::vector<KtbPayee>& payees, const KtbSettings& settings,
                          const data::DateTime& effectiveDate) {
  checkSettings(settings);
  RecordValues values{payees, settings, effectiveDate};
  // The header is built from all payees before any is checked; a bad payee still throws, so no
  // partial file is returned.
  std::string file = record(KtbRecord::Header, values);
  for (size_t i = 0; i < payees.size(); ++i) {
    values.payee = &payees[i];
    values.index = i;
    // These checks run before the detail is built, so the message states the rule rather than a
    // field's limit; a 10-digit account then fills its 11-digit field as e.g. "01234567890".
    if (payees[i].satang <= 0) throw KtbFileError("ยอดโอน" + whose(values) + " ต้องมากกว่าศูนย์");
    // Dashes are how the account is written; anything else is a mistyped number.
    if (digitsOf(payees[i].account).size() != 10 ||
        payees[i].account.find_first_not_of("0123456789-") != std::string::npos)
      throw KtbFileError("เลขที่บัญชีผู้รับ" + whose(values) + " ต้องเป็นตัวเลข 10 หลัก");
    file += record(KtbRecord::Detail, values);
  }
  return file;
}

}  // namespace payslip
