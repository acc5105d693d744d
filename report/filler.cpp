/*
 * Lays a design's bands onto prepared pages in one pass, evaluating each text object's expressions
 * as it is placed. Filler is the ExpressionContext for its own evaluations: fields come from the
 * bound data sets at their current rows, Line and Page from its counters, and other names from the
 * callback. SUM reads totals kept per Expr node. run parses every text and records which SUM nodes
 * each band feeds, then walks the printable pages. printMasterRow, continueSubreport and
 * finishPage share y_, the current page and the sums.
 */
#include "report/filler.h"

#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "data/format.h"
#include "report/expression.h"

namespace report {
namespace {

constexpr double kFitTolerance = 0.01;  // units; absorbs rounding of the template's figures

// Turns a value into the text that prints, applying the object's display
// format in the settings' conventions.
std::string displayText(const data::Value& value, const DisplayFormat& format,
                        const data::FormatSettings& settings) {
  using data::FieldType;
  // A numeric format also applies to integers and floats, floats going through
  // Currency::fromDouble. A date without a date format prints as dd/mm/yyyy and currency without a
  // numeric one as %0.2n. Everything else, null included, prints via asText.
  FieldType kind = value.kind();
  if (format.kind == DisplayFormat::Kind::Numeric &&
      (kind == FieldType::Currency || kind == FieldType::Integer || kind == FieldType::Float)) {
    data::Currency amount =
        kind == FieldType::Float ? data::Currency::fromDouble(value.asFloat()) : value.asCurrency();
    return data::formatNumber(format.pattern, amount, settings);
  }
  if (format.kind == DisplayFormat::Kind::DateTime && kind == FieldType::DateTime) {
    return data::formatDateTime(format.pattern, value.asDateTime(), settings);
  }
  if (kind == FieldType::DateTime)
    return data::formatDateTime("dd/mm/yyyy", value.asDateTime(), settings);
  if (kind == FieldType::Currency) return data::formatNumber("%0.2n", value.asCurrency(), settings);
  return value.asText();
}

// The progress of one sub-report through the data bands of its page.
struct SubreportRun {
  // bandIndex and started let a sub-report resume where it stopped when its master band prints
  // again on a new page; line numbers its rows across those pages.
  const SubreportObject* object = nullptr;
  const Page* page = nullptr;
  size_t bandIndex = 0;
  bool started = false;
  int line = 0;
};

class Filler : public ExpressionContext {
 public:
  Filler(const std::shared_ptr<const Design>& design,
         const std::map<std::string, DataSet*, std::less<>>& dataSets,
         const std::function<void(const std::string&, data::Value&)>& callback,
         const data::FormatSettings& settings, PreparedReport& out)
      : design_(*design), dataSets_(dataSets), callback_(callback), settings_(settings), out_(out) {
    // The prepared report holds the design because its items point at the design's text and
    // picture objects.
    out_.design = design;
  }

  void run() {
    parseTexts();
    for (const Page& page : design_.pages) {
      // Pages a sub-report runs, and pages with no bands, never start a page of their own.
      if (design_.isSubreportPage(page.name) || page.bands.empty()) continue;
      runPage(page);
    }
  }

  data::Value field(const std::string& dataSet, const std::string& fieldName) override {
    DataSet& set = boundSet(dataSet);
    if (!set.hasField(fieldName)) {
      throw std::runtime_error("Data set " + dataSet + " has no field \"" + fieldName + "\"");
    }
    // The field name is checked first; a data set past its last row then yields null rather than
    // an error.
    if (set.eof()) return {};
    return set.fieldValue(fieldName);
  }

  data::Value name(const std::string& identifier) override {
    // Line is the row number set for the band being emitted, 0 in a footer. Page is the count of
    // pages in the output so far.
    if (identifier == "Line") return data::Value(line_);
    if (identifier == "Page") return data::Value(static_cast<int64_t>(out_.pages.size()));
    data::Value value;
    if (callback_) callback_(identifier, value);
    // A name the callback leaves null counts as unknown, so a callback cannot supply null.
    if (value.isNull()) throw std::runtime_error("Unknown name in an expression: " + identifier);
    return value;
  }

  data::Value sum(const Expr& node) override {
    auto it = sums_.find(&node);
    // A SUM with no rows added yet, or just reset by a footer, reads as integer 0.
    return it == sums_.end() || it->second.isNull() ? data::Value(int64_t{0}) : it->second;
  }

