#pragma once

#include <array>
#include <functional>
#include <memory>
#include <type_traits>

#include "web/form.h"
#include "web/server_module.h"
#include "web/session_module.h"

namespace web {

using FormFactory = std::function<std::unique_ptr<Form>()>;

// The application's classes: the server module, the session module and the
// login and main forms, each table with one slot per client kind. A later
// registration for the same table and kind replaces the earlier one.
class Registry {
 public:
  static constexpr int kClientKinds = 2;

  template <class T>
  void registerServerModule() {
    serverModule_ = [] { return std::make_unique<T>(); };
  }
  template <class T>
  void registerSessionModule() {
    sessionModule_ = [] { return std::make_unique<T>(); };
  }
  // Files the form as login form when it derives from LoginForm, as main
  // form otherwise, at the client kind it reports.
  template <class T>
  void registerForm() {
    const int kind = T::clientKind();
    if (kind < 0 || kind >= kClientKinds) return;
    FormFactory make = [] { return std::make_unique<T>(); };
    if constexpr (std::is_base_of_v<LoginForm, T>) {
      loginForms_[kind] = std::move(make);
    } else {
      mainForms_[kind] = std::move(make);
    }
  }

  std::unique_ptr<ServerModule> makeServerModule() const;
  std::unique_ptr<SessionModule> makeSessionModule() const;
  // Null when no form is registered for that table and kind.
  const FormFactory& loginForm(int kind = 0) const { return loginForms_.at(kind); }
  const FormFactory& mainForm(int kind = 0) const { return mainForms_.at(kind); }

 private:
  std::function<std::unique_ptr<ServerModule>()> serverModule_;
  std::function<std::unique_ptr<SessionModule>()> sessionModule_;
  std::array<FormFactory, kClientKinds> loginForms_;
  std::array<FormFactory, kClientKinds> mainForms_;
};

}  // namespace web
