// The fixture and forms of the component layer's behaviour tests.
#include "ui_rules.h"

namespace horalink::testing {

// Builds the form that the behaviour tests drive and manages the program around each test. The
// constructor lays out the controls and gives the clickable ones a shared handler that logs the
// sender's name. The fixture makes a driver first, then an application on that driver's backend,
// and takes them down in reverse.
TRulesForm::TRulesForm(ui::TApplication& application, std::string name) : TForm(application, std::move(name)) {
  SetCaption("Правила");
  SetClientSize(400, 300);
  GroupBox1.SetBounds(8, 8, 200, 160);
  GroupBox1.SetCaption("Группа");
  RadioButton1.SetBounds(16, 24, 120, 17);
  RadioButton1.SetCaption("&Первый");
  RadioButton2.SetBounds(16, 48, 120, 17);
  RadioButton2.SetCaption("Второй");
  RadioButton3.SetBounds(16, 72, 120, 17);
  RadioButton3.SetCaption("Третий");
  Edit1.SetBounds(16, 100, 100, 21);
  RadioButton4.SetBounds(220, 24, 120, 17);
  RadioButton4.SetCaption("Отдельный");
  CheckBox1.SetBounds(220, 48, 120, 17);
  CheckBox1.SetCaption("&Флажок");
  Edit2.SetBounds(220, 72, 100, 21);
  Button1.SetBounds(8, 240, 120, 25);
  Button1.SetCaption("&Синхронизировать");
  Button2.SetBounds(136, 240, 120, 25);
  Button2.SetCaption("Сохранить и з&акрыть");
  Button2.SetDefault(true);
  Button3.SetBounds(264, 240, 120, 25);
  Button3.SetCaption("Отмена");
  Button3.SetCancel(true);
  // Fills the bottom of the client area: 281 + 19 = 300.
  StatusBar1.SetBounds(0, 281, 400, 19);

  auto log = [this](ui::TComponent& sender) { Events.push_back(sender.Name() + "Click"); };
  RadioButton1.OnClick = log;
  RadioButton2.OnClick = log;
  RadioButton3.OnClick = log;
  RadioButton4.OnClick = log;
  CheckBox1.OnClick = log;
  Button1.OnClick = log;
  Button2.OnClick = log;
  Button3.OnClick = log;
}

ui::TRadioButton& TRulesForm::Radio(int number) {
  // The number must be 1 to 4, as it is not checked; Radio(4) is the button outside the group box.
  ui::TRadioButton* radios[] = {&RadioButton1, &RadioButton2, &RadioButton3, &RadioButton4};
  return *radios[number - 1];
}

void UiRules::SetUp() {
  driver_ = GetParam().Make();
  // Needs the driver already made, since the application runs on its backend.
  application_ = std::make_unique<ui::TApplication>(driver_->Backend());
  application_->SetTitle("Horalink Rules v1.0");
}

void UiRules::TearDown() {
  // The application goes first, while the backend it was given still exists.
  application_.reset();
  driver_.reset();
}

TRulesForm& UiRules::ShownRulesForm() {
  auto& form = App().CreateForm<TRulesForm>();
  form.Show();
  return form;
}

// GoogleTest puts this in the test's name, so a factory's Name must be non-empty and hold only
// ASCII letters, digits or underscores.
std::string DriverName(const ::testing::TestParamInfo<TUiDriverFactory>& info) { return info.param.Name; }

}  // namespace horalink::testing
