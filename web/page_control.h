#pragma once

#include <functional>
#include <string>

#include "web/component.h"
#include "web/events.h"

namespace web {

class PageControl;

// One page of a page control, with its tab.
class TabSheet : public Component {
 public:
  explicit TabSheet(std::string name, std::string caption = {});
  void setCaption(const std::string& text) { setProp("caption", text); }
  std::string caption() const { return propText("caption"); }
  // Hides or shows the tab; a hidden tab's page can still be made active.
  void setTabVisible(bool on) { setProp("tabVisible", on); }
  bool tabVisible() const { return propBool("tabVisible", true); }
  PageControl* pageControl() const;

  // Called when the user brings this tab to the front, before it comes;
  // clearing allow keeps the current page. Not called when code activates it.
  std::function<void(Component* sender, bool& allow)> OnBeforeActivate;
};

// Pages with tabs, one in front.
class PageControl : public Component {
 public:
  explicit PageControl(std::string name) : Component(std::move(name), "pages") {}

  // Creates a page at the end of the tabs.
  TabSheet* addPage(std::string name, std::string caption) {
    return add<TabSheet>(std::move(name), std::move(caption));
  }
  // Brings a page to the front without running its before-activate event.
  void setActivePage(TabSheet* page);
  TabSheet* activePage() const;

  // Called after the page in front changed, whoever changed it.
  NotifyEvent OnChange;

  // The user asks for a tab: its before-activate event may refuse it.
  void activateByUser(TabSheet* page);
  void handleEvent(const std::string& event, const Json& args) override;
};

}  // namespace web
