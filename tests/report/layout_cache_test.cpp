// The export's layout cache: a text printed again in the same style is
// shaped once; the cache never holds more than it was given room for.
#include "report/layout_cache.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <string>

#include "report/font_setup.h"
#include "slip_fixture.h"

namespace report {
namespace {

class LayoutCacheTest : public ::testing::Test {
 protected:
  // pango_font_map_create_context returns a new reference on a context built from the font map
  // threadFontMap gives for the slip configuration; the destructor releases it.
  LayoutCacheTest()
      : context_(pango_font_map_create_context(threadFontMap(testing::fontConfig()))) {}
  ~LayoutCacheTest() override { g_object_unref(context_); }

  static LayoutStyle style() {
    LayoutStyle s;
    s.family = "TH SarabunPSK";
    // Every length is given in Pango units, the plain value times PANGO_SCALE.
    s.sizePango = 18 * PANGO_SCALE;
    s.widthPango = 200 * PANGO_SCALE;
    s.spacingPango = 2 * PANGO_SCALE;
    return s;
  }
  static std::string textOf(PangoLayout* layout) { return pango_layout_get_text(layout); }

  PangoContext* context_;
};

TEST_F(LayoutCacheTest, ATextInTheSameStyleIsShapedOnce) {
  LayoutCache cache(context_, 16);
  PangoLayout* first = cache.layout("เงินเดือน", style());
  // The same text and style return the very same layout pointer, and only the first call shapes.
  EXPECT_EQ(cache.layout("เงินเดือน", style()), first);
  EXPECT_EQ(cache.shaped(), 1u);
  EXPECT_EQ(textOf(first), "เงินเดือน");
  EXPECT_EQ(pango_layout_get_width(first), 200 * PANGO_SCALE);
}

TEST_F(LayoutCacheTest, EachPartOfTheStyleAndTheTextMakeAnotherLayout) {
  struct Case {
    const char* what;
    std::string text;
    LayoutStyle style;
  };
  std::vector<Case> cases = {{"another text", "ค่าจ้าง", style()}};
  cases.push_back({"another family", "เงินเดือน", style()});
  cases.back().style.family = "Laksaman";
  cases.push_back({"another size", "เงินเดือน", style()});
  cases.back().style.sizePango = 20 * PANGO_SCALE;
  cases.push_back({"another width", "เงินเดือน", style()});
  cases.back().style.widthPango = 90 * PANGO_SCALE;
  cases.push_back({"another alignment", "เงินเดือน", style()});
  cases.back().style.align = HAlign::Right;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh cache per case, so a size of 2 shows the second key missed the first entry.
    LayoutCache cache(context_, 16);
    cache.layout("เงินเดือน", style());
    PangoLayout* other = cache.layout(c.text, c.style);
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(textOf(other), c.text);
    EXPECT_EQ(pango_layout_get_width(other), c.style.widthPango);
    // Only the Right case changes alignment; every other case expects left.
    EXPECT_EQ(pango_layout_get_alignment(other),
              c.style.align == HAlign::Right ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT);
  }
}

TEST_F(LayoutCacheTest, ItHoldsAtMostItsCapacityKeepingTheTextsInUse) {
  // Room for three layouts.
  LayoutCache cache(context_, 3);
  cache.layout("รายรับ", style());
  for (int i = 0; i < 20; ++i) {
    // A label used on every slip stays while names that never repeat pass.
    cache.layout("รายรับ", style());
    cache.layout("นาย " + std::to_string(i), style());
    EXPECT_LE(cache.size(), 3u);
  }
  const size_t shaped = cache.shaped();
  // 21 shapings: one for the first label and one for each of the twenty names; the label, asked
  // for before each name, was never shaped again.
  EXPECT_EQ(shaped, 21u);
  EXPECT_EQ(textOf(cache.layout("รายรับ", style())), "รายรับ");
  // A hit on the label leaves the count unchanged.
  EXPECT_EQ(cache.shaped(), shaped);
  // A text dropped from the cache is laid out again, as it reads.
  PangoLayout* again = cache.layout("นาย 0", style());
  // The name was pushed out by later names, so asking for it costs one more shaping.
  EXPECT_EQ(cache.shaped(), shaped + 1);
  EXPECT_EQ(textOf(again), "นาย 0");
}

}  // namespace
}  // namespace report
