// The behaviour tests of the component layer, written once for every
// backend: a fixture parameterised by a driver factory, the small forms the
// tests drive, and the macro that runs all of them on one backend.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/exception.h"
#include "ui/application.h"
#include "ui/button.h"
#include "ui/check_box.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/group_box.h"
#include "ui/radio_button.h"
#include "ui/status_bar.h"
#include "ui_driver.h"

namespace horalink::testing {

// A form with one control of each input kind; every handler appends its
// name to Events, so a test sees which handlers ran, in order.
class TRulesForm : public ui::TForm {
 public:
  explicit TRulesForm(ui::TApplication& application, std::string name = "RulesForm");

  ui::TGroupBox GroupBox1{*this, "GroupBox1"};
  ui::TRadioButton RadioButton1{GroupBox1, "RadioButton1"};
  ui::TRadioButton RadioButton2{GroupBox1, "RadioButton2"};
  ui::TRadioButton RadioButton3{GroupBox1, "RadioButton3"};
  ui::TEdit Edit1{GroupBox1, "Edit1"};
  ui::TRadioButton RadioButton4{*this, "RadioButton4"};  // another parent, another group
  ui::TCheckBox CheckBox1{*this, "CheckBox1"};
  ui::TEdit Edit2{*this, "Edit2"};
  ui::TButton Button1{*this, "Button1"};
  ui::TButton Button2{*this, "Button2"};  // the default button
  ui::TButton Button3{*this, "Button3"};  // the cancel button
  ui::TStatusBar StatusBar1{*this, "StatusBar1"};

  std::vector<std::string> Events;

  // The radio buttons of GroupBox1 and the form, by number 1 to 4.
  ui::TRadioButton& Radio(int number);
};

class UiRules : public ::testing::TestWithParam<TUiDriverFactory> {
 protected:
  void SetUp() override;
  void TearDown() override;

  TUiDriver& Driver() { return *driver_; }
  ui::TApplication& App() { return *application_; }
  // A new rules form, shown.
  TRulesForm& ShownRulesForm();

 private:
  std::unique_ptr<TUiDriver> driver_;
  std::unique_ptr<ui::TApplication> application_;
};

// The suites; each file of rules uses its own name for the one fixture.
using CheckBoxRules = UiRules;
using RadioButtonRules = UiRules;
using TimerRules = UiRules;
using ErrorHandlerRules = UiRules;
using KeyboardRules = UiRules;
using FormLifetimeRules = UiRules;
using SystemMenuRules = UiRules;
using TrayIconRules = UiRules;
using BackgroundTaskRules = UiRules;
using MessageBoxRules = UiRules;

std::string DriverName(const ::testing::TestParamInfo<TUiDriverFactory>& info);

// Runs every behaviour suite with the drivers of one factory.
#define HORALINK_INSTANTIATE_UI_RULES(prefix, factory)                                                         \
  INSTANTIATE_TEST_SUITE_P(prefix, CheckBoxRules, ::testing::Values(factory), ::horalink::testing::DriverName);    \
  INSTANTIATE_TEST_SUITE_P(prefix, RadioButtonRules, ::testing::Values(factory), ::horalink::testing::DriverName); \
  INSTANTIATE_TEST_SUITE_P(prefix, TimerRules, ::testing::Values(factory), ::horalink::testing::DriverName);       \
  INSTANTIATE_TEST_SUITE_P(prefix, ErrorHandlerRules, ::testing::Values(factory),                                 \
                           ::horalink::testing::DriverName);                                                     \
  INSTANTIATE_TEST_SUITE_P(prefix, KeyboardRules, ::testing::Values(factory), ::horalink::testing::DriverName);    \
  INSTANTIATE_TEST_SUITE_P(prefix, FormLifetimeRules, ::testing::Values(factory),                                 \
                           ::horalink::testing::DriverName);                                                     \
  INSTANTIATE_TEST_SUITE_P(prefix, SystemMenuRules, ::testing::Values(factory), ::horalink::testing::DriverName);  \
  INSTANTIATE_TEST_SUITE_P(prefix, TrayIconRules, ::testing::Values(factory), ::horalink::testing::DriverName);   \
  INSTANTIATE_TEST_SUITE_P(prefix, BackgroundTaskRules, ::testing::Values(factory),                               \
                           ::horalink::testing::DriverName);                                                     \
  INSTANTIATE_TEST_SUITE_P(prefix, MessageBoxRules, ::testing::Values(factory), ::horalink::testing::DriverName)

}  // namespace horalink::testing
