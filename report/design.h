#pragma once

#include <memory>
#include <string>
#include <vector>

namespace report {

// Lengths in the design model are report units of 1/96 inch.
constexpr double kUnitsPerMm = 96.0 / 25.4;

// Horizontal placement of text inside its box.
enum class HAlign { Left, Centre, Right };

// A font asked for by family name and size in points.
struct FontSpec {
  std::string family = "Sans";
  double sizePt = 10;
};

// How a text object turns a bracketed value into text.
struct DisplayFormat {
  enum class Kind { None, Numeric, DateTime };
  Kind kind = Kind::None;
  std::string pattern;  // "%2.2n" for numeric, "mmmm" for a date
};

// Position and size of an object relative to the band that holds it.
struct Box {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};

// A box of text whose content may hold bracketed expressions.
struct TextObject {
  std::string name;
  Box box;
  FontSpec font;
  HAlign align = HAlign::Left;
  bool frame = false;  // a line on all four sides
  double frameWidth = 0.1;
  std::string text;
  DisplayFormat format;
};

// A picture from a file, scaled to fit its box keeping proportions and centred.
struct PictureObject {
  std::string name;
  Box box;
  std::string path;  // absolute, resolved against the template's folder at load
};

// Runs the data bands of another page at this object's position.
struct SubreportObject {
  std::string name;
  Box box;
  std::string pageName;
};

// Kinds of band the engine knows.
enum class BandKind { MasterData, PageFooter };

// A horizontal strip of a page holding objects; a data band repeats per row.
struct Band {
  std::string name;
  BandKind kind = BandKind::MasterData;
  double height = 0;
  double width = 0;
  std::string dataSet;  // data bands only
  int rowLimit = 0;     // 0: every row
  FontSpec font;        // kept from the template; objects set their own fonts
  std::vector<TextObject> texts;
  std::vector<PictureObject> pictures;
  std::vector<SubreportObject> subreports;
};

// One report page: paper, margins and bands, in millimetres for paper and margins.
struct Page {
  std::string name;
  double paperWidthMm = 210;
  double paperHeightMm = 297;
  double marginLeftMm = 10;
  double marginRightMm = 10;
  double marginTopMm = 10;
  double marginBottomMm = 10;
  FontSpec defaultFont;   // kept from the template; objects set their own fonts
  int paperSizeCode = 9;  // A4
  std::vector<Band> bands;

  const Band* footer() const;
  const Band* findBand(const std::string& bandName) const;
};

// A data set the template reads, with the fields it uses.
struct DataSetUse {
  std::string name;
  std::vector<std::string> fields;
};

// The whole loaded template.
struct Design {
  std::vector<DataSetUse> dataSets;
  std::vector<Page> pages;

  const Page* findPage(const std::string& pageName) const;
  // True when a sub-report runs this page, so it never prints for itself.
  bool isSubreportPage(const std::string& pageName) const;
};

}  // namespace report
