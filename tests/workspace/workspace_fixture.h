#pragma once

#include <string>
#include <vector>

#include "signin_fixture.h"
#include "workspace/main_form.h"

namespace workspace_test {

// The demo installation with the slip template, its fonts set-up and the
// emblem in the files folder; sessions sign in and open the workspace.
class WorkspaceFixture : public signin_test::SignInFixture {
 protected:
  WorkspaceFixture();

  // Signs in (payroll1 of group 01 by default) and checks that the
  // workspace opened.
  void signInAs(web::testing::TestClient& client, const std::string& login = "payroll1",
                const std::string& password = "1234");
  static TMainForm& form(web::testing::TestClient& client);

  // The column texts of a grid's rows as the browser was sent them.
  static std::vector<std::string> column(web::testing::TestClient& client, const std::string& grid,
                                         int index);
  // Selects the row of a grid whose first column reads the code, as a click
  // on it would; fails the test when no row does.
  static void selectByCode(web::testing::TestClient& client, const std::string& grid,
                           const std::string& code);
  // The row the grid marks as current, or -1.
  static int currentRow(web::testing::TestClient& client, const std::string& grid);
  // Single values of the demo database, "NULL" for null.
  std::string scalar(const std::string& sql);
};

}  // namespace workspace_test
