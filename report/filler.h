#pragma once

#include <functional>
#include <map>
#include <string>

#include "data/format.h"
#include "report/data_set.h"
#include "report/design.h"
#include "report/page_model.h"

namespace report {

// Fills a design's printable pages from bound data sets: bands in order, a
// data band once per row, sub-reports running their page's data bands at
// their position, page footers with per-page sums. A band prints only if it
// fits above the footer; sub-report rows print only inside the band that
// holds the sub-report, and when rows are left over the band prints again on
// a new page for the same master row, the rows continuing there. A page left
// in the middle of a master row gets no footer: the sums carry over, so the
// totals print once, after the row's last line. Amounts and dates print in
// the settings' conventions. Throws on the first error.
void fillReport(const std::shared_ptr<const Design>& design,
                const std::map<std::string, DataSet*, std::less<>>& dataSets,
                const std::function<void(const std::string&, data::Value&)>& callback,
                const data::FormatSettings& settings, PreparedReport& out);

}  // namespace report
