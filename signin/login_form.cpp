/*
 * Builds the sign-in form in code and handles its events on three pages of one page control:
 * sign-in, enquiries, and a hidden database settings page, all reading the session module passed
 * in. A sign-in asks the throttle whether the login must wait, re-points the module's connection
 * through the settings file, runs the account query on that connection, copies the matching row
 * into the module's user fields, stamps the account and closes with mrOk. The settings page opens
 * only on the reveal key from an allowed address, and its test and save buttons check the address
 * again. Filling and saving both disconnect the session first, and storedPasswordKept_ links the
 * two so that the placeholder is not written as the password.
 */
#include "signin/login_form.h"

#include "data/errors.h"
#include "db/connection_settings_file.h"
#include "db/ini_file.h"
#include "session/connection_settings.h"
#include "session/main_module.h"
#include "session/server_access.h"
#include "signin/sign_in_throttle.h"
#include "web/framework.h"

namespace {

// Shown both when a sign-in cannot load the settings file and when the settings page's connection
// test fails.
constexpr const char* kConnectionCheckFailed = "ตรวจสอบข้อมูลเชื่อมต่อไม่สำเร็จ";

// A text column of the current row; a NULL fails the way reading it into a
// text variable does.
std::string textColumn(data::Dataset& dataset, std::string_view name) {
  // A NULL throws before the caller assigns, so a NULL groupdata fails the sign-in after UserName,
  // UserCode, UserLogin and UserPassword have already been set.
  const data::Field field = dataset.fieldByName(name);
  if (field.isNull()) {
    throw data::ConversionError(
        "Could not convert variant of type (Null) into type (UnicodeString)");
  }
  return field.asText();
}

web::Label* addLabel(web::Component* parent, const std::string& name, const std::string& caption,
                     int left, int top, const web::Font& font) {
  // Only UniLabel1 to UniLabel4 keep the returned pointer; the enquiry and settings labels are
  // reached by name alone.
  web::Label* label = parent->add<web::Label>(name, caption);
  label->setLeft(left);
  label->setTop(top);
  label->setFont(font);
  return label;
}

}  // namespace

TUniLoginForm1::TUniLoginForm1(TUniMainModule& module)
    : web::LoginForm("UniLoginForm1"), UniQuery1(module.UniConnection1), module_(module) {
  setCaption("Quendar Salary ");
  setClientSize(518, 271);
  setPosition("center");
  UniQuery1.setName("UniQuery1");

  UniPanel1 = add<web::Panel>("UniPanel1");
  UniPanel1->setAlign(web::Align::Top);
  UniPanel1->setHeight(57);
  UniLabel1 =
      addLabel(UniPanel1, "UniLabel1", "ระบบเงินเดือน " + module.settings().organisationShortName, 16,
               18, {web::colors::kBlue, 16, true});

  // Aligned Client after the Top panel, so the pages fill the space below the 57-pixel header.
  UniPageControl1 = add<web::PageControl>("UniPageControl1");
  UniPageControl1->setAlign(web::Align::Client);
  // Pages are added in this order, making sign-in the first tab; UniLoginFormCreate also makes it
  // the active one.
  buildSignInPage();
  buildEnquiriesPage();
  buildSettingsPage();

  // Declared last so that it lies over the pages.
  UniImage1 = add<web::Image>("UniImage1");
  // Placed to the right of the sign-in controls, which end at x 264 (the edits) and x 277 (the
  // cancel button).
  UniImage1->setBounds(339, 97, 142, 137);
  UniImage1->setPictureUrl("/emblem.png");
  UniImage1->setStretch(true);
  UniImage1->setCenter(true);
  UniImage1->setTransparent(true);

  // Both events reach the private handlers through lambdas that capture this.
  OnCreate = [this](web::Component* sender) { UniLoginFormCreate(sender); };
  OnKeyDown = [this](web::Component* sender, int& key, web::ShiftState shift) {
    UniLoginFormKeyDown(sender, key, shift);
  };
}

