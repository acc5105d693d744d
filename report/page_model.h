#pragma once

#include <memory>
#include <string>
#include <vector>

#include "report/design.h"

namespace report {

// One object placed on a prepared page, in units from the paper's top-left corner.
struct PageItem {
  enum class Kind { Text, Picture };
  Kind kind = Kind::Text;
  Box box;
  const TextObject* text = nullptr;        // Text: the design object giving font, frame, alignment
  const PictureObject* picture = nullptr;  // Picture
  std::string content;                     // Text: the text as it prints
  bool fixed = false;                      // Text: content is the same wherever the object prints
};

// One prepared page: paper size in units and the items in drawing order.
struct PreparedPage {
  double width = 0;
  double height = 0;
  std::vector<PageItem> items;
};

// The pages a preparation built, with the design they point into.
struct PreparedReport {
  std::shared_ptr<const Design> design;
  std::vector<PreparedPage> pages;
};

}  // namespace report
