/*
 * Registry files each registered form factory into the login or the main slot by its base class,
 * and a later registration replaces an earlier one. Its factories build session modules and forms
 * from a context given by reference, and a context of the wrong type makes them throw
 * std::bad_cast. The last test gives ServerModule a program path through firstInit and checks the
 * start, files and temp folders, the server name and the log file derived from it. It also checks
 * that line breaks written to the log cannot start a line of their own.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "web/registry.h"

namespace {

// LoginA and LoginB both derive from LoginForm, so they compete for the login slot. MainC derives
// from plain Form and fills the main slot.
struct LoginA : web::LoginForm {
  LoginA() : web::LoginForm("A") {}
};
struct LoginB : web::LoginForm {
  LoginB() : web::LoginForm("B") {}
};
struct MainC : web::Form {
  MainC() : web::Form("C") {}
};

// An application's own server module, session module and form, each taking
// its context in its constructor.
struct OwnServer : web::ServerModule {
  std::string name = "own";
};
struct OwnModule : web::SessionModule {
  // The server's name is copied to show that the module received the OwnServer itself.
  explicit OwnModule(OwnServer& server) : web::SessionModule(server), serverName(server.name) {}
  std::string serverName;
};
struct OwnForm : web::Form {
  explicit OwnForm(OwnModule& m) : web::Form("Own"), module(&m) {}
  OwnModule* module;
};

TEST(Registry, FactoriesPassEachObjectItsContext) {
  web::Registry r;
  r.registerSessionModule<OwnModule, OwnServer>();
  r.registerForm<OwnForm, OwnModule>();
  OwnServer server;
  const auto module = r.makeSessionModule(server);
  EXPECT_EQ(&module->server(), &server);
  EXPECT_EQ(dynamic_cast<OwnModule&>(*module).serverName, "own");
  const auto form = r.mainForm()(*module);
  EXPECT_EQ(dynamic_cast<OwnForm&>(*form).module, module.get());

  // A context of another type than the constructor takes is refused, not misread.
  web::SessionModule plain(server);
  // A plain SessionModule is not an OwnModule, so the factory's cast of the reference throws
  // instead of using it.
  EXPECT_THROW(r.mainForm()(plain), std::bad_cast);
  web::ServerModule other;
  EXPECT_THROW(r.makeSessionModule(other), std::bad_cast);
}

// Both slots are empty, and test false, until a form is registered.
TEST(Registry, FormsAreFiledByTableLaterReplacesEarlier) {
  web::Registry r;
  EXPECT_FALSE(r.loginForm());
  EXPECT_FALSE(r.mainForm());
  r.registerForm<LoginA>();
  r.registerForm<MainC>();
  r.registerForm<LoginB>();
  web::ServerModule server;
  web::SessionModule module(server);
  // B replaces A because it was registered later. MainC, registered between them, leaves the login
  // slot untouched.
  EXPECT_EQ(r.loginForm()(module)->name(), "B");
  EXPECT_EQ(r.mainForm()(module)->name(), "C");
}

TEST(ServerModule, FoldersFollowTheProgramFile) {
  web::ServerModule m;
  const auto dir = std::filesystem::temp_directory_path() / "quendar-registry-test";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  m.firstInit(dir / "prog.exe");
  const std::string sep(1, std::filesystem::path::preferred_separator);
  // The start and files folders end with a separator, but the temp folder does not. The log file
  // sits beside the program and is named after it.
  EXPECT_EQ(m.startPath(), dir.string() + sep);
  EXPECT_EQ(m.filesFolderPath(), (dir / "files").string() + sep);
  EXPECT_EQ(m.tempFolderPath(), dir / "temp");
  EXPECT_EQ(m.serverName(), "prog.exe");
  EXPECT_EQ(m.log().file(), dir / "prog.log");
  m.log().write("No conf file ->" + m.filesFolderPath());
  // The embedded newline must not forge a second log line. The log writes it as a space, so two
  // writes give exactly two lines.
  m.log().write("Error: bad value 'x\n2026-01-01T00:00:00 [prog.exe] forged'");
  std::ifstream in(m.log().file());
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u) << "a line break in a text does not start a new log line";
  EXPECT_NE(lines[0].find(" [prog.exe] No conf file ->" + m.filesFolderPath()), std::string::npos);
  EXPECT_NE(lines[1].find("'x 2026-01-01T00:00:00 [prog.exe] forged'"), std::string::npos);
  std::filesystem::remove_all(dir);
}

}  // namespace