 private:
  // Every text on every page is parsed, printed or not, so one bad expression fails the whole fill
  // with the object's name prefixed. The stored SUM node pointers stay valid after the template
  // moves into texts_, because the nodes live on the heap behind unique_ptr.
  void parseTexts() {
    for (const Page& page : design_.pages) {
      for (const Band& band : page.bands) {
        for (const TextObject& text : band.texts) {
          try {
            TextTemplate parsed = parseTextTemplate(text.text);
            for (const auto& segment : parsed.segments) {
              if (!segment.expr) continue;
              forEachSum(*segment.expr, [&](const Expr& node) {
                // The band is looked up on every page and the first match counts.
                if (!bandNamed(node.name)) {
                  throw std::runtime_error("SUM names a band that does not exist: " + node.name);
                }
                sumsByBand_[node.name].push_back(&node);
              });
            }
            texts_.emplace(&text, std::move(parsed));
          } catch (const std::exception& e) {
            throw std::runtime_error(text.name + ": " + e.what());
          }
        }
      }
    }
  }

  const Band* bandNamed(const std::string& bandName) const {
    for (const Page& page : design_.pages) {
      if (const Band* band = page.findBand(bandName)) return band;
    }
    return nullptr;
  }

  DataSet& boundSet(const std::string& dataSet) {
    auto it = dataSets_.find(dataSet);
    if (it == dataSets_.end() || !it->second) {
      throw std::runtime_error("No data set is bound to the name " + dataSet);
    }
    return *it->second;
  }

  void runPage(const Page& page) {
    page_ = &page;
    footer_ = page.footer();
    // footerTop_ is the lowest a band may reach. A4 at 297 mm less a 10 mm margin is 287 × 96 /
    // 25.4 ≈ 1084.72 units; a 40-unit footer leaves 1044.72.
    const double bottom = (page.paperHeightMm - page.marginBottomMm) * kUnitsPerMm;
    footerTop_ = bottom - (footer_ ? footer_->height : 0);
    startPage();
    for (const Band& band : page.bands) {
      if (band.kind != BandKind::MasterData) continue;
      DataSet& set = boundSet(band.dataSet);
      int line = 0;
      // Each data band starts its data set from the first row, with line counting from 1; a
      // rowLimit of 0 or less takes every row.
      for (set.first(); !set.eof() && (band.rowLimit <= 0 || line < band.rowLimit); set.next()) {
        printMasterRow(band, ++line);
      }
    }
    finishPage(/*recordContinues=*/false);
    page_ = nullptr;
  }

  void startPage() {
    PreparedPage page;
    page.width = page_->paperWidthMm * kUnitsPerMm;
    page.height = page_->paperHeightMm * kUnitsPerMm;
    out_.pages.push_back(std::move(page));
    y_ = page_->marginTopMm * kUnitsPerMm;
    pageHasBands_ = false;
  }

  void finishPage(bool recordContinues) {
    if (recordContinues || !footer_) return;
    line_ = 0;
    emitBand(*footer_, page_->marginLeftMm * kUnitsPerMm, footerTop_);
    sums_.clear();
  }

  // With footerTop_ 1044.72 and y_ 1000, a height of 44.725 still fits within the 0.01 tolerance,
  // but 44.74 does not.
  bool fits(double height) const { return y_ + height <= footerTop_ + kFitTolerance; }

  void printMasterRow(const Band& band, int line) {
    std::vector<SubreportRun> runs;
    for (const SubreportObject& sub : band.subreports) {
      runs.push_back({&sub, design_.findPage(sub.pageName)});
    }
    const double left = page_->marginLeftMm * kUnitsPerMm;
    for (bool firstPass = true;; firstPass = false) {
      // The first band on a page prints even when too tall, so an oversized band cannot break
      // pages for ever.
      if (pageHasBands_ && !fits(band.height)) {
        finishPage(false);
        startPage();
      }
      line_ = line;
      emitBand(band, left, y_);
      // A master row adds to the sums once, even when its band repeats on following pages.
      if (firstPass) addToSums(band);
      bool done = true;
      for (SubreportRun& run : runs) {
        // Every sub-report continues on each pass; one that is unfinished does not stop the
        // others.
        if (!continueSubreport(run, left, y_ + band.height)) done = false;
      }
      y_ += band.height;
      pageHasBands_ = true;
      if (done) return;
      // Rows are left over, so the page closes without a footer and the same master row prints
      // again on a fresh page.
      finishPage(/*recordContinues=*/true);
      startPage();
    }
  }

