/*
 * Returns a pango layout for a text in a style, reusing the one already shaped for the same style
 * and text, or else shaping it into a new layout, or into the least recently used one once the
 * cache is full. entries_ owns the layouts and maps each key to its layout and its place in
 * recent_. recent_ holds pointers to the map's keys, which stay valid because std::map never moves
 * its nodes.
 */
#include "report/layout_cache.h"

#include <pango/pangocairo.h>

namespace report {

struct LayoutCache::Entry {
  PangoLayout* layout = nullptr;
  Order::iterator place;
};

// A capacity of 0 is raised to 1, so a full cache always has an entry to reuse.
LayoutCache::LayoutCache(PangoContext* context, size_t capacity)
    : context_(context), capacity_(capacity < 1 ? 1 : capacity) {}

LayoutCache::~LayoutCache() {
  for (auto& [key, entry] : entries_) g_object_unref(entry.layout);
}

PangoLayout* LayoutCache::layout(const std::string& text, const LayoutStyle& style) {
  Key key(style, text);
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    // A hit only moves its key to the front; it is not shaped again.
    recent_.splice(recent_.begin(), recent_, it->second.place);
    return it->second.layout;
  }
  PangoLayout* layout = nullptr;
  if (entries_.size() >= capacity_) {
    // The least recently used layout is laid out again for the new text.
    auto oldest = entries_.find(*recent_.back());
    layout = oldest->second.layout;
    recent_.pop_back();
    // With capacity 2, asking for A then B leaves recent_ as [B, A], and asking for C reuses A's
    // layout. This is why a returned layout is valid only until the next call.
    entries_.erase(oldest);
  } else {
    layout = pango_layout_new(context_);
  }
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, style.family.c_str());
  pango_font_description_set_size(font, style.sizePango);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_width(layout, style.widthPango);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_spacing(layout, style.spacingPango);
  pango_layout_set_alignment(layout, style.align == HAlign::Centre  ? PANGO_ALIGN_CENTER
                                     : style.align == HAlign::Right ? PANGO_ALIGN_RIGHT
                                                                    : PANGO_ALIGN_LEFT);
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  // Counts misses only.
  ++shaped_;
  auto placed = entries_.emplace(std::move(key), Entry{layout, {}}).first;
  recent_.push_front(&placed->first);
  placed->second.place = recent_.begin();
  return layout;
}

}  // namespace report
