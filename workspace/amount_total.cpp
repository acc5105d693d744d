/*
 * Keeps a running money total that turns into a fixed text once a sum leaves the money type's
 * range. Any exception from the conversion or the addition triggers that change. The formatter
 * shows that text as it is, else the currency symbol and the grouped amount.
 */
#include "workspace/amount_total.h"

#include <stdexcept>

#include "data/format.h"

namespace {

constexpr const char* kTotalOutOfRange = "ยอดรวมเกินกว่าที่ระบบคำนวณได้";

}  // namespace

void addToAmountTotal(data::Value& total, const data::Value& amount) {
  if (total.kind() == data::FieldType::Text) return;  // already beyond the range
  try {
    total = total.asCurrency() + amount.asCurrency();
  } catch (const std::exception&) {
    total = data::Value(kTotalOutOfRange);
  }
}

std::string amountTotalText(const data::Value& total, const data::FormatSettings& settings) {
  if (total.kind() == data::FieldType::Text) return total.asText();
  return settings.currencyString + " " +
         data::formatFloat("#,###.00 ", total.asCurrency(), settings);
}
