#pragma once

#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "report/design.h"

typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;

namespace report {

// How a text is laid out: the font, the width it wraps at (in pango units)
// and its alignment. Texts that share these and their content look the same
// wherever they print.
struct LayoutStyle {
  std::string family;
  int sizePango = 0;
  int widthPango = 0;
  int spacingPango = 0;
  HAlign align = HAlign::Left;

  bool operator<(const LayoutStyle& other) const {
    return std::tie(family, sizePango, widthPango, spacingPango, align) <
           std::tie(other.family, other.sizePango, other.widthPango, other.spacingPango,
                    other.align);
  }
};

// Laid-out texts of one export, so that a text printed again (a label, an
// item name, the month heading, on every slip) is shaped once. Holds at most
// `capacity` layouts, dropping the one used longest ago; texts that never
// repeat (names, amounts) pass through without growing it further.
class LayoutCache {
 public:
  LayoutCache(PangoContext* context, size_t capacity);
  ~LayoutCache();
  LayoutCache(const LayoutCache&) = delete;
  LayoutCache& operator=(const LayoutCache&) = delete;

  // The layout of a text in a style, laid out on first use; valid until the
  // next call.
  PangoLayout* layout(const std::string& text, const LayoutStyle& style);
  size_t size() const { return entries_.size(); }
  // Texts laid out so far, for tests and benchmarks.
  size_t shaped() const { return shaped_; }

 private:
  struct Entry;
  using Key = std::pair<LayoutStyle, std::string>;
  using Order = std::list<const Key*>;

  PangoContext* context_;
  size_t capacity_;
  size_t shaped_ = 0;
  std::map<Key, Entry> entries_;
  Order recent_;  // most recently used first
};

}  // namespace report
