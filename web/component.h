#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/format.h"
#include "web/property_keys.h"

namespace web {

using Json = nlohmann::json;

// How a component takes its place inside its parent, like a desktop form
// designer's alignment: docked to an edge, filling the rest, or placed at its
// own left and top.
enum class Align { None, Top, Bottom, Left, Right, Client };

// Colours are CSS colour texts; a few named ones for the forms' readability.
namespace colors {
inline constexpr const char* kNavy = "#000080";
inline constexpr const char* kBlue = "#0000ff";
inline constexpr const char* kGreen = "#008000";
inline constexpr const char* kFuchsia = "#ff00ff";
inline constexpr const char* kSkyBlue = "#a6caf0";
}  // namespace colors

// A font as a component shows it; empty or zero members keep the inherited look.
struct Font {
  std::string color;
  int size = 0;
  bool bold = false;
};

// A node of a form's component tree. A parent owns its children. Every visible
// setting is a property; setters mark only the changed properties dirty, and
// the session sends just those to the browser after an event.
class Component {
 public:
  Component(std::string name, std::string kind);
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  // Creates a child owned by this component and returns a plain pointer to it.
  template <class T, class... Args>
  T* add(std::string name, Args&&... args) {
    auto child = std::make_unique<T>(std::move(name), std::forward<Args>(args)...);
    T* raw = child.get();
    adopt(std::move(child));
    return raw;
  }
  // Frees a child and everything under it.
  void remove(Component* child);

  const std::string& id() const { return id_; }
  const std::string& name() const { return name_; }
  const std::string& kind() const { return kind_; }
  Component* parent() const { return parent_; }
  const std::vector<std::unique_ptr<Component>>& children() const { return children_; }

  // Searches this component and its descendants.
  Component* findByName(std::string_view name);
  Component* findById(std::string_view id);
  template <class T>
  T* find(std::string_view name) {
    return dynamic_cast<T*>(findByName(name));
  }

  void setBounds(int left, int top, int width, int height);
  void setLeft(int left) { setProp("left", left); }
  void setTop(int top) { setProp("top", top); }
  void setWidth(int width) { setProp("width", width); }
  void setHeight(int height) { setProp("height", height); }
  void setAlign(Align align);
  void setVisible(bool visible) { setProp("visible", visible); }
  bool visible() const { return propBool("visible", true); }
  void setEnabled(bool enabled) { setProp("enabled", enabled); }
  bool enabled() const { return propBool("enabled", true); }
  void setFont(const Font& font);
  void setColor(const std::string& css) { setProp("color", css); }
  void setHint(const std::string& hint) { setProp("hint", hint); }
  void setTabOrder(int order) { setProp("tabOrder", order); }

  // True when this component and all its ancestors are visible and enabled,
  // and none lies on a page whose tab is hidden unless that page is in front:
  // the only state in which the browser may raise its events.
  bool interactive() const;

  // The full description of this subtree for the browser.
  Json render() const;
  // Appends to ops what changed since the last call and clears the marks.
  void collectChanges(Json& ops);
  // Forgets every change mark in this subtree (after a full render).
  void clearChanges();
  // Lets every component of the subtree bring its properties up to date with
  // what it shows (data-bound components read their data here), before the
  // session renders or collects changes.
  void syncTree();

  // How the session that shows this component formats numbers, amounts and
  // dates: its form's settings (the Thai defaults outside a shown form).
  const data::FormatSettings& formatSettings() const;

  // Runs an event that the browser raised on this component. Unknown events
  // are ignored; handlers' exceptions pass to the caller.
  virtual void handleEvent(const std::string& event, const Json& args);

  const Json& prop(const std::string& key) const;
  std::string propText(const std::string& key) const;
  bool propBool(const std::string& key, bool fallback) const;

 protected:
  // Sets a property and marks it for the browser when it changed; the key
  // must be one of kPropertyKeys, the keys the browser client reads.
  void setProp(PropKey key, Json value);
  // Records a value the browser already shows, without sending it back.
  void setPropFromClient(PropKey key, Json value);
  // Asks for this subtree to be sent whole (its shape changed).
  void markStructureChanged() { structureChanged_ = true; }
  // Brings properties up to date from outside state; see syncTree().
  virtual void sync() {}
  // Lets a kind add computed parts to its render (grid rows, for instance).
  virtual void renderExtra(Json& node) const;
  // Lets a kind add changes that are not plain properties.
  virtual void collectExtra(Json& ops);
  // The settings of the session that shows this root, if one does (a form's).
  virtual const data::FormatSettings* sessionFormatSettings() const { return nullptr; }

 private:
  void adopt(std::unique_ptr<Component> child);

  std::string id_;
  std::string name_;
  std::string kind_;
  Component* parent_ = nullptr;
  std::vector<std::unique_ptr<Component>> children_;
  Json props_ = Json::object();
  std::set<std::string> dirty_;
  bool structureChanged_ = false;
};

}  // namespace web
