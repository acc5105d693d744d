#include "signin/login_form.h"

TUniLoginForm1::TUniLoginForm1() : web::LoginForm("UniLoginForm1") {
  setCaption("Quendar Salary ");
  setClientSize(518, 271);
  setPosition("center");
  UniButton1 = add<web::Button>("UniButton1", "ตกลง");
  UniButton1->setBounds(80, 115, 81, 33);
  UniButton1->setDefault(true);
  UniButton1->OnClick = [this](web::Component* sender) { UniButton1Click(sender); };
}

void TUniLoginForm1::UniButton1Click(web::Component*) {
  setModalResult(web::mrOk);
}
