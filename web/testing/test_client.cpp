/*
 * Drives the application in-process the way a browser would. TestApp roots an Application in a
 * folder of its own and must outlive every TestClient made from it. A TestClient opens a session
 * through the session table and sends numbered requests. From each answer's ops it rebuilds a
 * mirror of the screen: a node map keyed by id, the stack of open forms with the last one in
 * front, and the queue of unanswered boxes. A View holds only a client pointer and an id and looks
 * its node up again on each call, so it throws once that node has left the screen.
 */
#include "web/testing/test_client.h"

#include <stdexcept>

#include "web/internal/secure_random.h"
#include "web/internal/session_table.h"

namespace web::testing {

TestApp::TestApp(Registry registry, std::filesystem::path startFolder) {
  if (startFolder.empty()) {
    // A random suffix keeps test apps that run at once out of each other's folders; only a folder
    // made here is removed afterwards.
    folder_ = std::filesystem::temp_directory_path() / ("quendar-test-" + randomHex(6));
    ownsFolder_ = true;
  } else {
    folder_ = std::move(startFolder);
  }
  std::filesystem::create_directories(folder_);
  // The program file named here lies inside the folder, and firstInit takes a program file's
  // folder as the start folder.
  app_ = std::make_unique<Application>(std::move(registry), folder_ / "quendar-test");
}

TestApp::~TestApp() {
  // The application is freed before the folder it works in is removed; the error code keeps a
  // failed removal from throwing out of the destructor.
  app_.reset();
  if (ownsFolder_) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

const Json& View::props() const {
  return client_->node(id_).props;
}

Json View::prop(const std::string& key) const {
  const Json& p = props();
  // A missing key gives a null Json, which caption, text, visible and enabled read as their
  // defaults: empty text, and true for the flags.
  return p.contains(key) ? p[key] : Json();
}

const Json& View::extra() const {
  return client_->node(id_).extra;
}

std::string View::kind() const {
  return client_->node(id_).kind;
}

std::string View::caption() const {
  Json v = prop("caption");
  return v.is_string() ? v.get<std::string>() : std::string();
}

std::string View::text() const {
  Json v = prop("text");
  return v.is_string() ? v.get<std::string>() : std::string();
}

bool View::visible() const {
  Json v = prop("visible");
  return v.is_boolean() ? v.get<bool>() : true;
}

bool View::enabled() const {
  Json v = prop("enabled");
  return v.is_boolean() ? v.get<bool>() : true;
}

bool View::reachable() const {
  // Walks from this node up through its parents to the form; any hidden or disabled node on the
  // way makes it unreachable.
  std::string id = id_;
  while (!id.empty()) {
    const auto& n = client_->node(id);
    View v(*client_, id);
    if (!v.visible() || !v.enabled()) return false;
    if (!n.parent.empty()) {
      const auto& parent = client_->node(n.parent);
      if (parent.kind == "pages" && parent.props.value("active", std::string()) != id) {
        // Only the page in front can be reached; the first page is in front
        // when none was chosen.
        const std::string active = parent.props.value("active", std::string());
        // Example: in a page control with pages a and b and no active page, a passes and b fails;
        // with active set to b, a fails.
        if (!active.empty() || parent.children.empty() || parent.children.front() != id) {
          return false;
        }
      }
    }
    id = n.parent;
  }
  return true;
}

void View::click() {
  if (!reachable()) throw std::logic_error("a user cannot click " + client_->node(id_).name);
  raise("click");
}

void View::type(const std::string& text) {
  if (!reachable()) throw std::logic_error("a user cannot type into " + client_->node(id_).name);
  if (prop("readOnly") == Json(true)) {
    throw std::logic_error(client_->node(id_).name + " is read-only");
  }
  // The mirror takes the typed text before the event goes out, as the browser's edit box already
  // holds it when it reports the change.
  client_->nodes_[id_].props["text"] = text;
  raise("change", {{"text", text}});
}

void View::activate() {
  const auto& n = client_->node(id_);
  if (n.kind != "tab") throw std::logic_error(n.name + " is not a tab");
  if (prop("tabVisible") == Json(false)) throw std::logic_error(n.name + "'s tab is hidden");
  if (!View(*client_, n.parent).reachable()) throw std::logic_error(n.name + " is out of reach");
  client_->send(n.parent, "activate", {{"tab", id_}});
}

void View::pick(const data::DateTime& date) {
  if (!reachable()) throw std::logic_error("a user cannot pick in " + client_->node(id_).name);
  // Only the first ten characters of the ISO text, the date part, are sent.
  raise("change", {{"date", date.toIsoString().substr(0, 10)}});
}

void View::raise(const std::string& event, const Json& args) {
  // As the browser does, a grid's event that acts on a row carries the mark
  // of the row it was shown (the clicked one, else the current one).
  const bool actsOnRow = event == "select" || event == "edit" || event == "post" ||
                         event == "field" || event == "cancel";
  if (kind() == "grid" && actsOnRow && args.is_object() && !args.contains("mark")) {
    const Json& marks = extra().value("marks", Json::array());
    // Example: select with row 2 and marks [m0, m1, m2] goes out with mark m2; the other row
    // events use the grid's current row; a row out of range sends the event unmarked.
    const int row = event == "select" ? args.value("row", -1) : extra().value("current", -1);
    if (row >= 0 && row < static_cast<int>(marks.size())) {
      Json marked = args;
      marked["mark"] = marks[static_cast<std::size_t>(row)];
      client_->send(id_, event, marked);
      return;
    }
  }
  client_->send(id_, event, args);
}

TestClient::TestClient(TestApp& app, const std::string& clientAddress) : app_(app) {
  // Through the browser's door, so the session caps apply here too.
  session_ = app.app().sessions().open(clientAddress);
  if (!session_) throw std::runtime_error("Server busy: the session caps refuse a new page");
  // The init request builds the screen the browser would show first.
  request(Json::array(), true);
}

TestClient::~TestClient() {
  // Removing the session from the table ends it there too; app_ must still be alive when this
  // runs.
  if (session_) app_.app().sessions().remove(session_->key());
}

void TestClient::send(const std::string& componentId, const std::string& event, const Json& args) {
  request(Json::array({{{"c", componentId}, {"e", event}, {"a", args}}}), false);
}

void TestClient::request(Json events, bool init) {
  if (ended_) throw std::logic_error("the session has ended");
  // seq_ counts every request from one, the init request included; an ended session accepts no
  // further request.
  Json req = {{"seq", ++seq_}, {"init", init}, {"events", std::move(events)}};
  // The answer goes through text, as over the wire.
  apply(Json::parse(session_->handle(req).dump()));
}

void TestClient::apply(const Json& response) {
  if (response.contains("title")) title_ = response["title"].get<std::string>();
  // Ops apply in order, each to the mirror as the earlier ones left it; ops naming ids not on
  // screen are skipped.
  for (const auto& op : response["ops"]) {
    const std::string kind = op["op"];
    if (kind == "reset") {
      nodes_.clear();
      forms_.clear();
    } else if (kind == "form") {
      // A form has no parent and goes on top of the form stack.
      insert(op["node"], "");
      forms_.push_back(op["node"]["id"]);
    } else if (kind == "close") {
      const std::string id = op["id"];
      erase(id);
      std::erase(forms_, id);
    } else if (kind == "replace") {
      const std::string id = op["id"];
      auto it = nodes_.find(id);
      if (it == nodes_.end()) continue;
      const std::string parent = it->second.parent;
      // The parent's list still names the node, so it keeps its place.
      erase(id);
      insert(op["node"], parent);
    } else if (kind == "set") {
      auto it = nodes_.find(op["id"]);
      if (it == nodes_.end()) continue;
      // Only the properties named are overwritten; the rest stay as they were.
      for (const auto& [key, value] : op["p"].items()) it->second.props[key] = value;
    } else if (kind == "data") {
      auto it = nodes_.find(op["id"]);
      if (it == nodes_.end()) continue;
      for (const auto& [key, value] : op["d"].items()) {
        if (key == "row") {
          // One row's cells changed, as the browser applies it.
          const std::size_t index = value["index"];
          if (index < it->second.extra["rows"].size())
            it->second.extra["rows"][index] = value["cells"];
        } else {
          it->second.extra[key] = value;
        }
      }
    }
  }
  // Boxes queue up across answers, after a reset too, until they are answered.
  for (const auto& box : response["boxes"]) {
    SeenBox seen;
    seen.id = box["id"];
    seen.type = box["type"];
    seen.text = box["text"];
    seen.focused = box.value("focused", 0);
    for (const auto& b : box["buttons"]) {
      seen.buttons.push_back(b["caption"]);
      seen.results.push_back(b["result"]);
    }
    boxes_.push_back(std::move(seen));
  }
  // Once ended, request refuses every further call, so clicks, typing and answers all throw.
  if (response.contains("ended")) {
    ended_ = true;
    endMessage_ = response["ended"]["message"];
  }
}

void TestClient::insert(const Json& node, const std::string& parent) {
  Node n;
  n.kind = node["kind"];
  n.name = node["name"];
  n.parent = parent;
  n.props = node["p"];
  // The data part is optional and defaults to an empty object.
  n.extra = node.contains("d") ? node["d"] : Json::object();
  const std::string id = node["id"];
  // The children's ids are listed in the answer's order before the children themselves are
  // inserted.
  for (const auto& child : node["ch"]) n.children.push_back(child["id"]);
  nodes_[id] = std::move(n);
  if (!parent.empty()) {
    auto& siblings = nodes_[parent].children;
    // On a replace the parent already names this id, so the check keeps it from being listed
    // twice.
    if (std::find(siblings.begin(), siblings.end(), id) == siblings.end()) siblings.push_back(id);
  }
  for (const auto& child : node["ch"]) insert(child, id);
}

void TestClient::erase(const std::string& id) {
  auto it = nodes_.find(id);
  if (it == nodes_.end()) return;
  // Removes the whole subtree, children first; the parent's child list is not touched here.
  for (const auto& child : std::vector<std::string>(it->second.children)) erase(child);
  nodes_.erase(id);
}

const TestClient::Node& TestClient::node(const std::string& id) const {
  auto it = nodes_.find(id);
  if (it == nodes_.end()) throw std::logic_error("no component " + id + " on screen");
  return it->second;
}

std::string TestClient::findId(const std::string& name) const {
  // Forms are searched from the front one back, so a name on the front form hides the same name on
  // forms behind it. Within a form the stack visits the last-listed child's subtree first.
  for (auto form = forms_.rbegin(); form != forms_.rend(); ++form) {
    std::vector<std::string> todo{*form};
    while (!todo.empty()) {
      std::string id = todo.back();
      todo.pop_back();
      const Node& n = node(id);
      if (n.name == name) return id;
      todo.insert(todo.end(), n.children.begin(), n.children.end());
    }
  }
  return {};
}

bool TestClient::has(const std::string& name) const {
  return !findId(name).empty();
}

View TestClient::find(const std::string& name) {
  std::string id = findId(name);
  if (id.empty()) throw std::logic_error("no component named " + name + " on screen");
  return View(*this, id);
}

std::string TestClient::activePage(const std::string& pageControl) const {
  const std::string id = findId(pageControl);
  if (id.empty()) throw std::logic_error("no page control named " + pageControl);
  const Node& pages = node(id);
  std::string active = pages.props.value("active", std::string());
  // Same rule as reachable: with no page chosen, the first page is in front; a control with no
  // pages gives an empty name.
  if (active.empty() && !pages.children.empty()) active = pages.children.front();
  return active.empty() ? std::string() : node(active).name;
}

std::string TestClient::formCaption() const {
  return forms_.empty() ? std::string() : node(forms_.back()).props.value("caption", "");
}

std::string TestClient::formName() const {
  return forms_.empty() ? std::string() : node(forms_.back()).name;
}

void TestClient::pressKey(int key, ShiftState shift) {
  if (forms_.empty()) throw std::logic_error("no form to press a key on");
  // Keys go to the front form.
  send(forms_.back(), "keydown",
       {{"key", key}, {"shift", shift.shift}, {"ctrl", shift.ctrl}, {"alt", shift.alt}});
}

std::vector<std::string> TestClient::boxTexts() const {
  std::vector<std::string> texts;
  for (const auto& b : boxes_) texts.push_back(b.text);
  return texts;
}

void TestClient::answer(int result) {
  if (boxes_.empty()) throw std::logic_error("no message box to answer");
  // The box is copied because it is dropped from the queue before the answer is sent, so any boxes
  // the answer opens queue behind the rest.
  SeenBox box = boxes_.front();
  if (std::find(box.results.begin(), box.results.end(), result) == box.results.end()) {
    throw std::logic_error("the box \"" + box.text + "\" has no such button");
  }
  boxes_.erase(boxes_.begin());
  send("box", "answer", {{"box", box.id}, {"result", result}});
}

void TestClient::dismissAll() {
  while (!boxes_.empty()) answer(boxes_.front().results.front());
}

}  // namespace web::testing
