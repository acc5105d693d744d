/*
 * Supplies Thai user-facing messages for the data layer's exceptions. registerErrorTexts hands
 * thaiText to the web layer, which calls it with an exception. thaiText tests the known exception
 * types in turn and returns either a fixed text or, for constraint errors, one built from the
 * constraint kind, the column label and the column width. Any other exception gives an empty
 * string.
 */
#include "host/error_texts.h"

#include <stdexcept>
#include <string>

#include "data/errors.h"
#include "web/error_texts.h"

namespace {

constexpr const char* kRowChanged =
    "ข้อมูลรายการนี้ถูกแก้ไขหรือลบโดยผู้ใช้อื่นแล้ว ระบบได้อ่านข้อมูลใหม่ "
    "กรุณาตรวจสอบแล้วทำรายการอีกครั้ง";
constexpr const char* kAmountNotANumber = "จำนวนเงินไม่ถูกต้อง กรุณาพิมพ์เป็นตัวเลข เช่น 1500 หรือ 1,500.50";
constexpr const char* kAmountTooManyDecimals = "จำนวนเงินมีทศนิยมได้ไม่เกิน 4 ตำแหน่ง";
constexpr const char* kAmountOutOfRange =
    "จำนวนเงินเกินกว่าที่ระบบเก็บได้ (ไม่เกิน 922,337,203,685,477.5807)";
// Amount arithmetic is the only source of overflow errors that reach a user.
constexpr const char* kSumOutOfRange = "ผลรวมจำนวนเงินเกินกว่าที่ระบบคำนวณได้";

// Typed text that is no value of its column's kind (amounts have their own).
constexpr const char* kValueNotReadable =
    "อ่านค่าที่พิมพ์ไม่ได้ ช่องนี้รับเฉพาะตัวเลขหรือวันที่ตามชนิดของช่อง กรุณาแก้ไขแล้วบันทึกอีกครั้ง";

// The column in quotes, as the user knows it; empty when the dataset that
// ran the statement declares no label for it.
std::string quotedLabel(const data::ConstraintError& error) {
  // The label is quoted only when the dataset supplied one. Each caller tests the result for
  // emptiness to choose its label-free wording.
  return error.columnLabel().empty() ? std::string() : "\"" + error.columnLabel() + "\"";
}

std::string constraintText(const data::ConstraintError& error) {
  const std::string column = quotedLabel(error);
  using Kind = data::ConstraintError::Kind;
  switch (error.kind()) {
    case Kind::Unique:
      return column.empty() ? "รหัสนี้มีอยู่แล้ว กรุณาใช้รหัสอื่น" : column + " นี้มีอยู่แล้ว กรุณาใช้รหัสอื่น";
    case Kind::NotNull:
      return column.empty() ? "ข้อมูลยังไม่ครบ กรุณาระบุข้อมูลที่จำเป็นให้ครบแล้วบันทึกอีกครั้ง"
                            : "กรุณาระบุ " + column + " ก่อนบันทึก";
    case Kind::TooLong: {
      // The width phrase is added only for a positive width: a width of 50 puts the digits 50 into
      // it, and 0 leaves it out.
      const std::string width =
          error.columnWidth() > 0 ? " พิมพ์ได้ไม่เกิน " + std::to_string(error.columnWidth()) + " ตัวอักษร"
                                  : std::string();
      return (column.empty() ? "ข้อมูลที่พิมพ์ยาวเกินกว่าที่ระบบเก็บได้" : column + " ยาวเกินไป") + width +
             " กรุณาแก้ไขแล้วบันทึกอีกครั้ง";
    }
    case Kind::NotANumber:
      return (column.empty() ? std::string("ค่าที่พิมพ์") : column + " ") +
             "ต้องเป็นตัวเลข กรุณาแก้ไขแล้วบันทึกอีกครั้ง";
    case Kind::ForeignKey:
      return "ข้อมูลนี้อ้างถึงข้อมูลที่ไม่มีในระบบ หรือยังมีข้อมูลอื่นอ้างถึงอยู่ "
             "กรุณาตรวจสอบแล้วทำรายการอีกครั้ง";
    case Kind::Check:
      // Check constraints fall through to the general text after the switch.
      break;
  }
  return "ข้อมูลไม่ถูกต้องตามเงื่อนไขของระบบ กรุณาตรวจสอบแล้วบันทึกอีกครั้ง";
}

std::string thaiText(const std::exception& error) {
  // The checks run in this order, and the first type that matches decides the text.
  if (dynamic_cast<const data::RowChangedError*>(&error)) return kRowChanged;
  if (const auto* constraint = dynamic_cast<const data::ConstraintError*>(&error))
    return constraintText(*constraint);
  if (const auto* amount = dynamic_cast<const data::InvalidAmountError*>(&error)) {
    switch (amount->reason()) {
      case data::InvalidAmountError::Reason::TooManyDecimals:
        return kAmountTooManyDecimals;
      case data::InvalidAmountError::Reason::OutOfRange:
        return kAmountOutOfRange;
      case data::InvalidAmountError::Reason::NotANumber:
        return kAmountNotANumber;
    }
  }
  if (dynamic_cast<const data::UnreadableTextError*>(&error)) return kValueNotReadable;
  // Only overflow errors that pass every data-error test above get the sum text.
  if (dynamic_cast<const std::overflow_error*>(&error)) return kSumOutOfRange;
  return {};
}

}  // namespace

void registerErrorTexts() {
  web::setErrorTextSource(thaiText);
}
