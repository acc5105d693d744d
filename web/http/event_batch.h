#pragma once

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace web {

// The most events one request may carry; the browser splits what it queued.
inline constexpr std::size_t kMaxEventsPerBatch = 64;
// How deep an event's argument object may nest (the object itself is 1).
inline constexpr int kMaxArgumentDepth = 32;
// The largest sequence number taken: the browser's integers are exact up to here.
inline constexpr long long kMaxSequence = 9007199254740991LL;

// Reads the body of an event request and checks its shape before anything of
// it runs: an object with an integer "seq" in range, an optional boolean
// "init" and a list "events" of at most kMaxEventsPerBatch objects, each with
// a text "c" (component id), a text "e" (event name) and an optional argument
// object "a" nested at most kMaxArgumentDepth deep. Nesting is measured on the
// text before it is parsed, so a hostile body never becomes a deep tree.
// Returns nothing when the body has another shape.
std::optional<nlohmann::json> parseEventBatch(std::string_view body);

}  // namespace web
