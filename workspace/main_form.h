#pragma once

#include "data/data_source.h"
#include "data/query.h"
#include "web/controls.h"
#include "web/form.h"

class TUniMainModule;

// The workspace of a signed-in session: month search, personnel register,
// item catalogue, monthly entry lists and the pay slip print. Each page is
// built by its own file; the handlers live beside the page they serve.
class TMainForm : public web::Form {
 public:
  // Builds the workspace for the session's module; the module outlives it.
  explicit TMainForm(TUniMainModule& module);

  // ---- shell: regions, page controls, month bar (main_form.cpp) ----
  web::Panel* UniPanel2;
  web::Label* UniLabel7;
  // ---- end of shell ----

  // ---- employee register and person page (register_page.cpp) ----
  // ---- end of employee register ----

  // ---- per-employee monthly entries (entries_page.cpp) ----
  // ---- end of per-employee entries ----

  // ---- pay slip print (print.cpp) ----
  // ---- end of pay slip print ----

 private:
  // ---- shell handlers ----
  void UniFormCreate(web::Component* sender);
  // ---- end of shell handlers ----

  // ---- register handlers ----
  // ---- end of register handlers ----

  // ---- entries handlers ----
  // ---- end of entries handlers ----

  // ---- print handlers ----
  // ---- end of print handlers ----
};
