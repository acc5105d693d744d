/*
 * Gives the fields of the person, item and payment-line lists the names the pages show beside
 * them. Each call sets labels by field name on the dataset it is given, so it must run after that
 * dataset is built.
 */
#include "workspace/field_labels.h"

#include <initializer_list>
#include <utility>

namespace workspace {
namespace {

// Sets each pair's shown text as the display label of the named field, in the order given.
void label(data::Dataset& dataset,
           std::initializer_list<std::pair<const char*, const char*>> fieldsAndLabels) {
  for (const auto& [field, shown] : fieldsAndLabels) dataset.setDisplayLabel(field, shown);
}

}  // namespace

// The password field gets a label too, so a refusal about it names the column the user sees.
void labelPersonFields(data::Dataset& persons) {
  label(persons, {{"code", "รหัส"},
                  {"name", "ชื่อ-สกุล"},
                  {"employid", "เลขตำแหน่ง"},
                  {"idcard", "บัตรประชาชน"},
                  {"positionid", "ตำแหน่ง"},
                  {"banknumber", "เลขที่บัญชีธนาคาร"},
                  {"status", "สถานภาพ"},
                  {"dept", "หน่วยงาน"},
                  {"groupdata", "กลุ่มข้อมูล"},
                  {"password", "รหัสผ่าน"},
                  {"salary", "เงินเดือน"}});
}

void labelItemFields(data::Dataset& items) {
  label(items, {{"lcode", "รหัสรายการ"},
                {"lcase", "กลุ่ม"},
                {"lname", "รายการ"},
                {"lsname", "คำย่อ"},
                {"cstat", "สถานะ"}});
}

// Both code and lcode are labelled here, though the entry grids show lcode through the look-up
// column.
void labelLineFields(data::Dataset& lines) {
  label(lines, {{"montid", "ปี เดือน"},
                {"code", "บุคลากร"},
                {"lcode", "รายการ"},
                {"money", "จำนวนเงิน"},
                {"banknumber", "เลขที่บัญชีธนาคาร"}});
}

}  // namespace workspace
