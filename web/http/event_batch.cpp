#include "web/http/event_batch.h"

namespace web {
namespace {

using Json = nlohmann::json;

// The batch object, the events list and an event object lie above an
// argument object.
constexpr int kEnvelopeDepth = 3;

// The deepest nesting of arrays and objects in the text, or -1 as soon as it
// passes the limit; brackets inside strings do not count.
int nestingDepth(std::string_view text, int limit) {
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return -1;
      deepest = std::max(deepest, depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

// Depth of a value already known to be shallow (see nestingDepth).
int depthOf(const Json& value) {
  if (!value.is_structured()) return 0;
  int deepest = 0;
  for (const auto& item : value) deepest = std::max(deepest, depthOf(item));
  return deepest + 1;
}

bool validSequence(const Json& seq) {
  if (seq.is_number_unsigned()) return seq.get<unsigned long long>() <= kMaxSequence;
  if (seq.is_number_integer()) {
    const long long n = seq.get<long long>();
    return n >= 0 && n <= kMaxSequence;
  }
  return false;
}

bool validEvent(const Json& event) {
  if (!event.is_object()) return false;
  const auto c = event.find("c");
  const auto e = event.find("e");
  if (c == event.end() || !c->is_string() || e == event.end() || !e->is_string()) return false;
  const auto a = event.find("a");
  return a == event.end() || (a->is_object() && depthOf(*a) <= kMaxArgumentDepth);
}

}  // namespace

std::optional<Json> parseEventBatch(std::string_view body) {
  if (nestingDepth(body, kEnvelopeDepth + kMaxArgumentDepth) < 0) return std::nullopt;
  Json batch = Json::parse(body, nullptr, false);
  if (batch.is_discarded() || !batch.is_object()) return std::nullopt;
  const auto seq = batch.find("seq");
  if (seq == batch.end() || !validSequence(*seq)) return std::nullopt;
  const auto init = batch.find("init");
  if (init != batch.end() && !init->is_boolean()) return std::nullopt;
  const auto events = batch.find("events");
  if (events == batch.end() || !events->is_array() || events->size() > kMaxEventsPerBatch) {
    return std::nullopt;
  }
  for (const auto& event : *events) {
    if (!validEvent(event)) return std::nullopt;
  }
  return batch;
}

}  // namespace web
