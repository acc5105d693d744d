#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace web {

// The icon and purpose of a message box.
enum MsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// The buttons a box can offer.
enum MsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore };

// The result of a form or of a box's button.
enum ModalResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7
};

// Buttons in the order they are listed by the caller.
using MsgDlgButtons = std::vector<MsgDlgBtn>;

// Called with the result of the button the user pressed.
using BoxAnswer = std::function<void(int modalResult)>;

// A box waiting to be shown in the browser.
struct MessageBox {
  int id = 0;
  MsgDlgType type = mtCustom;
  std::string text;
  MsgDlgButtons buttons;
  // True when someone waits for the answer.
  bool awaitsAnswer = false;
  // Captions that replace the standard ones, by position; an empty or
  // missing caption keeps the button's standard one.
  std::vector<std::string> captions;
  // The button that has the focus when the box opens: Enter presses it.
  int focused = 0;
};

// How a box shows its buttons (see MessageBox).
struct BoxLook {
  std::vector<std::string> captions;
  int focused = 0;
};

// The result that pressing a button gives.
int buttonResult(MsgDlgBtn button);
const char* buttonName(MsgDlgBtn button);
// The caption a button shows when the caller gives none: users read Thai.
const char* buttonCaption(MsgDlgBtn button);
const char* dialogTypeName(MsgDlgType type);

// Queues a box for the browser of the current session and returns at once;
// the handler runs on. When answer is given it is called later, in an event
// of its own, with the result of the pressed button.
void MessageDlg(const std::string& text, MsgDlgType type, const MsgDlgButtons& buttons,
                BoxAnswer answer = {}, BoxLook look = {});

// Queues a plain box with an OK button and returns at once.
void ShowMessage(const std::string& text);

}  // namespace web
