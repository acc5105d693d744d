/*
 * Name lookups over the loaded template, each a linear scan that returns a pointer into the
 * design's own vectors, or null when nothing matches; when names repeat, the first match wins.
 */
#include "report/design.h"

#include <algorithm>

namespace report {

const Band* Page::footer() const {
  for (const Band& band : bands) {
    if (band.kind == BandKind::PageFooter) return &band;
  }
  return nullptr;
}

const Band* Page::findBand(const std::string& bandName) const {
  for (const Band& band : bands) {
    if (band.name == bandName) return &band;
  }
  return nullptr;
}

const Page* Design::findPage(const std::string& pageName) const {
  for (const Page& page : pages) {
    if (page.name == pageName) return &page;
  }
  return nullptr;
}

// Looks at the sub-report objects on every band of every page, so a page counts as a sub-report
// page as soon as any object names it, even one on its own bands.
bool Design::isSubreportPage(const std::string& pageName) const {
  return std::any_of(pages.begin(), pages.end(), [&](const Page& page) {
    return std::any_of(page.bands.begin(), page.bands.end(), [&](const Band& band) {
      return std::any_of(band.subreports.begin(), band.subreports.end(),
                         [&](const SubreportObject& sub) { return sub.pageName == pageName; });
    });
  });
}

}  // namespace report
