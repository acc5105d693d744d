#include "host/register_classes.h"

#include <mutex>

#include "host/server_module.h"
#include "session/main_module.h"
#include "signin/login_form.h"
#include "workspace/main_form.h"

const web::Registry& applicationClasses() {
  static web::Registry registry;
  static std::once_flag once;
  std::call_once(once, [] {
    registry.registerServerModule<TUniServerModule>();
    registry.registerForm<TMainForm>();
    registry.registerSessionModule<TUniMainModule>();
    registry.registerForm<TUniLoginForm1>();
  });
  return registry;
}
