/*
 * Implements tab pages whose front page is stored as the page's id in the control's "active"
 * property, not as a pointer. Code goes through setActivePage, which only fires OnChange; the
 * browser's "activate" event goes through handleEvent and activateByUser, which also require a
 * visible tab and let the page's OnBeforeActivate refuse.
 */
#include "web/page_control.h"

namespace web {

TabSheet::TabSheet(std::string name, std::string caption) : Component(std::move(name), "tab") {
  setCaption(caption);
}

PageControl* TabSheet::pageControl() const {
  return dynamic_cast<PageControl*>(parent());
}

void PageControl::setActivePage(TabSheet* page) {
  if (!page || page->parent() != this) return;
  // Choosing the page already in front changes nothing and does not fire OnChange.
  if (activePage() == page) return;
  setProp("active", page->id());
  if (OnChange) OnChange(this);
}

TabSheet* PageControl::activePage() const {
  const std::string active = propText("active");
  for (const auto& child : children()) {
    if (auto* tab = dynamic_cast<TabSheet*>(child.get())) {
      // With no "active" value the first TabSheet child counts as active; an id matching no child
      // gives null.
      if (active.empty() || tab->id() == active) return tab;
    }
  }
  return nullptr;
}

void PageControl::activateByUser(TabSheet* page) {
  if (!page || page->parent() != this || !page->tabVisible()) return;
  bool allow = true;
  if (page->OnBeforeActivate) page->OnBeforeActivate(page, allow);
  if (allow) setActivePage(page);
}

void PageControl::handleEvent(const std::string& event, const Json& args) {
  if (event != "activate" || !args.contains("tab") || !args["tab"].is_string()) return;
  // An id that resolves to no TabSheet is ignored.
  Component* target = findById(args["tab"].get<std::string>());
  if (auto* tab = dynamic_cast<TabSheet*>(target)) activateByUser(tab);
}

}  // namespace web
