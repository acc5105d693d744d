// The checks before pay day: the month bar's button and the panel listing
// what to put right, each finding leading to its person in the register.

#include <string>
#include <vector>

#include "data/memory_dataset.h"
#include "session/main_module.h"
#include "web/message_box.h"
#include "workspace/main_form.h"
#include "workspace/month_state.h"
#include "workspace/pay_day_checks.h"
#include "workspace/unsaved_line_question.h"

namespace {

// Every findings column is read-only text, matching the read-only findings dataset.
data::FieldDef textField(const char* name) {
  data::FieldDef def;
  def.name = name;
  def.type = data::FieldType::Text;
  def.readOnly = true;
  return def;
}

}  // namespace

// The checks button sits beside the copy button on the month bar; the findings dataset's
// afterScroll is what moves the register to the person of the selected finding.
void TMainForm::buildPayDayChecks() {
  PayDayChecksButton = unipanel4->add<web::Button>("PayDayChecksButton", "ตรวจสอบก่อนจ่าย");
  PayDayChecksButton->setBounds(212, 122, 150, 32);
  PayDayChecksButton->OnClick = [this](web::Component* sender) { PayDayChecksButtonClick(sender); };

  PayDayFindings = own<data::MemoryDataset>();
  PayDayFindings->setName("PayDayFindings");
  PayDayFindings->setReadOnly(true);
  PayDayFindings->events.afterScroll = [this](data::Dataset& ds) { PayDayFindingsAfterScroll(ds); };
  PayDayFindingsSource = own<data::DataSource>(PayDayFindings);

  PayDayChecksPanel = UniPanel3->add<web::Panel>("PayDayChecksPanel");
  PayDayChecksPanel->setAlign(web::Align::Top);
  PayDayChecksPanel->setHeight(330);
  PayDayChecksPanel->setVisible(false);
  PayDayChecksTitle = PayDayChecksPanel->add<web::Label>("PayDayChecksTitle");
  PayDayChecksTitle->setBounds(8, 6, 420, 20);
  PayDayChecksGrid = PayDayChecksPanel->add<web::DBGrid>("PayDayChecksGrid");
  PayDayChecksGrid->setBounds(4, 30, 430, 250);
  PayDayChecksGrid->setDataSource(PayDayFindingsSource);
  PayDayChecksGrid->setRowSelect(true);
  PayDayChecksGrid->setColumnLines(true);
  PayDayChecksGrid->setRowLines(true);
  web::GridColumn& code = PayDayChecksGrid->addColumn("code", "รหัส", 62);
  code.keepsWidth = true;
  PayDayChecksGrid->addColumn("name", "ชื่อ-สกุล", 140);
  PayDayChecksGrid->addColumn("problem", "สิ่งที่ต้องแก้ไข", 220).flex = true;
  PayDayChecksClose = PayDayChecksPanel->add<web::Button>("PayDayChecksClose", "ปิด");
  PayDayChecksClose->setBounds(334, 288, 96, 34);
  PayDayChecksClose->OnClick = [this](web::Component*) { PayDayChecksPanel->setVisible(false); };
}

void TMainForm::PayDayChecksButtonClick(web::Component*) {
  // The two panels share one place, so the copy panel is hidden, and the findings are computed
  // fresh for the month the bar shows.
  MonthCopyPanel->setVisible(false);
  const std::string month = monthKey();
  const std::vector<workspace::PayDayFinding> findings =
      workspace::payDayFindings(connection(), module_->GroupData, month, module_->formatSettings());
  // With nothing found, the panel is hidden and only a message is shown.
  if (findings.empty()) {
    PayDayChecksPanel->setVisible(false);
    web::MessageDlg("ไม่พบข้อผิดพลาดของเดือน " + workspace::monthBarText(month), web::mtInformation,
                    {web::mbOK});
    return;
  }
  std::vector<std::vector<data::Value>> rows;
  for (const workspace::PayDayFinding& finding : findings) {
    rows.push_back(
        {data::Value(finding.code), data::Value(finding.name), data::Value(finding.problem)});
  }
  // The flag keeps afterScroll from moving the register while fill positions the dataset, and it
  // is cleared again even when fill throws.
  fillingFindings_ = true;
  try {
    PayDayFindings->fill({textField("code"), textField("name"), textField("problem")},
                         std::move(rows));
  } catch (...) {
    fillingFindings_ = false;
    throw;
  }
  fillingFindings_ = false;
  PayDayChecksTitle->setCaption("ผลการตรวจสอบก่อนจ่าย เดือน " + workspace::monthBarText(month) +
                                " พบ " + std::to_string(findings.size()) + " รายการ");
  PayDayChecksPanel->setVisible(true);
}

void TMainForm::PayDayFindingsAfterScroll(data::Dataset& dataSet) {
  // Ignored during a fill and when there is no current record.
  if (fillingFindings_ || dataSet.recNo() == 0) return;
  const data::Value code = dataSet.value("code");
  // Another person's lines replace the lists: a line being typed is not
  // left behind without the user's word.
  workspace::moveUnlessLineUnsaved({UniQuery3, UniQuery4}, [this, code] {
    // The register page is shown first, then the person's row is sought by code.
    UniPageControl2->setActivePage(UniTabSheet4);
    if (UniQuery1->locate("code", code)) return;
    // A filter typed over the register may hide the person.
    UniQuery1->setFiltered(false);
    // A second miss leaves the register where it is.
    UniQuery1->locate("code", code);
  });
}
