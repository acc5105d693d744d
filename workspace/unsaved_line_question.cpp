#include "workspace/unsaved_line_question.h"

#include "web/message_box.h"

namespace workspace {
namespace {

bool editing(const data::Dataset& line) {
  return line.state() == data::DatasetState::Edit || line.state() == data::DatasetState::Insert;
}

}  // namespace

void moveUnlessLineUnsaved(const std::vector<data::Dataset*>& lines, std::function<void()> move) {
  data::Dataset* open = nullptr;
  for (data::Dataset* line : lines) {
    if (line && editing(*line)) {
      open = line;
      break;
    }
  }
  if (!open) {
    move();
    return;
  }
  // Staying is the safe answer: Enter on the box loses nothing.
  web::MessageDlg(
      kUnsavedLineQuestion, web::mtConfirmation, {web::mbYes, web::mbNo, web::mbCancel},
      [open, move = std::move(move)](int result) {
        if (result == web::mrYes) {
          // A refused save raises here, before the move: the line stays.
          if (editing(*open)) open->post();
          move();
        } else if (result == web::mrNo) {
          if (editing(*open)) open->cancel();
          move();
        }
      },
      web::BoxLook{{kSaveCaption, kDiscardCaption, kStayCaption}, 2});
}

}  // namespace workspace
