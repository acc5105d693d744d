// The property keys the server sends, named once in web::kPropertyKeys, are
// exactly the keys the browser client reads: no property is sent that the
// browser ignores, and the client reads no key the server never sends.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "web/assets.h"
#include "web/property_keys.h"

namespace {

// Keys the client reads from a component's properties: `p.key`,
// `props.key`, `changed.key` and `'key' in p` (or `in changed`).
std::set<std::string> keysReadBy(std::string_view script) {
  static const std::regex kRead(R"(\b(?:p|props|changed)\.([A-Za-z]+))");
  static const std::regex kTested(R"('([A-Za-z]+)' in (?:p|changed)\b)");
  std::set<std::string> keys;
  const std::string text(script);
  for (const std::regex* pattern : {&kRead, &kTested}) {
    for (std::sregex_iterator it(text.begin(), text.end(), *pattern), end; it != end; ++it) {
      keys.insert((*it)[1]);
    }
  }
  return keys;
}

TEST(ClientKeys, ServerListAndClientReadsAreTheSameKeys) {
  std::set<std::string> read;
  for (const char* file : {"app.js", "layout.js", "widgets.js", "grid.js"}) {
    const web::Asset* asset = web::findAsset(file);
    ASSERT_NE(asset, nullptr) << file;
    read.merge(keysReadBy(asset->body));
  }
  const std::set<std::string> listed(web::kPropertyKeys.begin(), web::kPropertyKeys.end());
  for (const std::string& key : listed) {
    EXPECT_TRUE(read.count(key)) << "sent but never read by the client: " << key;
  }
  for (const std::string& key : read) {
    EXPECT_TRUE(listed.count(key)) << "read by the client but not in kPropertyKeys: " << key;
  }
  EXPECT_EQ(listed.size(), web::kPropertyKeys.size()) << "a key is listed twice";
}

TEST(ClientKeys, TheReaderFindsEveryFormOfRead) {
  EXPECT_EQ(keysReadBy("if ('caption' in p) x = n.props.text ?? p.align; y = changed.font;"),
            (std::set<std::string>{"caption", "text", "align", "font"}));
  EXPECT_TRUE(keysReadBy("n.data.rows; c.field; 'x' in d").empty());
}

}  // namespace
