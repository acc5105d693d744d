#pragma once

#include <string>

#include "web/session_module.h"

// The session module: one per browser session. For now it carries the
// session's presentation settings and the signed-in user's state; the
// database connection and look-up lists come with the session work.
class TUniMainModule : public web::SessionModule {
 public:
  TUniMainModule();

  std::string UserName;
  std::string UserCode;
  std::string UserPassword;
  std::string GroupData;
};

// The session module of the session in which the calling code runs (null
// outside a web session).
TUniMainModule* UniMainModule();
