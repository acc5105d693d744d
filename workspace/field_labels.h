#pragma once

#include "data/dataset.h"

namespace workspace {

// The names the pages give the columns a user types into, so that a value the
// database refuses is told by the name the user sees beside it.
void labelPersonFields(data::Dataset& persons);
void labelItemFields(data::Dataset& items);
void labelLineFields(data::Dataset& lines);

}  // namespace workspace