void TUniLoginForm1::buildSignInPage() {
  const web::Font captionFont{"", 15, false};
  UniTabSheet1 = UniPageControl1->addPage("UniTabSheet1", "เข้าระบบ");
  UniLabel2 = addLabel(UniTabSheet1, "UniLabel2", "ชื่อผู้ใช้", 31, 30, captionFont);
  UniEdit1 = UniTabSheet1->add<web::Edit>("UniEdit1");
  UniEdit1->setBounds(118, 30, 146, 22);
  // Tab order runs login name, password, OK, then cancel.
  UniEdit1->setTabOrder(0);
  UniLabel3 = addLabel(UniTabSheet1, "UniLabel3", "รหัสผ่าน", 31, 70, captionFont);
  UniEdit2 = UniTabSheet1->add<web::Edit>("UniEdit2");
  UniEdit2->setBounds(118, 70, 146, 22);
  UniEdit2->setPasswordChar("*");
  UniEdit2->setTabOrder(1);
  UniButton1 = UniTabSheet1->add<web::Button>("UniButton1", "ตกลง");
  UniButton1->setBounds(80, 115, 81, 33);
  UniButton1->setDefault(true);
  UniButton1->setTabOrder(2);
  UniButton1->OnClick = [this](web::Component* sender) { UniButton1Click(sender); };
  UniButton2 = UniTabSheet1->add<web::Button>("UniButton2", "ยกเลิก");
  UniButton2->setBounds(196, 115, 81, 33);
  UniButton2->setTabOrder(3);
  UniButton2->OnClick = [this](web::Component* sender) { UniButton2Click(sender); };
  UniLabel4 = addLabel(UniTabSheet1, "UniLabel4",
                       "รุ่นทดสอบ ให้บริการสลิปเงืนเดือนภายในวงแลนภายในและช่วงเวลาราชการ", 53, 154,
                       {web::colors::kFuchsia, 0, false});
}

void TUniLoginForm1::buildEnquiriesPage() {
  const web::Font lineFont{web::colors::kBlue, 16, false};
  UniTabSheet2 = UniPageControl1->addPage("UniTabSheet2", "ติดต่อสอบถาม");
  // The telephone number and the names are the installation's own data.
  const std::string lines[] = {
      module_.settings().organisationName, "โทรศัพท์ 0-0000-0000 ต่อ 000",
      "ผู้พัฒนาระบบ: นายตัวอย่าง ทดสอบ",        "ผู้พัฒนาระบบ: นางสาวตัวอย่าง ทดสอบ",
      "ที่ปรึกษา: กองคลัง และ กองการเจ้าหน้าที่",
  };
  int top = 16;
  int index = 5;
  for (const std::string& line : lines) {
    addLabel(UniTabSheet2, "UniLabel" + std::to_string(index++), line, 16, top, lineFont);
    top += 28;
  }
}

void TUniLoginForm1::buildSettingsPage() {
  const web::Font fieldFont{"", 15, false};
  UniTabSheet3 = UniPageControl1->addPage("UniTabSheet3", " ตั้งค่าฐานข้อมูล");
  // Each row pairs a caption label with an edit and writes the created edit back through its
  // member pointer, so UniEdit3 to UniEdit7 are all set once the loop ends.
  struct Row {
    const char* caption;
    web::Edit** edit;
    const char* name;
    int left;
    int top;
  };
  const Row rows[] = {
      {"Server", &UniEdit3, "UniEdit3", 86, 15}, {"Database", &UniEdit4, "UniEdit4", 85, 45},
      {"User", &UniEdit5, "UniEdit5", 85, 74},   {"Password", &UniEdit6, "UniEdit6", 85, 104},
      {"Port", &UniEdit7, "UniEdit7", 85, 133},
  };
  // Numbering continues after the enquiry labels (UniLabel5 to UniLabel9), so these are UniLabel10
  // to UniLabel14 and no label name repeats.
  int index = 10;
  for (const Row& row : rows) {
    addLabel(UniTabSheet3, "UniLabel" + std::to_string(index++), row.caption, 15, row.top,
             fieldFont);
    web::Edit* edit = UniTabSheet3->add<web::Edit>(row.name);
    edit->setBounds(row.left, row.top, 110, 23);
    edit->setFont(fieldFont);
    *row.edit = edit;
  }
  // Must follow the loop, because UniEdit6 is only assigned inside it.
  UniEdit6->setPasswordChar("*");
  // Once cleared, only the next fill sets the flag again, so a save after any change writes the
  // field's text as the password.
  UniEdit6->OnChange = [this](web::Component*) { storedPasswordKept_ = false; };
  UniButton3 = UniTabSheet3->add<web::Button>("UniButton3", "ทดสอบการเชื่อมต่อ");
  UniButton3->setBounds(205, 47, 124, 35);
  UniButton3->OnClick = [this](web::Component* sender) { UniButton3Click(sender); };
  UniButton4 = UniTabSheet3->add<web::Button>("UniButton4", "บันทึก");
  UniButton4->setBounds(205, 95, 124, 35);
  UniButton4->OnClick = [this](web::Component* sender) { UniButton4Click(sender); };
}

