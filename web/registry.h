#pragma once

#include <array>
#include <functional>
#include <memory>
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

// The application's classes: the server module, the session module and the
// login and main forms, each table with one slot per client kind. A later
// registration for the same table and kind replaces the earlier one. Each
// factory receives its context (the server module, the session module), so
// no constructor has to reach for the current session.
class Registry {
 public:
  static constexpr int kClientKinds = 2;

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
  // otherwise, at the client kind it reports. T is made as T(module), with
  // the session's module seen as Module, or as T() when it takes nothing.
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
  // Files the factory in T's table and client kind.
  template <class T>
  void registerForm(FormFactory make) {
    const int kind = T::clientKind();
    if (kind < 0 || kind >= kClientKinds) return;
    if constexpr (std::is_base_of_v<LoginForm, T>) {
      loginForms_[kind] = std::move(make);
    } else {
      mainForms_[kind] = std::move(make);
    }
  }

  // The registered server module, or the framework's own.
  std::unique_ptr<ServerModule> makeServerModule() const;
  // The registered session module, or the framework's own.
  std::unique_ptr<SessionModule> makeSessionModule(ServerModule& server) const;
  // Null when no form is registered for that table and kind.
  const FormFactory& loginForm(int kind = 0) const { return loginForms_.at(kind); }
  const FormFactory& mainForm(int kind = 0) const { return mainForms_.at(kind); }

 private:
  ServerModuleFactory serverModule_;
  SessionModuleFactory sessionModule_;
  std::array<FormFactory, kClientKinds> loginForms_;
  std::array<FormFactory, kClientKinds> mainForms_;
};

}  // namespace web
