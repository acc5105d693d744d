/*
 * Keeps one process-wide error text source behind a mutex and asks it for an error's text, falling
 * back to what() when it is unset or answers empty.
 */
#include "web/error_texts.h"

#include <mutex>

namespace web {
namespace {

std::mutex& sourceMutex() {
  static std::mutex mutex;
  return mutex;
}

ErrorTextSource& source() {
  static ErrorTextSource textSource;
  return textSource;
}

}  // namespace

void setErrorTextSource(ErrorTextSource textSource) {
  const std::lock_guard lock(sourceMutex());
  source() = std::move(textSource);
}

std::string errorTextFor(const std::exception& error) {
  ErrorTextSource textSource;
  {
    const std::lock_guard lock(sourceMutex());
    // Copied under the lock and called outside it, so the source runs without holding the mutex.
    textSource = source();
  }
  if (textSource) {
    std::string text = textSource(error);
    if (!text.empty()) return text;
  }
  return error.what();
}

}  // namespace web
