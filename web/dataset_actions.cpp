/*
 * Maps each dataset operation to its browser name, its enabled rule and the dataset call that runs
 * it, and builds two components on those three functions. DatasetAction drives plain buttons.
 * DBNavigator publishes an enabled flag per button name and runs presses by name. Both check the
 * rule again when they run, since the browser may act on an enabled state from an earlier sync; a
 * navigator delete and a move through a data source may finish later, so their callbacks first
 * check that the same dataset is still there.
 */
#include "web/dataset_actions.h"

#include "web/message_box.h"

namespace web {
namespace {

// The navigator's buttons in the order they are published and matched by name; an operation left
// out here is never shown nor pressed.
constexpr DatasetOperation kNavigatorButtons[] = {
    DatasetOperation::First,  DatasetOperation::Prior,  DatasetOperation::Next,
    DatasetOperation::Last,   DatasetOperation::Insert, DatasetOperation::Delete,
    DatasetOperation::Edit,   DatasetOperation::Post,   DatasetOperation::Cancel,
    DatasetOperation::Refresh};

}  // namespace

std::string deleteQuestion(const std::string& description) {
  std::string question = "ลบรายการนี้หรือไม่?";
  if (!description.empty()) question += "\n" + description;
  return question;
}

const char* operationName(DatasetOperation op) {
  switch (op) {
    case DatasetOperation::First:
      return "first";
    case DatasetOperation::Prior:
      return "prior";
    case DatasetOperation::Next:
      return "next";
    case DatasetOperation::Last:
      return "last";
    case DatasetOperation::Insert:
      return "insert";
    case DatasetOperation::Delete:
      return "delete";
    case DatasetOperation::Edit:
      return "edit";
    case DatasetOperation::Post:
      return "post";
    case DatasetOperation::Cancel:
      return "cancel";
    case DatasetOperation::Refresh:
      return "refresh";
  }
  // Reached only for a value outside the enumeration; the empty name matches no button.
  return "";
}

// recNo is one-based: with five rows and the cursor on row 5, First and Prior are enabled and Next
// and Last are not. Post and Cancel depend only on editing, not on canModify.
bool operationEnabled(DatasetOperation op, const data::Dataset* ds) {
  if (!ds || !ds->active()) return false;
  switch (op) {
    case DatasetOperation::First:
    case DatasetOperation::Prior:
      return !ds->isEmpty() && ds->recNo() > 1;
    case DatasetOperation::Next:
    case DatasetOperation::Last:
      return !ds->isEmpty() && ds->recNo() < ds->recordCount();
    case DatasetOperation::Insert:
    case DatasetOperation::Refresh:
      return ds->canModify();
    case DatasetOperation::Delete:
      return ds->canModify() && !ds->isEmpty();
    case DatasetOperation::Edit:
      return ds->canModify() && !ds->isEmpty() && !ds->editing();
    case DatasetOperation::Post:
    case DatasetOperation::Cancel:
      return ds->editing();
  }
  return false;
}

void runOperation(DatasetOperation op, data::Dataset& ds) {
  switch (op) {
    case DatasetOperation::First:
      ds.first();
      break;
    case DatasetOperation::Prior:
      ds.prior();
      break;
    case DatasetOperation::Next:
      ds.next();
      break;
    case DatasetOperation::Last:
      ds.last();
      break;
    case DatasetOperation::Insert:
      ds.insert();
      break;
    case DatasetOperation::Delete:
      ds.remove();
      break;
    case DatasetOperation::Edit:
      ds.edit();
      break;
    case DatasetOperation::Post:
      ds.post();
      break;
    case DatasetOperation::Cancel:
      ds.cancel();
      break;
    case DatasetOperation::Refresh:
      ds.refresh();
      break;
  }
}

ActionList::ActionList(std::string name) : Component(std::move(name), "actions") {
  setVisible(false);
}

DatasetAction::DatasetAction(std::string name, DatasetOperation op)
    : Component(std::move(name), "action"), op_(op) {}

void DatasetAction::attach(Button* button) {
  buttons_.push_back(button);
  button->OnClick = [this](Component*) { execute(); };
  // Rebinds to the same source, as DBEdit::type does to get a fresh render, so that a later sync
  // also sets the new button's enabled state.
  link_.bind(link_.source());
}

void DatasetAction::execute() {
  data::Dataset* ds = link_.dataset();
  // Checked again at the click, since a button's enabled state dates from the last sync.
  if (ds && actionEnabled()) runOperation(op_, *ds);
}

void DatasetAction::sync() {
  if (link_.take() == 0) return;
  const bool on = actionEnabled();
  for (Button* b : buttons_) b->setEnabled(on);
}

DBNavigator::DBNavigator(std::string name) : Component(std::move(name), "dbnavigator") {}

void DBNavigator::press(DatasetOperation op) {
  data::Dataset* ds = link_.dataset();
  // A press on a button the browser still shows enabled does nothing once the rule fails.
  if (!ds || !operationEnabled(op, ds)) return;
  if (op == DatasetOperation::Delete) {
    std::string description;
    if (OnDescribeRow) description = OnDescribeRow(*ds);
    // The answer may come after the list moved or fetched another master
    // row's lines: it deletes the row asked about, never the one now there.
    MessageDlg(
        deleteQuestion(description), mtConfirmation, {mbYes, mbNo},
        [this, ds, bookmark = ds->bookmark()](int r) {
          // The bookmark taken when the question was asked finds that row again; a rebound
          // navigator, a closed list or a row gone since then leaves everything in place.
          if (r != mrYes || link_.dataset() != ds) return;
          if (!ds->active() || !ds->gotoBookmark(bookmark)) return;
          if (operationEnabled(DatasetOperation::Delete, ds)) ds->remove();
        },
        BoxLook{{}, 1});
    return;
  }
  const bool moves = op == DatasetOperation::First || op == DatasetOperation::Prior ||
                     op == DatasetOperation::Next || op == DatasetOperation::Last;
  // Only the four moves go through the source's requestMove; every other operation, and any move
  // on a watched dataset without a source, runs at once.
  if (moves && link_.source()) {
    // The move may wait for a question; by then the list may have changed.
    link_.source()->requestMove([this, ds, op] {
      if (link_.dataset() == ds && operationEnabled(op, ds)) runOperation(op, *ds);
    });
    return;
  }
  runOperation(op, *ds);
}

void DBNavigator::handleEvent(const std::string& event, const Json& args) {
  if (event != "press") return;
  const std::string name = args.value("button", "");
  // Each operation whose name equals the button argument is pressed; an absent or unknown name
  // presses none.
  for (DatasetOperation op : kNavigatorButtons) {
    if (name == operationName(op)) press(op);
  }
}

void DBNavigator::sync() {
  if (link_.take() == 0) return;
  Json enabled = Json::object();
  for (DatasetOperation op : kNavigatorButtons) {
    // With no dataset every flag is false, because operationEnabled refuses null.
    enabled[operationName(op)] = operationEnabled(op, link_.dataset());
  }
  setProp("buttons", std::move(enabled));
}

}  // namespace web
