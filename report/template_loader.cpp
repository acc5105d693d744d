/*
 * Reads a template with pugixml into a Design: first the data sets under dataSets, then each page
 * with its bands, and each band with its texts, pictures and subreports. Missing numeric
 * attributes take the defaults written here. An unknown alignment, format kind or band kind, a
 * data band with no data set, or a subreport that runs a page the design lacks throws
 * TemplateError through fail, and the message begins with the template's path.
 */
#include "report/template_loader.h"

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace report {
namespace {

[[noreturn]] void fail(const std::filesystem::path& file, const std::string& what) {
  // Every load failure goes through here, so every message names the file.
  throw TemplateError("Report template " + file.string() + ": " + what);
}

double number(const pugi::xml_node& node, const char* attribute, double fallback = 0) {
  pugi::xml_attribute attr = node.attribute(attribute);
  // A missing attribute gives fallback.
  return attr ? attr.as_double(fallback) : fallback;
}

Box readBox(const pugi::xml_node& node) {
  return {number(node, "left"), number(node, "top"), number(node, "width"), number(node, "height")};
}

FontSpec readFont(const pugi::xml_node& node, const FontSpec& fallback) {
  // A font attribute replaces the family and a size attribute replaces the size; anything absent
  // keeps the fallback's value.
  FontSpec font = fallback;
  if (pugi::xml_attribute family = node.attribute("font")) font.family = family.as_string();
  font.sizePt = number(node, "size", font.sizePt);
  return font;
}

HAlign readAlign(const std::filesystem::path& file, const pugi::xml_node& node) {
  // A missing align attribute reads as left.
  std::string_view align = node.attribute("align").as_string("left");
  if (align == "left") return HAlign::Left;
  if (align == "centre") return HAlign::Centre;
  if (align == "right") return HAlign::Right;
  fail(file, "unknown alignment \"" + std::string(align) + "\"");
}

DisplayFormat readFormat(const std::filesystem::path& file, const pugi::xml_node& node) {
  pugi::xml_node format = node.child("format");
  // No format child gives a default DisplayFormat. A format child whose kind is missing or
  // unrecognised fails the load.
  if (!format) return {};
  std::string_view kind = format.attribute("kind").as_string();
  DisplayFormat result;
  result.pattern = format.attribute("pattern").as_string();
  if (kind == "numeric") {
    result.kind = DisplayFormat::Kind::Numeric;
  } else if (kind == "datetime") {
    result.kind = DisplayFormat::Kind::DateTime;
  } else {
    fail(file, "unknown format kind \"" + std::string(kind) + "\"");
  }
  return result;
}

TextObject readText(const std::filesystem::path& file, const pugi::xml_node& node) {
  TextObject text;
  text.name = node.attribute("name").as_string();
  text.box = readBox(node);
  text.font = readFont(node, {});
  text.align = readAlign(file, node);
  // Only "all" draws a frame; any other value, or no attribute, leaves it off.
  text.frame = std::string_view(node.attribute("frame").as_string("none")) == "all";
  // Frame lines are 0.1 units wide unless the template says otherwise.
  text.frameWidth = number(node, "frameWidth", 0.1);
  // A text with no content child prints an empty text.
  text.text = node.child("content").text().as_string();
  text.format = readFormat(file, node);
  return text;
}

Band readBand(const std::filesystem::path& file, const pugi::xml_node& node) {
  Band band;
  band.name = node.attribute("name").as_string();
  std::string_view kind = node.attribute("kind").as_string();
  // kind is required: a missing one reads as empty and fails below.
  if (kind == "masterData") {
    band.kind = BandKind::MasterData;
  } else if (kind == "pageFooter") {
    band.kind = BandKind::PageFooter;
  } else {
    fail(file, "band " + band.name + " has unknown kind \"" + std::string(kind) + "\"");
  }
  band.height = number(node, "height");
  band.width = number(node, "width");
  band.dataSet = node.attribute("dataSet").as_string();
  // A missing rowLimit reads as 0.
  band.rowLimit = node.attribute("rowLimit").as_int(0);
  band.font = readFont(node, {});
  // Only data bands need a data set; a page footer may name none.
  if (band.kind == BandKind::MasterData && band.dataSet.empty()) {
    fail(file, "data band " + band.name + " names no data set");
  }
  // Children with other tags are skipped without error.
  for (pugi::xml_node child : node.children()) {
    std::string_view tag = child.name();
    if (tag == "text") {
      band.texts.push_back(readText(file, child));
    } else if (tag == "picture") {
      PictureObject picture{child.attribute("name").as_string(), readBox(child),
                            child.attribute("src").as_string()};
      if (!picture.path.empty()) {
        // Picture paths are resolved against the template's folder. With the template at
        // reports/slip.xml, src "img/../logo.png" becomes reports/logo.png. An empty src stays
        // empty.
        picture.path = (file.parent_path() / picture.path).lexically_normal().string();
      }
      band.pictures.push_back(std::move(picture));
    } else if (tag == "subreport") {
      band.subreports.push_back(SubreportObject{child.attribute("name").as_string(), readBox(child),
                                                child.attribute("page").as_string()});
    }
  }
  return band;
}

Page readPage(const std::filesystem::path& file, const pugi::xml_node& node) {
  Page page;
  page.name = node.attribute("name").as_string();
  page.paperSizeCode = node.attribute("paperSize").as_int(9);
  // Each missing page attribute takes the default given: paper of 210 by 297 mm and 10 mm margins.
  page.paperWidthMm = number(node, "paperWidth", 210);
  page.paperHeightMm = number(node, "paperHeight", 297);
  page.marginLeftMm = number(node, "marginLeft", 10);
  page.marginRightMm = number(node, "marginRight", 10);
  page.marginTopMm = number(node, "marginTop", 10);
  page.marginBottomMm = number(node, "marginBottom", 10);
  page.defaultFont = readFont(node, {});
  // Only band children are read, and the bands keep their order in the file.
  for (pugi::xml_node band : node.children("band")) page.bands.push_back(readBand(file, band));
  return page;
}

}  // namespace

Design loadTemplate(const std::filesystem::path& file) {
  std::error_code ec;
  // The error_code overload keeps a filesystem fault from throwing. A directory or an unreachable
  // path is also reported as not found.
  if (!std::filesystem::is_regular_file(file, ec)) fail(file, "file not found");
  pugi::xml_document document;
  // Blanks inside texts are part of what prints, so whitespace is kept as written.
  pugi::xml_parse_result parsed =
      document.load_file(file.c_str(), pugi::parse_default | pugi::parse_ws_pcdata_single);
  if (!parsed) fail(file, parsed.description());
  pugi::xml_node root = document.child("report");
  // Any other root element fails the load.
  if (!root) fail(file, "no <report> element");

  Design design;
  for (pugi::xml_node use : root.child("dataSets").children("dataSet")) {
    // Field names keep their order in the file. A data set with no field children has no fields.
    DataSetUse dataSet{use.attribute("name").as_string(), {}};
    for (pugi::xml_node field : use.children("field")) {
      dataSet.fields.push_back(field.attribute("name").as_string());
    }
    design.dataSets.push_back(std::move(dataSet));
  }
  for (pugi::xml_node page : root.children("page")) design.pages.push_back(readPage(file, page));
  // Subreports are checked only after every page is read, so a subreport may run a page defined
  // later in the file.
  for (const Page& page : design.pages) {
    for (const Band& band : page.bands) {
      for (const SubreportObject& sub : band.subreports) {
        if (!design.findPage(sub.pageName)) {
          fail(file, sub.name + " runs a page that does not exist: " + sub.pageName);
        }
      }
    }
  }
  return design;
}

}  // namespace report
