#pragma once

#include <string>
#include <vector>

namespace data {

class DataSource;

// A master-detail link: the detail's statement gets "detail field =
// :detail field" for each pair, filled from the master's current row; the
// detail fetches again whenever that row changes, and a new detail row takes
// the master's values.
struct MasterLink {
  DataSource* master = nullptr;
  std::vector<std::string> masterFields;
  std::vector<std::string> detailFields;
};

}  // namespace data
