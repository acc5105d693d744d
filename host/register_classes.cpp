/*
 * Builds the one registry of the application's classes on the first call and hands the same object
 * to every later caller.
 */
#include "host/register_classes.h"

#include <mutex>

#include "host/error_texts.h"
#include "host/server_module.h"
#include "session/main_module.h"
#include "signin/login_form.h"
#include "workspace/main_form.h"

const web::Registry& applicationClasses() {
  static web::Registry registry;
  static std::once_flag once;
  std::call_once(once, [] {
    registry.registerServerModule<TUniServerModule>();
    registry.registerForm<TMainForm, TUniMainModule>();
    // Each session's module gets the server module and the installation's
    // session settings it holds.
    registry.registerSessionModule([](web::ServerModule& server) {
      // A reference dynamic_cast throws std::bad_cast if the server module given is of any other
      // class.
      auto& host = dynamic_cast<TUniServerModule&>(server);
      return std::make_unique<TUniMainModule>(host, host.sessionSettings);
    });
    registry.registerForm<TUniLoginForm1, TUniMainModule>();
    registry.setPageTexts(TUniMainModule::pageTexts());
    // Runs inside the once-only block like the registrations above, so the texts are set once.
    registerErrorTexts();
  });
  return registry;
}
