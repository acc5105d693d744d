#pragma once

#include <cstddef>
#include <iterator>

namespace payslip {

// Krungthai Bank's direct-credit file: one header record, then one detail
// record per transfer. Every record is the same length and ends with a
// carriage return. A change of the bank's layout is an edit of this table.
inline constexpr int kKtbRecordLength = 498;

enum class KtbRecord { Header, Detail };

// How a value fills its field: digits right-aligned and padded with zeros;
// text left-aligned and padded with spaces, counted in TIS-620 bytes; a date
// as day, month and Gregorian year (DDMMYYYY).
enum class KtbKind { Numeric, Text, Date };

// Where a field's value comes from. Fixed fields carry their value in the
// table; blank ones are left to their padding.
enum class KtbSource {
  Fixed,
  TransactionCount,
  TotalSatang,
  EffectiveDate,
  CompanyId,
  ReceiverBranch,
  ReceiverAccount,
  SenderBranch,
  SenderAccount,
  AmountSatang,
  ReceiverName,
  SenderName,
  PersonCode,
  RunningNumber,
};

struct KtbField {
  KtbRecord record;
  const char* name;
  int start;  // first position in the record, counted from 1 as the bank counts
  int length;
  KtbKind kind;
  KtbSource source;
  const char* fixed = "";  // the value of a Fixed field
};

inline constexpr KtbField kKtbLayout[] = {
    {KtbRecord::Header, "File Type", 1, 2, KtbKind::Numeric, KtbSource::Fixed, "10"},
    {KtbRecord::Header, "Record Type", 3, 1, KtbKind::Numeric, KtbSource::Fixed, "1"},
    {KtbRecord::Header, "Batch Number", 4, 6, KtbKind::Numeric, KtbSource::Fixed, "1"},
    {KtbRecord::Header, "Sending Bank Code", 10, 3, KtbKind::Numeric, KtbSource::Fixed, "6"},
    {KtbRecord::Header, "Total Transaction in Batch", 13, 7, KtbKind::Numeric,
     KtbSource::TransactionCount},
    {KtbRecord::Header, "Total Amount", 20, 19, KtbKind::Numeric, KtbSource::TotalSatang},
    {KtbRecord::Header, "Effective Date", 39, 8, KtbKind::Date, KtbSource::EffectiveDate},
    {KtbRecord::Header, "Transaction Code", 47, 1, KtbKind::Text, KtbSource::Fixed, "C"},
    {KtbRecord::Header, "Receiver No.", 48, 8, KtbKind::Numeric, KtbSource::Fixed, ""},
    {KtbRecord::Header, "Company ID", 56, 16, KtbKind::Text, KtbSource::CompanyId},
    {KtbRecord::Header, "User ID", 72, 20, KtbKind::Text, KtbSource::Fixed, ""},
    {KtbRecord::Header, "Filler", 92, 407, KtbKind::Text, KtbSource::Fixed, ""},

    {KtbRecord::Detail, "File Type", 1, 2, KtbKind::Numeric, KtbSource::Fixed, "10"},
    {KtbRecord::Detail, "Record Type", 3, 1, KtbKind::Numeric, KtbSource::Fixed, "2"},
    {KtbRecord::Detail, "Batch Number", 4, 6, KtbKind::Numeric, KtbSource::Fixed, "1"},
    {KtbRecord::Detail, "Receiving Bank Code", 10, 3, KtbKind::Numeric, KtbSource::Fixed, "6"},
    {KtbRecord::Detail, "Receiving Branch Code", 13, 4, KtbKind::Numeric,
     KtbSource::ReceiverBranch},
    {KtbRecord::Detail, "Receiving Account", 17, 11, KtbKind::Numeric, KtbSource::ReceiverAccount},
    {KtbRecord::Detail, "Sending Bank Code", 28, 3, KtbKind::Numeric, KtbSource::Fixed, "6"},
    {KtbRecord::Detail, "Sending Branch Code", 31, 4, KtbKind::Numeric, KtbSource::SenderBranch},
    {KtbRecord::Detail, "Sending Account", 35, 11, KtbKind::Numeric, KtbSource::SenderAccount},
    {KtbRecord::Detail, "Effective Date", 46, 8, KtbKind::Date, KtbSource::EffectiveDate},
    {KtbRecord::Detail, "Service Type", 54, 2, KtbKind::Numeric, KtbSource::Fixed, "2"},
    {KtbRecord::Detail, "Clearing House Code", 56, 2, KtbKind::Numeric, KtbSource::Fixed, ""},
    {KtbRecord::Detail, "Amount", 58, 17, KtbKind::Numeric, KtbSource::AmountSatang},
    {KtbRecord::Detail, "Receiver Info.", 75, 8, KtbKind::Text, KtbSource::Fixed, ""},
    {KtbRecord::Detail, "Receiver ID", 83, 10, KtbKind::Numeric, KtbSource::Fixed, ""},
    {KtbRecord::Detail, "Receiver Name", 93, 100, KtbKind::Text, KtbSource::ReceiverName},
    {KtbRecord::Detail, "Sender Name", 193, 100, KtbKind::Text, KtbSource::SenderName},
    {KtbRecord::Detail, "Other Info 1", 293, 40, KtbKind::Text, KtbSource::Fixed, ""},
    {KtbRecord::Detail, "DDA Ref 1", 333, 18, KtbKind::Text, KtbSource::Fixed, ""},
    {KtbRecord::Detail, "Reserve Field", 351, 2, KtbKind::Text, KtbSource::Fixed, ""},
    {KtbRecord::Detail, "Ref No. / DDA Ref 2", 353, 18, KtbKind::Text, KtbSource::PersonCode},
    {KtbRecord::Detail, "Reserve Field", 371, 2, KtbKind::Text, KtbSource::Fixed, ""},
    {KtbRecord::Detail, "Other Info 2", 373, 20, KtbKind::Text, KtbSource::Fixed, ""},
    {KtbRecord::Detail, "Ref Running Number", 393, 6, KtbKind::Numeric, KtbSource::RunningNumber},
    {KtbRecord::Detail, "Status", 399, 2, KtbKind::Numeric, KtbSource::Fixed, "9"},
    {KtbRecord::Detail, "E-mail Address", 401, 40, KtbKind::Text, KtbSource::Fixed, ""},
    {KtbRecord::Detail, "SMS/Mobile Phone", 441, 20, KtbKind::Text, KtbSource::Fixed, ""},
    {KtbRecord::Detail, "Receiving Sub-Branch Code", 461, 4, KtbKind::Numeric, KtbSource::Fixed,
     ""},
    {KtbRecord::Detail, "Filler", 465, 34, KtbKind::Text, KtbSource::Fixed, ""},
};

// Whether each record's fields follow one another from position 1 without a
// gap or an overlap and fill the record exactly.
constexpr bool ktbLayoutIsWhole() {
  for (KtbRecord record : {KtbRecord::Header, KtbRecord::Detail}) {
    int next = 1;
    for (const KtbField& field : kKtbLayout) {
      if (field.record != record) continue;
      if (field.start != next || field.length <= 0) return false;
      next += field.length;
    }
    if (next != kKtbRecordLength + 1) return false;
  }
  return true;
}

static_assert(ktbLayoutIsWhole(), "a record's fields must fill it exactly");

}  // namespace payslip
