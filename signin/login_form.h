#pragma once

#include "web/controls.h"
#include "web/form.h"

// The login form; for now only its caption and an OK button that opens the
// workspace. The credential check comes with the sign-in work.
class TUniLoginForm1 : public web::LoginForm {
 public:
  TUniLoginForm1();

  web::Button* UniButton1;

 private:
  void UniButton1Click(web::Component* sender);
};
