#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "web/form.h"
#include "web/server_module.h"
#include "web/session_module.h"

namespace web {

// Makes the process's server module.
using ServerModuleFactory = std::function<std::unique_ptr<ServerModule>()>;
// Makes a session's module from the process's server module.
using SessionModuleFactory = std::function<std::unique_ptr<SessionModule>(ServerModule& server)>;
// Makes a form from the module of the session that shows it.
using FormFactory = std::function<std::unique_ptr<Form>(SessionModule& module)>;

// The texts the browser page shows before any session module exists: the
// page title, and the text for a session that no longer exists (a browser
// may address a session of an earlier run of the server).
struct PageTexts {
  std::string title = "New Application";
  std::string invalidSessionMessage = "Invalid session or session timeout.";
};

// The application's classes: the server module, the session module and the
// login and main forms, with the page texts. A later registration replaces
// the earlier one. Each factory receives its context (the server module, the
// session module), so no constructor has to reach for the current session.
class Registry {
 public:
  template <class T>
  void registerServerModule() {
    serverModule_ = [] { return std::make_unique<T>(); };
  }

  // Makes T(server), with the server module seen as Server (a mismatch
  // raises std::bad_cast, and the session does not start).
  template <class T, class Server = ServerModule>
  void registerSessionModule() {
    sessionModule_ = [](ServerModule& server) {
      return std::make_unique<T>(dynamic_cast<Server&>(server));
    };
  }
  // Makes the session module through the factory.
  void registerSessionModule(SessionModuleFactory make) { sessionModule_ = std::move(make); }

  // Files T as login form when it derives from LoginForm, as main form
  // otherwise. T is made as T(module), with the session's module seen as
  // Module, or as T() when it takes nothing.
  template <class T, class Module = SessionModule>
  void registerForm() {
    registerForm<T>([](SessionModule& module) -> std::unique_ptr<Form> {
      if constexpr (std::is_constructible_v<T, Module&>) {
        return std::make_unique<T>(dynamic_cast<Module&>(module));
      } else {
        return std::make_unique<T>();
      }
    });
  }
  // Files the factory in T's table.
  template <class T>
  void registerForm(FormFactory make) {
    if constexpr (std::is_base_of_v<LoginForm, T>) {
      loginForm_ = std::move(make);
    } else {
      mainForm_ = std::move(make);
    }
  }

  void setPageTexts(PageTexts texts) { pageTexts_ = std::move(texts); }
  const PageTexts& pageTexts() const { return pageTexts_; }

  // The registered server module, or the framework's own.
  std::unique_ptr<ServerModule> makeServerModule() const;
  // The registered session module, or the framework's own.
  std::unique_ptr<SessionModule> makeSessionModule(ServerModule& server) const;
  // Null when no form is registered for that table.
  const FormFactory& loginForm() const { return loginForm_; }
  const FormFactory& mainForm() const { return mainForm_; }

 private:
  ServerModuleFactory serverModule_;
  SessionModuleFactory sessionModule_;
  FormFactory loginForm_;
  FormFactory mainForm_;
  PageTexts pageTexts_;
};

}  // namespace web