  // Prints the sub-report's rows that fit above the bottom of the band that
  // holds it; true when its page has no rows left.
  bool continueSubreport(SubreportRun& run, double bandLeft, double bandBottom) {
    const double x = bandLeft + run.object->box.left;
    double rowTop = y_ + run.object->box.top;
    bool printedAny = false;
    // Moving to the next band clears started, so that band's data set restarts from its first row.
    for (; run.bandIndex < run.page->bands.size(); ++run.bandIndex, run.started = false) {
      const Band& band = run.page->bands[run.bandIndex];
      if (band.kind != BandKind::MasterData) continue;
      DataSet& set = boundSet(band.dataSet);
      if (!run.started) {
        set.first();
        run.started = true;
        run.line = 0;
      }
      while (!set.eof() && (band.rowLimit <= 0 || run.line < band.rowLimit)) {
        // A row that does not fit even as the first of a pass never will:
        // it prints cut at the band rather than looping for ever.
        if (rowTop + band.height > bandBottom + kFitTolerance && printedAny) return false;
        // line_ is set before emitting so [Line] inside the sub-report shows its own row number.
        line_ = ++run.line;
        emitBand(band, x, rowTop);
        addToSums(band);
        printedAny = true;
        rowTop += band.height;
        set.next();
      }
    }
    return true;
  }

  void addToSums(const Band& band) {
    auto it = sumsByBand_.find(band.name);
    if (it == sumsByBand_.end()) return;
    for (const Expr* node : it->second) {
      // The summed expression is evaluated at the current rows. The first value is added to
      // integer 0, so its kind is settled by arithmetic: currency 2.50 gives currency 2.50.
      data::Value value = evaluate(*node->left, *this);
      data::Value& total = sums_[node];
      total = total.isNull() ? arithmetic(Expr::Kind::Add, data::Value(int64_t{0}), value)
                             : arithmetic(Expr::Kind::Add, total, value);
    }
  }

  // Expressions are evaluated now, against the data sets' current rows and line_, so callers set
  // both first. texts_.at finds every text, since parseTexts covered every band of the design.
  void emitBand(const Band& band, double left, double top) {
    PreparedPage& page = out_.pages.back();
    for (const TextObject& text : band.texts) {
      PageItem item;
      item.kind = PageItem::Kind::Text;
      item.box = {left + text.box.left, top + text.box.top, text.box.width, text.box.height};
      item.text = &text;
      const TextTemplate& parsed = texts_.at(&text);
      item.fixed = parsed.isFixed();
      for (const auto& segment : parsed.segments) {
        if (segment.expr) {
          item.content += displayText(evaluate(*segment.expr, *this), text.format, settings_);
        } else {
          item.content += segment.literal;
        }
      }
      page.items.push_back(std::move(item));
    }
    for (const PictureObject& picture : band.pictures) {
      PageItem item;
      item.kind = PageItem::Kind::Picture;
      item.box = {left + picture.box.left, top + picture.box.top, picture.box.width,
                  picture.box.height};
      item.picture = &picture;
      page.items.push_back(std::move(item));
    }
  }

  const Design& design_;
  const std::map<std::string, DataSet*, std::less<>>& dataSets_;
  const std::function<void(const std::string&, data::Value&)>& callback_;
  const data::FormatSettings& settings_;
  PreparedReport& out_;

  std::unordered_map<const TextObject*, TextTemplate> texts_;
  std::map<std::string, std::vector<const Expr*>> sumsByBand_;
  std::unordered_map<const Expr*, data::Value> sums_;

  const Page* page_ = nullptr;
  const Band* footer_ = nullptr;
  double footerTop_ = 0;
  double y_ = 0;
  bool pageHasBands_ = false;
  int64_t line_ = 0;
};

}  // namespace

void fillReport(const std::shared_ptr<const Design>& design,
                const std::map<std::string, DataSet*, std::less<>>& dataSets,
                const std::function<void(const std::string&, data::Value&)>& callback,
                const data::FormatSettings& settings, PreparedReport& out) {
  Filler(design, dataSets, callback, settings, out).run();
}

}  // namespace report
