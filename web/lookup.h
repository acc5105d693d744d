#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/dataset.h"
#include "data/format.h"
#include "data/value.h"

namespace web {

// One entry of a look-up list as a box shows it.
struct LookupEntry {
  data::Value key;
  // The shown fields joined by " - " ("101 - Salary").
  std::string text;
};

// A look-up relation as the data controls use it: the list, the list's key
// field, the fields each entry shows, and the field of the edited row that
// stores the chosen key. Taken from a dataset's look-up field (declared once,
// with addLookupField), or named by a box that edits a plain key field.
struct LookupRelation {
  data::Dataset* list = nullptr;
  std::string listKeyField;
  std::vector<std::string> shownFields;
  std::string storeField;

  // The relation of the dataset's look-up field of that name (showing its
  // result field); nullopt when the dataset declares no such look-up field.
  static std::optional<LookupRelation> ofLookupField(const data::Dataset& dataset,
                                                     std::string_view field);

  // The list's rows in list order, their texts in the settings; empty while
  // the list is closed.
  std::vector<LookupEntry> entries(const data::FormatSettings& settings) const;
  // Whether an entry of the list has this key (compared as text); a null key
  // is no entry.
  bool holds(const data::Value& key) const;
  // The key of the first entry, in list order, whose text equals the text
  // exactly (letter case included); nullopt when none does.
  std::optional<data::Value> keyOf(std::string_view text,
                                   const data::FormatSettings& settings) const;
  // The key of the entry whose key, as text, equals the typed text with the
  // blanks around it dropped: a clerk types an item or person code and
  // means that entry. nullopt when no entry has that code.
  std::optional<data::Value> keyOfCode(std::string_view typed) const;
};

// The field names of a list such as "lcode;lname", empty parts dropped.
std::vector<std::string> splitFieldList(std::string_view fields);

}  // namespace web
