/*
 * Writes prepared pages to a PDF through cairo, with text laid out by pango. exportPdf loads the
 * thread's font map and makes a pango context at 96 units per inch with hinting off. It checks
 * every font family in use before the file is created, then draws each page's items in order
 * through one PageDrawer, which keeps layouts, per-object styles and loaded pictures across pages.
 * Failures are appended to errors, a picture failure does not stop the drawing, and the write
 * status is read only after the surface is finished.
 */
#include "report/pdf_export.h"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "report/font_setup.h"
#include "report/layout_cache.h"

namespace report {
namespace {

// Report units are 1/96 inch and PDF points are 1/72 inch, so one unit is 0.75 point: a 96-unit
// box prints one inch wide.
constexpr double kPointsPerUnit = 72.0 / 96.0;
constexpr double kInsetLeftRight = 2;  // units
constexpr double kInsetTop = 1;
constexpr double kLineSpacing = 2;

// The free function is a template argument, so each unique_ptr holds only the pointer. unique_ptr
// never passes a null pointer to it.
template <class T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
// Adapts g_object_unref to the void* that GObjectPtr holds.
void unrefObject(void* object) {
  g_object_unref(object);
}
using CairoSurface =
    std::unique_ptr<cairo_surface_t, Deleter<cairo_surface_t, cairo_surface_destroy>>;
using Cairo = std::unique_ptr<cairo_t, Deleter<cairo_t, cairo_destroy>>;
using FontDescription = std::unique_ptr<PangoFontDescription,
                                        Deleter<PangoFontDescription, pango_font_description_free>>;
using GObjectPtr = std::unique_ptr<void, Deleter<void, unrefObject>>;

// What stays the same from page to page of one export: the laid-out texts
// (a label or item name that prints on every slip is shaped once) and one
// surface per picture file, which the PDF then holds once.
class PageDrawer {
 public:
  PageDrawer(cairo_t* cr, PangoContext* context) : cr_(cr), layouts_(context, kLayoutsKept) {}

  void drawText(const PageItem& item) {
    const TextObject& object = *item.text;
    // The style is built once per design object, and the layout is looked up by that style and the
    // text as it prints.
    PangoLayout* layout = layouts_.layout(item.content, styleOf(object));
    const Box& box = item.box;
    cairo_save(cr_);
    // Text is clipped to its box, so lines that wrap past the box's height are cut off rather than
    // spilling over.
    cairo_rectangle(cr_, box.left, box.top, box.width, box.height);
    cairo_clip(cr_);
    // This inset matches the width styleOf takes off, leaving kInsetLeftRight units on each side.
    cairo_move_to(cr_, box.left + kInsetLeftRight, box.top + kInsetTop);
    pango_cairo_show_layout(cr_, layout);
    cairo_restore(cr_);
    // The frame is stroked after the clip is restored, so the outer half of its line is not cut
    // away at the box edge.
    if (object.frame) {
      cairo_save(cr_);
      cairo_set_line_width(cr_, object.frameWidth);
      cairo_rectangle(cr_, box.left, box.top, box.width, box.height);
      cairo_stroke(cr_);
      cairo_restore(cr_);
    }
  }

  // Returns false when the picture file cannot be read.
  bool drawPicture(const PageItem& item) {
    cairo_surface_t* image = pictureFor(item.picture->path);
    if (!image) return false;
    const double w = cairo_image_surface_get_width(image);
    const double h = cairo_image_surface_get_height(image);
    const Box& box = item.box;
    // The picture keeps its aspect ratio and is centred. A 400x100 image in a 200x100 box gets
    // scale 0.5, prints 200x50 and moves down (100 - 50) / 2 = 25 units.
    const double scale = std::min(box.width / w, box.height / h);
    cairo_save(cr_);
    cairo_rectangle(cr_, box.left, box.top, box.width, box.height);
    cairo_clip(cr_);
    cairo_translate(cr_, box.left + (box.width - w * scale) / 2,
                    box.top + (box.height - h * scale) / 2);
    cairo_scale(cr_, scale, scale);
    cairo_set_source_surface(cr_, image, 0, 0);
    cairo_paint(cr_);
    cairo_restore(cr_);
    return true;
  }

 private:
  // Enough for every text that repeats on a slip many times over, small
  // beside the document itself.
  static constexpr size_t kLayoutsKept = 512;

  const LayoutStyle& styleOf(const TextObject& object) {
    auto it = styles_.find(&object);
    if (it != styles_.end()) return it->second;
    LayoutStyle style;
    style.family = object.font.family;
    // PANGO_SCALE is 1024, so a 10 pt font gives 10240, rounded to the nearest pango unit.
    style.sizePango = static_cast<int>(object.font.sizePt * PANGO_SCALE + 0.5);
    // A 100-unit box wraps at (100 - 4) * 1024 = 98304 pango units.
    style.widthPango = static_cast<int>((object.box.width - 2 * kInsetLeftRight) * PANGO_SCALE);
    style.spacingPango = static_cast<int>(kLineSpacing * PANGO_SCALE);
    style.align = object.align;
    // The returned reference stays valid across calls because map nodes do not move.
    return styles_.emplace(&object, std::move(style)).first->second;
  }

  cairo_surface_t* pictureFor(const std::string& path) {
    auto it = pictures_.find(path);
    if (it != pictures_.end()) return it->second.get();
    CairoSurface image(cairo_image_surface_create_from_png(path.c_str()));
    // A file that fails to load is cached as null. It is read only once, but every item that uses
    // it is reported.
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS) image.reset();
    return pictures_.emplace(path, std::move(image)).first->second.get();
  }

