#pragma once

#include <functional>

namespace web {

class Component;

// A handler that learns only which component raised the event.
using NotifyEvent = std::function<void(Component* sender)>;

// Modifier keys held during a key event.
struct ShiftState {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// Key codes as the browser's keyCode reports them.
namespace keys {
inline constexpr int kEnter = 13;
inline constexpr int kEscape = 27;
inline constexpr int kF1 = 112;
inline constexpr int kF2 = 113;
inline constexpr int kF5 = 116;
inline constexpr int kF12 = 123;
}  // namespace keys

// A key handler: the key code may be changed (set to 0 to swallow the key).
using KeyEvent = std::function<void(Component* sender, int& key, ShiftState shift)>;

}  // namespace web
