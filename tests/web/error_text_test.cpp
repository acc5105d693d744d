// Error texts shown before sign-in keep what failed and lose the server's
// folders.
#include "web/internal/error_text.h"

#include <gtest/gtest.h>

namespace {

// Absolute Unix, drive-letter and UNC paths are cut to their file name, whether or not the start
// path is given. Text without a path, or with slashes that are not paths such as "1/2", is
// returned unchanged.
TEST(ErrorText, AbsolutePathsAreCutToTheFileName) {
  const struct {
    const char* text;
    const char* start;
    const char* shown;
  } cases[] = {
      {"unable to open database file: /srv/quendar/files/db/QuendarDB.db", "/srv/quendar/",
       "unable to open database file: QuendarDB.db"},
      {"unable to open database file: /opt/my app/files/db/x.db", "/opt/my app/",
       "unable to open database file: x.db"},
      {"cannot read 'C:\\Quendar\\files\\etc\\zarer.ini'", "", "cannot read 'zarer.ini'"},
      {"share \\\\server\\pay\\x.pdf missing", "", "share x.pdf missing"},
      {"no such table: musr", "/srv/quendar/", "no such table: musr"},
      {"ratio 1/2 and a/b stay", "", "ratio 1/2 and a/b stay"},
      {"Invalid object name 'nowhere'", "", "Invalid object name 'nowhere'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(web::withoutFilePaths(c.text, c.start), c.shown) << c.text;
  }
}

}  // namespace
