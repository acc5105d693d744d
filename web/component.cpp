/*
 * Keeps a tree of components that own their children and hold every setting in one JSON property
 * object. It tracks what changed since the browser last heard: setProp marks single keys dirty,
 * and adopt and remove mark the parent's whole subtree. collectChanges walks the tree after an
 * event and emits "replace" ops for reshaped subtrees and "set" ops for dirty keys. render
 * produces the full description. Kinds hook in through sync, renderExtra and collectExtra.
 */
#include "web/component.h"

#include <algorithm>
#include <atomic>

namespace web {
namespace {

std::string nextComponentId() {
  // Ids run "c1", "c2", ... across the whole process; the atomic counter stays unique across
  // threads and never reuses an id after a removal.
  static std::atomic<unsigned long long> counter{0};
  return "c" + std::to_string(++counter);
}

const char* alignName(Align align) {
  switch (align) {
    case Align::Top:
      return "top";
    case Align::Bottom:
      return "bottom";
    case Align::Left:
      return "left";
    case Align::Right:
      return "right";
    case Align::Client:
      return "client";
    case Align::None:
      break;
  }
  return "none";
}

// Whether a page is the one in front of its page control (the first page
// when none was chosen).
bool isActivePage(const Component& page) {
  const Component* owner = page.parent();
  if (!owner) return false;
  const std::string active = owner->propText("active");
  // An explicit "active" property names the front page by id. Without it, the first child of kind
  // "tab" is the front page, and the loop stops there.
  if (!active.empty()) return active == page.id();
  for (const auto& sibling : owner->children()) {
    if (sibling->kind() == "tab") return sibling.get() == &page;
  }
  return false;
}

}  // namespace

Component::Component(std::string name, std::string kind)
    : id_(nextComponentId()), name_(std::move(name)), kind_(std::move(kind)) {}

Component::~Component() = default;

void Component::adopt(std::unique_ptr<Component> child) {
  child->parent_ = this;
  children_.push_back(std::move(child));
  // The parent is marked as reshaped, so the next collectChanges resends its whole subtree rather
  // than the new child alone.
  structureChanged_ = true;
}

void Component::remove(Component* child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [child](const auto& c) { return c.get() == child; });
  // A pointer that is not a direct child is ignored. Erasing the unique_ptr destroys the child
  // with its subtree, so earlier raw pointers into it dangle.
  if (it == children_.end()) return;
  children_.erase(it);
  structureChanged_ = true;
}

Component* Component::findByName(std::string_view name) {
  // Depth-first, this node before its children in order; with duplicate names the first match
  // wins.
  if (name_ == name) return this;
  for (auto& child : children_) {
    if (Component* found = child->findByName(name)) return found;
  }
  return nullptr;
}

Component* Component::findById(std::string_view id) {
  if (id_ == id) return this;
  for (auto& child : children_) {
    if (Component* found = child->findById(id)) return found;
  }
  return nullptr;
}

void Component::setBounds(int left, int top, int width, int height) {
  setProp("left", left);
  setProp("top", top);
  setProp("width", width);
  setProp("height", height);
}

void Component::setAlign(Align align) {
  setProp("align", alignName(align));
}

void Component::setFont(const Font& font) {
  Json f = Json::object();
  if (!font.color.empty()) f["color"] = font.color;
  // Empty or zero members are left out. The object replaces the whole "font" property, so a member
  // omitted now loses any value it had before.
  if (font.size > 0) f["size"] = font.size;
  if (font.bold) f["bold"] = true;
  setProp("font", std::move(f));
}

bool Component::interactive() const {
  for (const Component* c = this; c; c = c->parent_) {
    // Walks up to the root. A page whose tab is hidden still counts as interactive while it is the
    // front page.
    if (!c->visible() || !c->enabled()) return false;
    if (c->kind_ == "tab" && !c->propBool("tabVisible", true) && !isActivePage(*c)) return false;
  }
  return true;
}

Json Component::render() const {
  // "p" carries all properties and "ch" the children rendered recursively; renderExtra runs last,
  // so a kind can add to the finished node.
  Json node = {{"id", id_}, {"kind", kind_}, {"name", name_}, {"p", props_}};
  Json children = Json::array();
  for (const auto& child : children_) children.push_back(child->render());
  node["ch"] = std::move(children);
  renderExtra(node);
  return node;
}

void Component::collectChanges(Json& ops) {
  // A reshaped subtree goes out whole, and its descendants' marks are cleared, because the render
  // already holds their state; the children are not visited.
  if (structureChanged_) {
    ops.push_back({{"op", "replace"}, {"id", id_}, {"node", render()}});
    clearChanges();
    return;
  }
  if (!dirty_.empty()) {
    Json changed = Json::object();
    // Only dirty keys are sent, read from the current properties, so several writes to one key
    // before a collect send its last value once.
    for (const auto& key : dirty_) changed[key] = props_[key];
    ops.push_back({{"op", "set"}, {"id", id_}, {"p", std::move(changed)}});
    dirty_.clear();
  }
  collectExtra(ops);
  for (auto& child : children_) child->collectChanges(ops);
}

void Component::clearChanges() {
  structureChanged_ = false;
  dirty_.clear();
  Json discard = Json::array();
  // Collecting into a throwaway array resets a kind's extra change state as well.
  collectExtra(discard);
  for (auto& child : children_) child->clearChanges();
}

void Component::syncTree() {
  sync();
  for (auto& child : children_) child->syncTree();
}

const data::FormatSettings& Component::formatSettings() const {
  const Component* root = this;
  while (root->parent_) root = root->parent_;
  // Only a root that overrides sessionFormatSettings supplies settings; otherwise a shared
  // default-constructed FormatSettings is returned.
  if (const data::FormatSettings* shown = root->sessionFormatSettings()) return *shown;
  static const data::FormatSettings kThai;
  return kThai;
}

void Component::handleEvent(const std::string&, const Json&) {}

const Json& Component::prop(const std::string& key) const {
  static const Json kNull;
  auto it = props_.find(key);
  return it == props_.end() ? kNull : *it;
}

std::string Component::propText(const std::string& key) const {
  const Json& v = prop(key);
  return v.is_string() ? v.get<std::string>() : std::string();
}

bool Component::propBool(const std::string& key, bool fallback) const {
  const Json& v = prop(key);
  return v.is_boolean() ? v.get<bool>() : fallback;
}

void Component::setProp(PropKey key, Json value) {
  const std::string name = key.str();
  auto it = props_.find(name);
  // Writing an equal value marks nothing, so it sends nothing.
  if (it != props_.end() && *it == value) return;
  props_[name] = std::move(value);
  dirty_.insert(name);
}

void Component::setPropFromClient(PropKey key, Json value) {
  const std::string name = key.str();
  props_[name] = std::move(value);
  // Erasing the mark keeps an earlier setter's change from echoing back a value the browser
  // already shows.
  dirty_.erase(name);
}

void Component::renderExtra(Json&) const {}
void Component::collectExtra(Json&) {}

}  // namespace web
