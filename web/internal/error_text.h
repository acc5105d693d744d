#pragma once

#include <string>
#include <string_view>

namespace web {

// An error's text as it may be shown to someone who has not signed in: every
// absolute file path in it (one below the start folder even when the folder's
// name has blanks) is cut to the file's own name, so the server's folders stay
// unknown. The log keeps the whole text.
std::string withoutFilePaths(std::string_view text, std::string_view startFolder);

}  // namespace web