  cairo_t* cr_;
  LayoutCache layouts_;
  std::map<const TextObject*, LayoutStyle> styles_;
  std::map<std::string, CairoSurface> pictures_;
};

// Checks that every family the pages use resolves to itself or to a family
// the configuration lets stand in for it, so no text silently takes another design.
bool checkFonts(const PreparedReport& report, PangoFontMap* map, PangoContext* context,
                const PdfSettings& settings, std::vector<std::string>& errors) {
  std::set<std::string> families;
  for (const PreparedPage& page : report.pages) {
    for (const PageItem& item : page.items) {
      // The set holds each family once, however many objects use it.
      if (item.text) families.insert(item.text->font.family);
    }
  }
  bool ok = true;
  for (const std::string& family : families) {
    FontDescription wanted(pango_font_description_from_string(family.c_str()));
    // Setting the family again makes the whole string the family name, even where from_string
    // would take some of its words as a style or size.
    pango_font_description_set_family(wanted.get(), family.c_str());
    // The size only lets a font load; only the family of the loaded font is compared.
    pango_font_description_set_size(wanted.get(), 12 * PANGO_SCALE);
    GObjectPtr font(pango_font_map_load_font(map, context, wanted.get()));
    std::string found;
    if (font) {
      FontDescription described(pango_font_describe(static_cast<PangoFont*>(font.get())));
      if (const char* name = pango_font_description_get_family(described.get())) found = name;
    }
    std::vector<std::string> accepted = acceptedFamilies(settings.fontConfigFile, family);
    // The family pango actually chose must be in the accepted list. When no font loads, found
    // stays empty and the message leaves out the fallback.
    if (std::find(accepted.begin(), accepted.end(), found) == accepted.end()) {
      errors.push_back("Font \"" + family + "\" is not installed and no stand-in is configured" +
                       (found.empty() ? std::string() : " (would fall back to \"" + found + "\")"));
      ok = false;
    }
  }
  return ok;
}

}  // namespace

bool exportPdf(const PreparedReport& report, const std::filesystem::path& file,
               const PdfSettings& settings, std::vector<std::string>& errors) {
  PangoFontMap* map = nullptr;
  try {
    // threadFontMap reports failure by throwing. Its message becomes the error, and no file is
    // created.
    map = threadFontMap(settings.fontConfigFile);
  } catch (const std::exception& e) {
    errors.push_back(e.what());
    return false;
  }
  // contextHolder owns the context and releases it on every return.
  GObjectPtr contextHolder(pango_font_map_create_context(map));
  PangoContext* context = static_cast<PangoContext*>(contextHolder.get());
  // User space is in report units of 1/96 inch, so pango must take 96 units per inch too.
  pango_cairo_context_set_resolution(context, 96);
  std::unique_ptr<cairo_font_options_t, Deleter<cairo_font_options_t, cairo_font_options_destroy>>
      options(cairo_font_options_create());
  // Hinting would snap glyphs to a device grid that a PDF does not have.
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(context, options.get());
  // Fonts are checked before the PDF surface is created, so a failed check writes no file.
  if (!checkFonts(report, map, context, settings, errors)) return false;

  const double a4Width = 210 * 72 / 25.4;
  const double a4Height = 297 * 72 / 25.4;
  // The A4 size in points, about 595 x 842, is only the starting size; each page sets its own size
  // before it is drawn.
  CairoSurface surface(cairo_pdf_surface_create(file.string().c_str(), a4Width, a4Height));
  cairo_pdf_surface_restrict_to_version(surface.get(), CAIRO_PDF_VERSION_1_5);
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_AUTHOR, settings.author.c_str());
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_SUBJECT,
                                 settings.subject.c_str());
  Cairo cr(cairo_create(surface.get()));
  // Scaling once here lets every box and position be given in report units.
  cairo_scale(cr.get(), kPointsPerUnit, kPointsPerUnit);
  // Brings the context in line with the scaled transform, so pango measures text as it will be
  // drawn.
  pango_cairo_update_context(cr.get(), context);

  bool ok = true;
  PageDrawer drawer(cr.get(), context);
  for (const PreparedPage& page : report.pages) {
    cairo_pdf_surface_set_size(surface.get(), page.width * kPointsPerUnit,
                               page.height * kPointsPerUnit);
    // Text and frames are drawn with the current source, which is set to black on every page.
    cairo_set_source_rgb(cr.get(), 0, 0, 0);
    for (const PageItem& item : page.items) {
      if (item.kind == PageItem::Kind::Text) {
        drawer.drawText(item);
      } else if (!drawer.drawPicture(item)) {
        errors.push_back("Picture " + item.picture->path + " cannot be read");
        // An unreadable picture marks the export as failed, but the remaining items and pages are
        // still drawn.
        ok = false;
      }
    }
    cairo_show_page(cr.get());
  }
  // The drawing context is released before the surface is finished and flushed to the file.
  cr.reset();
  cairo_surface_finish(surface.get());
  // Write failures show in the status once the surface is finished, so the status is read here
  // rather than after each page.
  cairo_status_t status = cairo_surface_status(surface.get());
  if (status != CAIRO_STATUS_SUCCESS) {
    errors.push_back("PDF file " + file.string() +
                     " cannot be written: " + cairo_status_to_string(status));
    ok = false;
  }
  return ok;
}

}  // namespace report
