#include "session/main_module.h"

#include "web/session.h"

TUniMainModule::TUniMainModule() {
  Theme = "neptune";
  TouchTheme = "material";
  Title = "E-service Quendar";
  InvalidSessionMessage = "session Timeout. กรุณาเข้าใช้งานใหม่";
}

TUniMainModule* UniMainModule() {
  web::Session* session = web::Session::current();
  return session ? dynamic_cast<TUniMainModule*>(session->module()) : nullptr;
}
