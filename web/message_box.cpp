/*
 * Maps the dialog enums to what handlers and the browser use: modal results, fixed English names,
 * default Thai captions and type names. MessageDlg does not wait for the user; it queues the box
 * on the current session and returns, and any answer callback is run later with the pressed
 * button's result.
 */
#include "web/message_box.h"

#include <stdexcept>

#include "web/internal/session.h"

namespace web {

int buttonResult(MsgDlgBtn button) {
  switch (button) {
    case mbYes:
      return mrYes;
    case mbNo:
      return mrNo;
    case mbOK:
      return mrOk;
    case mbCancel:
      return mrCancel;
    case mbAbort:
      return mrAbort;
    case mbRetry:
      return mrRetry;
    case mbIgnore:
      return mrIgnore;
  }
  // Reached only for a value outside the enumerators, such as one cast from an int, which then
  // yields mrNone.
  return mrNone;
}

const char* buttonName(MsgDlgBtn button) {
  switch (button) {
    case mbYes:
      return "Yes";
    case mbNo:
      return "No";
    case mbOK:
      return "OK";
    case mbCancel:
      return "Cancel";
    case mbAbort:
      return "Abort";
    case mbRetry:
      return "Retry";
    case mbIgnore:
      return "Ignore";
  }
  return "";
}

const char* buttonCaption(MsgDlgBtn button) {
  switch (button) {
    case mbYes:
      return "ใช่";
    case mbNo:
      return "ไม่ใช่";
    case mbOK:
      return "ตกลง";
    case mbCancel:
      return "ยกเลิก";
    case mbAbort:
      return "ยุติ";
    case mbRetry:
      return "ลองใหม่";
    case mbIgnore:
      return "ข้าม";
  }
  return "";
}

const char* dialogTypeName(MsgDlgType type) {
  switch (type) {
    case mtWarning:
      return "warning";
    case mtError:
      return "error";
    case mtInformation:
      return "information";
    case mtConfirmation:
      return "confirmation";
    case mtCustom:
      // A custom box has no type name of its own and falls through to "plain", the type every
      // ShowMessage box gets.
      break;
  }
  return "plain";
}

void MessageDlg(const std::string& text, MsgDlgType type, const MsgDlgButtons& buttons,
                BoxAnswer answer, BoxLook look) {
  Session* session = Session::current();
  // Without a current session there is nowhere to queue the box, so the call throws.
  if (!session) throw std::logic_error("a message box needs a running session");
  // An empty button list becomes a lone OK button, so the box always offers at least one button.
  session->queueBox(text, type, buttons.empty() ? MsgDlgButtons{mbOK} : buttons, std::move(answer),
                    std::move(look));
}

void ShowMessage(const std::string& text) {
  MessageDlg(text, mtCustom, {mbOK});
}

}  // namespace web
