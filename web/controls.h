#pragma once

#include <string>

#include "web/component.h"
#include "web/events.h"

namespace web {

// A container that groups and docks other components; optionally bordered.
class Panel : public Component {
 public:
  explicit Panel(std::string name) : Component(std::move(name), "panel") {}
  void setCaption(const std::string& text) { setProp("caption", text); }
  void setBorder(bool border) { setProp("border", border); }
};

// A line of static text.
class Label : public Component {
 public:
  explicit Label(std::string name, std::string caption = {});
  void setCaption(const std::string& text) { setProp("caption", text); }
  std::string caption() const { return propText("caption"); }
};

// A bar the user drags to resize the docked component before it.
class Splitter : public Component {
 public:
  explicit Splitter(std::string name) : Component(std::move(name), "splitter") {}
};

// A picture from a URL that the server serves (the emblem, for instance).
class Image : public Component {
 public:
  explicit Image(std::string name) : Component(std::move(name), "image") {}
  void setPictureUrl(const std::string& url) { setProp("src", url); }
  void setStretch(bool on) { setProp("stretch", on); }
  void setCenter(bool on) { setProp("center", on); }
  void setTransparent(bool on) { setProp("transparent", on); }
};

// A frame that shows another page, such as a PDF document from the cache.
class URLFrame : public Component {
 public:
  explicit URLFrame(std::string name) : Component(std::move(name), "urlframe") {}
  // The browser loads the URL into the frame.
  void setURL(const std::string& url) { setProp("url", url); }
  std::string url() const { return propText("url"); }
};

// A push button. Enter on its form presses the default button.
class Button : public Component {
 public:
  explicit Button(std::string name, std::string caption = {});
  void setCaption(const std::string& text) { setProp("caption", text); }
  std::string caption() const { return propText("caption"); }
  // One of the client's stock icons ("search", "delete", "refresh", ...).
  void setIcon(const std::string& icon) { setProp("icon", icon); }
  void setDefault(bool on) { setProp("default", on); }

  NotifyEvent OnClick;

  // Runs the click as if the user pressed the button.
  virtual void click();
  void handleEvent(const std::string& event, const Json& args) override;

 protected:
  Button(std::string name, std::string caption, std::string kind);
};

// A button with a picture; a tool bar button.
class BitBtn : public Button {
 public:
  explicit BitBtn(std::string name, std::string caption = {})
      : Button(std::move(name), std::move(caption), "bitbtn") {}
};

}  // namespace web
