#include "workspace/main_form.h"

#include "session/main_module.h"

TMainForm::TMainForm(TUniMainModule&) : web::Form("MainForm") {
  setCaption("บริการพิมพ์สลิปเงินเดือน บุคลากรriz์oreduิdadu่zedัizuัduvuveve์");
  setPosition("maximized");
  UniPanel2 = add<web::Panel>("UniPanel2");
  UniPanel2->setAlign(web::Align::Bottom);
  UniPanel2->setHeight(23);
  UniLabel7 = UniPanel2->add<web::Label>("UniLabel7", "User ");
  UniLabel7->setBounds(8, 3, 400, 17);
  UniLabel7->setFont({web::colors::kBlue, 0, false});
  OnCreate = [this](web::Component* sender) { UniFormCreate(sender); };
}

void TMainForm::UniFormCreate(web::Component*) {
  UniLabel7->setCaption("User : " + UniMainModule()->UserName);
}
