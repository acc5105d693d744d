#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/value.h"
#include "web/application.h"
#include "web/events.h"
#include "web/internal/session_table.h"
#include "web/message_box.h"

namespace web::testing {

// An application without sockets, rooted in a fresh temporary start folder
// (removed afterwards) or in a given one.
class TestApp {
 public:
  explicit TestApp(Registry registry, std::filesystem::path startFolder = {});
  ~TestApp();
  Application& app() { return *app_; }
  ServerModule& server() { return app_->serverModule(); }
  const std::filesystem::path& startFolder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  bool ownsFolder_ = false;
  std::unique_ptr<Application> app_;
};

// A message box as the browser received it.
struct SeenBox {
  int id = 0;
  std::string type;
  std::string text;
  std::vector<std::string> buttons;
  std::vector<int> results;
  // The index of the button that has the focus when the box opens.
  int focused = 0;
};

class TestClient;

// A component as the browser sees it, found by name; actions raise the
// events a user's gestures raise and refuse what a user could not do.
class View {
 public:
  View(TestClient& client, std::string id) : client_(&client), id_(std::move(id)) {}
  const std::string& id() const { return id_; }
  const Json& props() const;
  Json prop(const std::string& key) const;
  std::string kind() const;
  // What a data-bound component was sent besides its properties (grid rows).
  const Json& extra() const;
  std::string caption() const;
  std::string text() const;
  bool visible() const;
  bool enabled() const;
  // Visible and enabled with all its ancestors, on pages that are in front.
  bool reachable() const;

  void click();
  // Types text into an edit box (replacing what it held).
  void type(const std::string& text);
  // Brings a tab to the front as a user would, by its tab.
  void activate();
  void pick(const data::DateTime& date);
  // Raises any event with arguments (for kinds without a helper here).
  void raise(const std::string& event, const Json& args = Json::object());

 private:
  TestClient* client_;
  std::string id_;
};

// One browser session driven in-process through the same event interface as
// the browser, keeping the same mirror of the screen the browser keeps.
class TestClient {
 public:
  // Opens a session at the client address and runs the first request.
  explicit TestClient(TestApp& app, const std::string& clientAddress = "127.0.0.1");
  ~TestClient();

  View find(const std::string& name);
  bool has(const std::string& name) const;
  // The name of the tab in front of a page control.
  std::string activePage(const std::string& pageControl) const;
  // The caption of the form in front.
  std::string formCaption() const;
  std::string formName() const;
  void pressKey(int key, ShiftState shift = {});

  // Boxes received and not yet answered, oldest first.
  const std::vector<SeenBox>& boxes() const { return boxes_; }
  // Texts of the open boxes, oldest first.
  std::vector<std::string> boxTexts() const;
  // Presses the button with that result on the oldest open box.
  void answer(int result);
  // Closes every open box with its first button's result.
  void dismissAll();

  bool ended() const { return ended_; }
  const std::string& endMessage() const { return endMessage_; }
  const std::string& title() const { return title_; }
  Session& session() { return *session_; }
  template <class T>
  T& module() {
    return *dynamic_cast<T*>(session_->module());
  }

  // Sends one raw event and applies the answer.
  void send(const std::string& componentId, const std::string& event, const Json& args);

 private:
  friend class View;
  struct Node {
    std::string kind;
    std::string name;
    std::string parent;
    Json props;
    std::vector<std::string> children;
    Json extra;
  };
  void request(Json events, bool init);
  void apply(const Json& response);
  void insert(const Json& node, const std::string& parent);
  void erase(const std::string& id);
  const Node& node(const std::string& id) const;
  std::string findId(const std::string& name) const;

  TestApp& app_;
  std::shared_ptr<Session> session_;
  std::map<std::string, Node> nodes_;
  std::vector<std::string> forms_;
  std::vector<SeenBox> boxes_;
  bool ended_ = false;
  std::string endMessage_;
  std::string title_;
  long long seq_ = 0;
};

}  // namespace web::testing