// Each session starts on the sign-in page with the settings tab hidden; only the reveal key in
// UniLoginFormKeyDown shows it.
void TUniLoginForm1::UniLoginFormCreate(web::Component*) {
  UniPageControl1->setActivePage(UniTabSheet1);
  UniTabSheet3->setTabVisible(false);
}

void TUniLoginForm1::UniLoginFormKeyDown(web::Component*, int& key, web::ShiftState) {
  // Every other key passes through with no effect.
  if (key != kRevealKey) return;
  // The page shows and changes where every session's connection points, and
  // no one has signed in yet: only allowed client addresses may open it.
  if (!settingsPageAllowed(module_)) return;
  UniTabSheet3->setTabVisible(true);
  UniPageControl1->setActivePage(UniTabSheet3);
  // Filling disconnects the session's connection, so the next sign-in or test reconnects through
  // LoadConnectionSettings.
  fillSettingsPage();
}

std::optional<db::ConnectionSettingsFile> TUniLoginForm1::openSettingsFileForPage() {
  // The path is stored even when the file is missing, and the save writes to this stored path
  // right after calling here.
  settingsFilePath_ = connectionSettingsFilePath(module_.server());
  db::ConnectionSettingsFile file(settingsFilePath_);
  if (!file.exists()) {
    logMissingSettingsFile(module_.server(), settingsFilePath_);
    return std::nullopt;
  }
  // The connection is dropped only when the file exists; a missing file leaves the session as it
  // was.
  module_.UniConnection1.disconnect();
  return file;
}

void TUniLoginForm1::fillSettingsPage() {
  const auto file = openSettingsFileForPage();
  if (!file) return;
  const db::ConnectionSettingsFields fields = file->readFields();
  UniEdit3->setText(fields.server);
  UniEdit4->setText(fields.database);
  UniEdit5->setText(fields.user);
  UniEdit6->setText(kPasswordPlaceholder);
  // Set after the placeholder is written, so the flag holds even if that write raises the field's
  // change event.
  storedPasswordKept_ = true;
  UniEdit7->setText(fields.port);
}

// Returns true, after logging the refused action and the client address, when the client may not
// use the page. The buttons check again because the reveal check runs only on the key event.
bool TUniLoginForm1::settingsPageRefused(const char* what) {
  if (settingsPageAllowed(module_)) return false;
  web::writeLog(std::string("Refused ") + what + " of the settings page from " +
                web::clientAddress());
  return true;
}

