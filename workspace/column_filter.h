#pragma once

#include <string>
#include <string_view>

#include "data/dataset.h"
#include "data/value.h"

namespace workspace {

// The value of a column filter box without its outer blanks (and any other
// character up to the blank, as tabs pasted with the text).
std::string trimmedFilterText(std::string_view text);

// The one-filter rule of the workspace's grids: a filter box of a column
// changed to value. Filtering is switched off; an empty value leaves it off,
// so every row shows; otherwise the rows already fetched are narrowed to
// those whose field contains the trimmed value, taken literally (an
// apostrophe, % or _ typed matches itself), and filtering is switched on. A
// new filter replaces the one before, whichever column it was on.
void applyColumnFilter(data::Dataset& list, const std::string& fieldName, const data::Value& value);

}  // namespace workspace
