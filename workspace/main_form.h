#pragma once

#include "data/data_source.h"
#include "data/query.h"
#include "web/controls.h"
#include "web/date_picker.h"
#include "web/form.h"
#include "web/page_control.h"

// The workspace of a signed-in session: month search, personnel register,
// item catalogue, monthly entry lists and the pay slip print. Each page is
// built by its own file; the handlers live beside the page they serve.
class TMainForm : public web::Form {
 public:
  TMainForm();

  // ---- shell: regions, page controls, month bar (main_form.cpp) ----
  // The month picker: the one source of the month key of the monthly lists.
  web::DateTimePicker* UniDateTimePicker1;
  // The picker's date as the month key "yyyymm", formatted afresh each call.
  std::string monthKey() const;
  web::Panel* UniPanel2;
  web::Label* UniLabel7;
  // ---- end of shell ----

  // ---- employee register and person page (register_page.cpp) ----
  // The register: persons of the signed-in user's data group.
  data::Query* UniQuery1;
  // Presents the register; the monthly entry lists take it as their master.
  data::DataSource* UniDataSource1;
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
