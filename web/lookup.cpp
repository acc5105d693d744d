/*
 * Turns a look-up relation into what the data controls need: the entry list a box shows, the
 * reverse mapping from a shown text or a typed code back to a key, and a membership test. Each
 * query scans the list dataset row by row through field indexes, so results follow list order and
 * nothing is kept between calls. splitFieldList parses semicolon-separated field names.
 */
#include "web/lookup.h"

#include "web/data_link.h"

namespace web {

std::optional<LookupRelation> LookupRelation::ofLookupField(const data::Dataset& dataset,
                                                            std::string_view field) {
  const data::LookupFieldDef* def = dataset.lookupField(field);
  if (!def) return std::nullopt;
  // The relation shows a single field, the look-up's result field, and stores into the dataset's
  // own key field.
  return LookupRelation{
      def->lookupDataset, def->lookupKeyField, {def->lookupResultField}, def->keyField};
}

std::vector<LookupEntry> LookupRelation::entries(const data::FormatSettings& settings) const {
  std::vector<LookupEntry> out;
  if (!list || !list->active()) return out;
  // A field name the list lacks gives index -1: a missing key field leaves each entry's key
  // default-constructed, and a missing shown field is skipped instead of adding an empty part.
  const int keyIndex = list->fieldIndex(listKeyField);
  std::vector<int> shown;
  for (const auto& f : shownFields) shown.push_back(list->fieldIndex(f));
  out.reserve(static_cast<std::size_t>(list->recordCount()));
  for (int r = 0; r < list->recordCount(); ++r) {
    LookupEntry entry;
    if (keyIndex >= 0) entry.key = list->valueAt(r, keyIndex);
    for (int index : shown) {
      if (index < 0) continue;
      // The separator goes in only after non-empty text: values 101 and Salary give "101 -
      // Salary", while an empty first value and Salary give just "Salary".
      if (!entry.text.empty()) entry.text += " - ";
      entry.text += displayText(list->valueAt(r, index), settings);
    }
    out.push_back(std::move(entry));
  }
  return out;
}

std::optional<data::Value> LookupRelation::keyOf(std::string_view text,
                                                 const data::FormatSettings& settings) const {
  // The whole entry list is rebuilt on each call and formatted texts are compared, so a match
  // depends on the format settings; an entry without a key never matches, letting a later entry
  // with the same text be returned.
  for (LookupEntry& entry : entries(settings)) {
    if (entry.text == text && !entry.key.isNull()) return std::move(entry.key);
  }
  return std::nullopt;
}

std::optional<data::Value> LookupRelation::keyOfCode(std::string_view typed) const {
  // Only spaces and tabs are trimmed: "  A12\t" looks for the code "A12".
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!typed.empty() && blank(typed.front())) typed.remove_prefix(1);
  while (!typed.empty() && blank(typed.back())) typed.remove_suffix(1);
  if (typed.empty() || !list || !list->active()) return std::nullopt;
  const int keyIndex = list->fieldIndex(listKeyField);
  if (keyIndex < 0) return std::nullopt;
  for (int r = 0; r < list->recordCount(); ++r) {
    data::Value candidate = list->valueAt(r, keyIndex);
    // Keys are compared by their text form, so a numeric key 101 matches the typed "101".
    if (!candidate.isNull() && candidate.asText() == typed) return candidate;
  }
  return std::nullopt;
}

bool LookupRelation::holds(const data::Value& key) const {
  if (key.isNull() || !list || !list->active()) return false;
  const int keyIndex = list->fieldIndex(listKeyField);
  if (keyIndex < 0) return false;
  const std::string wanted = key.asText();
  for (int r = 0; r < list->recordCount(); ++r) {
    const data::Value candidate = list->valueAt(r, keyIndex);
    if (!candidate.isNull() && candidate.asText() == wanted) return true;
  }
  return false;
}

std::vector<std::string> splitFieldList(std::string_view fields) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // Allowing start == size lets the final part be read: "lcode;;lname;" yields lcode and lname,
  // with the empty parts between and after the semicolons dropped.
  while (start <= fields.size()) {
    const auto semi = fields.find(';', start);
    const std::string_view part = fields.substr(
        start, semi == std::string_view::npos ? std::string_view::npos : semi - start);
    if (!part.empty()) out.emplace_back(part);
    if (semi == std::string_view::npos) break;
    start = semi + 1;
  }
  return out;
}

}  // namespace web
