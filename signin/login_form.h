#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "data/query.h"
#include "db/connection_settings_file.h"
#include "web/controls.h"
#include "web/edit.h"
#include "web/form.h"
#include "web/page_control.h"

class TUniMainModule;

// The login form of every session: checks the login name and password against
// the user accounts, stamps the account's last connection, fills the session
// state and closes with mrOk. A hidden page, revealed with the reveal key from
// an allowed client address, edits the connection settings file.
class TUniLoginForm1 : public web::LoginForm {
 public:
  // F9: a function key browsers let a page receive. Only the key code counts.
  static constexpr int kRevealKey = 120;
  // Shown in the "Password" field instead of the stored password, which never
  // leaves the server.
  static constexpr const char* kPasswordPlaceholder = "********";

  // Builds the form over the session's module, whose connection the sign-in
  // query uses; the module outlives the form.
  explicit TUniLoginForm1(TUniMainModule& module);

  web::Panel* UniPanel1;
  web::Label* UniLabel1;
  web::PageControl* UniPageControl1;

  web::TabSheet* UniTabSheet1;
  web::Label* UniLabel2;
  web::Edit* UniEdit1;
  web::Label* UniLabel3;
  web::Edit* UniEdit2;
  web::Button* UniButton1;
  web::Button* UniButton2;
  web::Label* UniLabel4;

  web::TabSheet* UniTabSheet2;

  web::TabSheet* UniTabSheet3;
  web::Edit* UniEdit3;
  web::Edit* UniEdit4;
  web::Edit* UniEdit5;
  web::Edit* UniEdit6;
  web::Edit* UniEdit7;
  web::Button* UniButton3;
  web::Button* UniButton4;

  web::Image* UniImage1;

  // The sign-in query on the session's connection.
  data::Query UniQuery1;

 private:
  void buildSignInPage();
  void buildEnquiriesPage();
  void buildSettingsPage();

  void UniLoginFormCreate(web::Component* sender);
  void UniLoginFormKeyDown(web::Component* sender, int& key, web::ShiftState shift);
  void UniButton1Click(web::Component* sender);
  void UniButton2Click(web::Component* sender);
  void UniButton3Click(web::Component* sender);
  void UniButton4Click(web::Component* sender);

  // Notes the settings file's path for the page; when the file is there,
  // disconnects the session and returns it, else logs that it is missing.
  std::optional<db::ConnectionSettingsFile> openSettingsFileForPage();
  // Fills the settings page from the file (disconnecting the session).
  void fillSettingsPage();
  // Refuses settings page events from client addresses not allowed to use it.
  bool settingsPageRefused(const char* what);

  TUniMainModule& module_;
  // The settings file of the last fill or save.
  std::filesystem::path settingsFilePath_;
  // The "Password" field holds the placeholder and nobody typed over it.
  bool storedPasswordKept_ = false;
};
