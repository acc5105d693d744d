#pragma once

#include "web/controls.h"
#include "web/form.h"

// The workspace; for now only the status band with the user's name. Its
// pages come with the workspace work.
class TMainForm : public web::Form {
 public:
  TMainForm();

  web::Panel* UniPanel2;
  web::Label* UniLabel7;

 private:
  void UniFormCreate(web::Component* sender);
};
