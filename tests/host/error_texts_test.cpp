// The Thai words of the errors a user can cause, whatever the database that
// refused: the rule broken, the column as the page names it, its width.
#include "host/error_texts.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "data/errors.h"
#include "web/error_texts.h"

namespace {

using Kind = data::ConstraintError::Kind;

// Builds a constraint error with a placeholder message, table t and column c, then attaches the
// label and width the page uses for that column.
data::ConstraintError described(Kind kind, const std::string& label, int width) {
  data::ConstraintError error(kind, "the database's own words", "t", "c");
  error.describeColumn(label, width);
  return error;
}

TEST(ErrorTexts, EveryBrokenRuleIsToldInThaiByTheColumnsLabelAndWidth) {
  // Called before errorTextFor in each test.
  registerErrorTexts();
  struct Case {
    Kind kind;
    const char* label;
    int width;
    const char* shown;
  };
  // An empty label gives a generic sentence; width 0 leaves the width out, while TooLong with
  // width 15 still states it without a label.
  const Case cases[] = {
      {Kind::Unique, "รหัส", 6, "\"รหัส\" นี้มีอยู่แล้ว กรุณาใช้รหัสอื่น"},
      {Kind::Unique, "", 0, "รหัสนี้มีอยู่แล้ว กรุณาใช้รหัสอื่น"},
      {Kind::NotNull, "สถานะ", 0, "กรุณาระบุ \"สถานะ\" ก่อนบันทึก"},
      {Kind::NotNull, "", 0, "ข้อมูลยังไม่ครบ กรุณาระบุข้อมูลที่จำเป็นให้ครบแล้วบันทึกอีกครั้ง"},
      {Kind::TooLong, "ปี เดือน", 6, "\"ปี เดือน\" ยาวเกินไป พิมพ์ได้ไม่เกิน 6 ตัวอักษร กรุณาแก้ไขแล้วบันทึกอีกครั้ง"},
      {Kind::TooLong, "", 0, "ข้อมูลที่พิมพ์ยาวเกินกว่าที่ระบบเก็บได้ กรุณาแก้ไขแล้วบันทึกอีกครั้ง"},
      {Kind::TooLong, "", 15,
       "ข้อมูลที่พิมพ์ยาวเกินกว่าที่ระบบเก็บได้ พิมพ์ได้ไม่เกิน 15 ตัวอักษร กรุณาแก้ไขแล้วบันทึกอีกครั้ง"},
      {Kind::NotANumber, "เงินเดือน", 0, "\"เงินเดือน\" ต้องเป็นตัวเลข กรุณาแก้ไขแล้วบันทึกอีกครั้ง"},
      {Kind::NotANumber, "", 0, "ค่าที่พิมพ์ต้องเป็นตัวเลข กรุณาแก้ไขแล้วบันทึกอีกครั้ง"},
      {Kind::ForeignKey, "", 0,
       "ข้อมูลนี้อ้างถึงข้อมูลที่ไม่มีในระบบ หรือยังมีข้อมูลอื่นอ้างถึงอยู่ "
       "กรุณาตรวจสอบแล้วทำรายการอีกครั้ง"},
      {Kind::Check, "", 0, "ข้อมูลไม่ถูกต้องตามเงื่อนไขของระบบ กรุณาตรวจสอบแล้วบันทึกอีกครั้ง"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(web::errorTextFor(described(c.kind, c.label, c.width)), c.shown);
  }
}

TEST(ErrorTexts, TypedTextThatIsNoValueIsToldInThaiAndOtherErrorsKeepTheirWords) {
  registerErrorTexts();
  // Only UnreadableTextError gets a Thai sentence here; DatabaseError and ConversionError come
  // back with their own words unchanged.
  EXPECT_EQ(web::errorTextFor(data::UnreadableTextError(
                "Could not convert variant of type (UnicodeString) into type (Integer)")),
            "อ่านค่าที่พิมพ์ไม่ได้ ช่องนี้รับเฉพาะตัวเลขหรือวันที่ตามชนิดของช่อง "
            "กรุณาแก้ไขแล้วบันทึกอีกครั้ง");
  // Not caused by typing: the words stay for whoever looks after the system.
  for (const char* words : {"no such table: musr",
                            "Could not convert variant of type (Null) into type (UnicodeString)"}) {
    EXPECT_EQ(web::errorTextFor(data::DatabaseError(words)), words);
  }
  EXPECT_EQ(web::errorTextFor(data::ConversionError("x")), "x");
}

}  // namespace
