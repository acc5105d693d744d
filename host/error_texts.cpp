#include "host/error_texts.h"

#include <stdexcept>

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

std::string thaiText(const std::exception& error) {
  if (dynamic_cast<const data::RowChangedError*>(&error)) return kRowChanged;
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
  if (dynamic_cast<const std::overflow_error*>(&error)) return kSumOutOfRange;
  return {};
}

}  // namespace

void registerErrorTexts() {
  web::setErrorTextSource(thaiText);
}
