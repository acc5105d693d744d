// The filter boxes of the workspace's grids narrow their lists from the
// moment the page is built: text typed into a box before the grid was ever
// sent to a browser filters as text typed later does.
#include <string>
#include <vector>

#include "data/query.h"
#include "session/main_module.h"
#include "workspace_fixture.h"

namespace workspace_test {
namespace {

using web::testing::TestClient;

// A form never rendered, over the signed-in session's module, with the lists
// of the three filtered grids open on the demo data of group 01 in 202207
// and the catalogue on item 101.
class UnrenderedForm {
 public:
  explicit UnrenderedForm(TUniMainModule& module) : form_(module) {
    form_.UniQuery1->params().setValue("groupdata", data::Value("01"));
    form_.UniQuery1->open();
    form_.reopenCatalogue();
    for (form_.UniQuery2->first(); !form_.UniQuery2->eof(); form_.UniQuery2->next()) {
      if (form_.UniQuery2->value("lcode").asText() == "101") break;
    }
    form_.reopenPerItemList(data::Value("202207"));
  }
  TMainForm& operator*() { return form_; }

 private:
  TMainForm form_;
};

// The values of a field over the rows the grid's list shows.
std::vector<std::string> shownRows(web::DBGrid& grid, const std::string& field) {
  data::Dataset& list = *grid.dataSource()->dataset();
  std::vector<std::string> values;
  for (list.first(); !list.eof(); list.next()) values.push_back(list.value(field).asText());
  return values;
}

using FilterBoxesTest = WorkspaceFixture;

TEST_F(FilterBoxesTest, TextTypedBeforeAnyRenderFiltersTheGridsList) {
  struct Case {
    const char* grid;
    const char* box;
    const char* typed;
    const char* keyField;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"UniDBGrid1", "UniEdit2", "นางสาว", "code", {"650002", "650006"}},
      {"UniDBGrid2", "UniEdit9", "เงินกู้", "lcode", {"205", "206", "207", "211"}},
      {"UniDBGrid5", "UniEdit14", "  สำนักปลัด ", "code", {"650001", "650005", "650008"}},
  };
  TestClient client(app());
  signInAs(client);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    UnrenderedForm form(client.module<TUniMainModule>());
    auto* grid = (*form).find<web::DBGrid>(c.grid);
    auto* box = (*form).find<web::Edit>(c.box);
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(box, nullptr);
    box->type(c.typed);
    EXPECT_EQ(shownRows(*grid, c.keyField), c.rows);
    // Emptying the box shows every row again.
    box->type("");
    EXPECT_GT(shownRows(*grid, c.keyField).size(), c.rows.size());
  }
}

}  // namespace
}  // namespace workspace_test
