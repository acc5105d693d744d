#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data/data_source.h"
#include "web/component.h"
#include "web/controls.h"
#include "web/data_link.h"

namespace web {

// The standard things a user does to a dataset, with their enabled rules.
enum class DatasetOperation {
  First,
  Prior,
  Next,
  Last,
  Insert,
  Delete,
  Edit,
  Post,
  Cancel,
  Refresh
};

// Whether the operation may run on the dataset now.
bool operationEnabled(DatasetOperation op, const data::Dataset* dataset);
// Runs the operation (Delete goes through the dataset's before-delete event).
void runOperation(DatasetOperation op, data::Dataset& dataset);
const char* operationName(DatasetOperation op);

// Holds a form's dataset actions; shows nothing.
class ActionList : public Component {
 public:
  explicit ActionList(std::string name);
};

// An action bound to a data source; the buttons attached to it run it and
// are enabled exactly when it may run.
class DatasetAction : public Component {
 public:
  DatasetAction(std::string name, DatasetOperation op);
  void setDataSource(data::DataSource* source) { link_.bind(source); }
  void attach(Button* button);
  bool actionEnabled() const { return operationEnabled(op_, link_.dataset()); }
  // Runs the action when it is enabled.
  void execute();

 protected:
  void sync() override;

 private:
  DatasetOperation op_;
  DataLink link_;
  std::vector<Button*> buttons_;
};

// The question a deletion asks, with the row's description on its second
// line when there is one.
std::string deleteQuestion(const std::string& description);

// The record navigator: ten buttons (first, prior, next, last, insert,
// delete, edit, post, cancel, refresh), each enabled when it may run. Delete
// first asks whether to delete the row, with Yes and No, No having the focus
// so that a hasty Enter keeps the row; the answer deletes that row or, when
// it has gone meanwhile (deleted, refetched for another master row, the list
// closed), nothing.
class DBNavigator : public Component {
 public:
  explicit DBNavigator(std::string name);
  // Describes the current row for the delete question (an item and its
  // amount, say); without it the question names no row.
  std::function<std::string(const data::Dataset&)> OnDescribeRow;
  void setDataSource(data::DataSource* source) { link_.bind(source); }
  // The grid that shows the navigator's rows: after a line is saved there the
  // focus comes back to the insert button, and the Insert key in that grid
  // presses it.
  void setGrid(const Component* grid) { setProp("grid", grid ? grid->id() : std::string()); }
  // Presses a button as the user would; a disabled button does nothing.
  void press(DatasetOperation op);
  void handleEvent(const std::string& event, const Json& args) override;

 protected:
  void sync() override;

 private:
  DataLink link_;
};

}  // namespace web
