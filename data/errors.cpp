/*
 * Builds the user-facing text of amount errors, stores constraint column details and a data
 * error's origin, and turns that origin into one log line, with the statement's line breaks and
 * indents collapsed into single spaces.
 */
#include "data/errors.h"

namespace data {
namespace {

// The text on one line with its blanks squeezed: a statement written over
// several lines reads as one in the log.
std::string oneLine(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  bool blank = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      // A blank is only remembered once text exists, and only written before the next visible
      // character, so no leading or trailing space can appear.
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

}  // namespace

InvalidAmountError::InvalidAmountError(Reason reason, const std::string& text)
    : ConversionError([&] {
        // NotANumber falls out of the switch to the general message, which is also used for any
        // other reason value.
        switch (reason) {
          case Reason::TooManyDecimals:
            return "'" + text + "' has more than four decimals";
          case Reason::OutOfRange:
            return "'" + text + "' is outside the range of an amount";
          case Reason::NotANumber:
            break;
        }
        return "'" + text + "' is not an amount";
      }()),
      reason_(reason) {}

ConstraintError::ConstraintError(Kind kind, const std::string& message, std::string table,
                                 std::string column)
    : DatabaseError(message), kind_(kind), table_(std::move(table)), column_(std::move(column)) {}

void ConstraintError::describeColumn(std::string label, int width) {
  columnLabel_ = std::move(label);
  columnWidth_ = width;
}

void DataError::setOrigin(std::string datasetName, std::string statement) {
  // First record wins: a later call from an enclosing dataset leaves the detail's name and
  // statement in place.
  if (hasOrigin_) return;
  datasetName_ = std::move(datasetName);
  statement_ = std::move(statement);
  hasOrigin_ = true;
}

std::string errorOrigin(const std::exception& error) {
  const auto* dataError = dynamic_cast<const DataError*>(&error);
  // Each part is left out when its text is empty, so an origin with neither gives an empty string.
  if (!dataError || !dataError->hasOrigin()) return {};
  std::string text;
  if (!dataError->datasetName().empty()) text = "dataset \"" + dataError->datasetName() + "\"";
  if (!dataError->statement().empty()) {
    if (!text.empty()) text += ", ";
    text += "statement \"" + oneLine(dataError->statement()) + "\"";
  }
  return text;
}

}  // namespace data