void TUniLoginForm1::UniButton1Click(web::Component*) {
  // Refused before any work: a guess that must wait costs the server nothing.
  if (signInMustWait(module_.settings(), UniEdit1->text())) return;
  // Each attempt re-reads the settings file, so a save on the settings page takes effect at the
  // next sign-in.
  if (!LoadConnectionSettings(module_)) web::ShowMessage(kConnectionCheckFailed);
  // An empty login name stops here, after the throttle check and the settings load, and is not
  // counted as a failure.
  if (UniEdit1->text().empty()) {
    web::MessageDlg("กรุณาระบุผู้ใช้งานและรหัสผ่าน", web::mtInformation, {web::mbOK});
    return;
  }
  // Closed before the SQL changes, because the same query object is reused for the stamp update
  // below.
  UniQuery1.close();
  UniQuery1.setSql({
      "select RTRIM(USRCODE) AS usercode, USRNAME as username,USRLOG AS userlogin,",
      "USRPASS AS userpassword, USRSTS AS userstatus,groupdata from musr",
      "where USRLOG =:usrlog and USRPASS =:usrpass",
  });
  // Both values go as parameters, so the typed text is never spliced into the SQL.
  UniQuery1.params().setValue("usrlog", UniEdit1->text());
  UniQuery1.params().setValue("usrpass", UniEdit2->text());
  UniQuery1.open();
  // No matching row counts as one failure for the login name and one for the client address.
  if (UniQuery1.isEmpty()) {
    noteSignInFailed(module_.settings(), UniEdit1->text());
    web::MessageDlg("ไม่พบผู้ใช้งานหรือรหัสผ่านไม่ถูกต้อง", web::mtInformation, {web::mbOK});
    return;
  }
  // The first matching row fills the session; RTRIM in the query strips trailing blanks from
  // usercode before it is stored.
  UniQuery1.first();
  module_.UserName = textColumn(UniQuery1, "username");
  module_.UserCode = textColumn(UniQuery1, "usercode");
  module_.UserLogin = textColumn(UniQuery1, "userlogin");
  module_.UserPassword = textColumn(UniQuery1, "userpassword");
  module_.GroupData = textColumn(UniQuery1, "groupdata");

  // The same query object now runs the stamp, keyed by the trimmed user code just read.
  UniQuery1.setSql(
      {"update musr set LastConnect=:LastConnect, LastIp=:LastIp where Usrcode=:Usrcode"});
  UniQuery1.params().setValue("LastConnect", data::DateTime::now());
  UniQuery1.params().setValue("LastIp", web::clientAddress());
  UniQuery1.params().setValue("Usrcode", module_.UserCode);
  UniQuery1.execSql();
  // Failures are cleared only after the stamp, so an exception from the update leaves the counts
  // as they were.
  noteSignedIn(module_.settings(), UniEdit1->text());
  setModalResult(web::mrOk);
}

void TUniLoginForm1::UniButton2Click(web::Component*) {
  // Cancel touches neither the throttle nor the connection.
  setModalResult(web::mrCancel);
}

void TUniLoginForm1::UniButton3Click(web::Component*) {
  if (settingsPageRefused("a connection test")) return;
  // The test re-points and connects the session's own connection through the file rather than a
  // separate connection.
  if (LoadConnectionSettings(module_)) {
    web::MessageDlg("เชื่อมต่อข้อมูลสำเร็จ", web::mtInformation, {web::mbOK});
  } else {
    web::MessageDlg(kConnectionCheckFailed, web::mtWarning, {web::mbOK});
  }
}

void TUniLoginForm1::UniButton4Click(web::Component*) {
  if (settingsPageRefused("a save")) return;
  // Resolves the path again and disconnects; a missing file ends the save with only the log entry.
  const auto file = openSettingsFileForPage();
  if (!file) return;
  // Shows the file's current server value, read before the writes below replace it.
  web::MessageDlg(file->readFields().server, web::mtWarning, {web::mbOK});

  const db::ConnectionSettingsFields fields{UniEdit3->text(), UniEdit4->text(), UniEdit5->text(),
                                            UniEdit6->text(), UniEdit7->text()};
  // Copied before the update, so the writer works from the page as it stood when Save was pressed.
  const bool keepPassword = storedPasswordKept_;
  // One save under the process-wide settings lock: a concurrent save lands
  // wholly before or after this one, and a failed write leaves the file as
  // it was. An untouched placeholder keeps the stored password (or its absence).
  db::IniFile::update(settingsFilePath_, [&](db::IniFile& ini) {
    // Example: fill the page, change only Port, then save. keepPassword is true, so DB_SERVER,
    // DB_NAME, USERNAME and DB_PORT are rewritten and PASSWORD stays as stored.
    const char* section = db::ConnectionSettingsFile::kSection;
    ini.writeString(section, "DB_SERVER", fields.server);
    ini.writeString(section, "DB_NAME", fields.database);
    ini.writeString(section, "USERNAME", fields.user);
    if (!keepPassword) ini.writeString(section, "PASSWORD", fields.password);
    ini.writeString(section, "DB_PORT", fields.port);
  });
  web::MessageDlg("บันทึกการตั้งค่าฐานข้อมูลสำเร็จ", web::mtInformation, {web::mbOK});
}
