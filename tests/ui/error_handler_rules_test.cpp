// An exception escaping an event handler ends that handler and shows one
// error box; the program goes on. Creation and destruction of a form are
// not stopped by an exception in their handlers.
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/application.h"
#include "ui/timer.h"
#include "ui_rules.h"

namespace horalink::testing {
namespace {

TEST(ErrorBoxText, FullStopOnlyAfterACharacterThatSortsAfterIt) {
  struct TCase {
    std::string Message;
    std::string Shown;
  };
  const TCase cases[] = {
      {"", ""},
      {"'abc' is not a valid integer value", "'abc' is not a valid integer value."},
      {"'' is not a valid integer value", "'' is not a valid integer value."},
      {"Failed to set data for 'Horalink 1.0'", "Failed to set data for 'Horalink 1.0'"},
      {"Cannot open file \"C:\\Log.txt\". Отказано в доступе", "Cannot open file \"C:\\Log.txt\". Отказано в доступе."},
      {"Already ends.", "Already ends."},
      {"Ends in a slash/", "Ends in a slash/."},    // '/' sorts right after '.'
      {"Ends in a digit 7", "Ends in a digit 7."},
      {"Ends in a hyphen-", "Ends in a hyphen-"},  // '-' sorts right before '.'
      {"Ends in a paren)", "Ends in a paren)"},
      {"Ends in a blank ", "Ends in a blank "},
      {"Ends in a colon:", "Ends in a colon:."},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(ui::ErrorBoxText(c.Message), c.Shown) << "message: " << c.Message;
  }
}

TEST_P(ErrorHandlerRules, ExceptionEndsTheHandlerAndShowsOneBoxThenTheProgramGoesOn) {
  TRulesForm& form = ShownRulesForm();
  int clicks = 0;
  form.Button1.OnClick = [&](ui::TComponent&) {
    ++clicks;
    form.StatusBar1.SetSimpleText("before the error");
    throw Exception("'12a' is not a valid integer value");
    form.StatusBar1.SetSimpleText("after the error");
  };
  ASSERT_TRUE(Driver().Click(form.Button1));

  ASSERT_EQ(Driver().MessageBoxes().size(), 1u);
  const TShownMessageBox box = Driver().MessageBoxes()[0];
  EXPECT_EQ(box.Text, "'12a' is not a valid integer value.");
  EXPECT_EQ(box.Caption, "Horalink Rules v1.0");
  EXPECT_EQ(box.Flags, ui::kMbOk | ui::kMbIconError);
  EXPECT_EQ(box.Owner, form.Handle());
  EXPECT_EQ(Driver().ShownText(form.StatusBar1), "before the error");

  // The program goes on: the next event runs as usual.
  ASSERT_TRUE(Driver().Click(form.Button1));
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(Driver().MessageBoxes().size(), 2u);
  ASSERT_TRUE(Driver().Click(form.CheckBox1));
  EXPECT_TRUE(form.CheckBox1.Checked());
}

TEST_P(ErrorHandlerRules, ExceptionInANestedHandlerEndsTheOuterOneWithOneBox) {
  TRulesForm& form = ShownRulesForm();
  form.CheckBox1.OnClick = [&](ui::TComponent&) { throw Exception("Failed to set data for 'Horalink 1.0'"); };
  form.Button1.OnClick = [&](ui::TComponent&) {
    form.Events.push_back("Button1Click");
    form.CheckBox1.SetChecked(true);  // the nested handler raises
    form.Events.push_back("after SetChecked");
  };
  ASSERT_TRUE(Driver().Click(form.Button1));

  EXPECT_EQ(form.Events, std::vector<std::string>{"Button1Click"});
  EXPECT_TRUE(form.CheckBox1.Checked()) << "the state changed before the handler ran";
  ASSERT_EQ(Driver().MessageBoxes().size(), 1u);
  EXPECT_EQ(Driver().MessageBoxes()[0].Text, "Failed to set data for 'Horalink 1.0'");
}

TEST_P(ErrorHandlerRules, StandardExceptionsAreShownByTheirText) {
  TRulesForm& form = ShownRulesForm();
  form.Button1.OnClick = [&](ui::TComponent&) { throw std::out_of_range("List index out of bounds (0)"); };
  ASSERT_TRUE(Driver().Click(form.Button1));
  ASSERT_EQ(Driver().MessageBoxes().size(), 1u);
  EXPECT_EQ(Driver().MessageBoxes()[0].Text, "List index out of bounds (0)");
}

// A form whose creation handler fails half-way.
class TFailingCreateForm : public ui::TForm {
 public:
  explicit TFailingCreateForm(ui::TApplication& application) : TForm(application, "FailingCreateForm") {
    OnCreate = [this](ui::TComponent&) {
      Edit1.SetText("loaded");
      throw Exception("Unable to write to C:\\Horalink\\Settings.ini");
      Edit1.SetText("never");
    };
  }
  ui::TEdit Edit1{*this, "Edit1"};
};

TEST_P(ErrorHandlerRules, ExceptionInTheCreationHandlerDoesNotStopTheCreation) {
  auto& form = App().CreateForm<TFailingCreateForm>();
  EXPECT_EQ(App().MainForm(), &form);
  EXPECT_EQ(App().Forms().size(), 1u);
  EXPECT_EQ(form.Edit1.Text(), "loaded");
  ASSERT_EQ(Driver().MessageBoxes().size(), 1u);
  EXPECT_EQ(Driver().MessageBoxes()[0].Text, "Unable to write to C:\\Horalink\\Settings.ini.");

  form.Show();  // the window is then made and shown as usual
  EXPECT_TRUE(Driver().ShownVisible(form));
  EXPECT_EQ(Driver().ShownText(form.Edit1), "loaded");
}

TEST_P(ErrorHandlerRules, ExceptionInADestructionHandlerDoesNotStopTheDestruction) {
  std::vector<std::string> destroyed;
  auto& main = App().CreateForm<TRulesForm>("MainForm");
  auto& second = App().CreateForm<TRulesForm>("SecondForm");
  main.OnDestroy = [&](ui::TComponent&) { destroyed.push_back("MainForm"); };
  second.OnDestroy = [&](ui::TComponent&) {
    destroyed.push_back("SecondForm");
    throw Exception("Unable to write to C:\\Horalink\\Settings.ini");
  };
  main.Show();
  Driver().QueueStep([&] { EXPECT_TRUE(Driver().PressCloseBox(main)); });
  App().Run();

  EXPECT_EQ(destroyed, (std::vector<std::string>{"SecondForm", "MainForm"}));
  EXPECT_TRUE(App().Forms().empty());
  ASSERT_EQ(Driver().MessageBoxes().size(), 1u);
  EXPECT_EQ(Driver().MessageBoxes()[0].Caption, "Horalink Rules v1.0");
}

TEST_P(ErrorHandlerRules, TimerTicksWhileAnErrorBoxIsOpen) {
  TRulesForm& form = ShownRulesForm();
  ui::TTimer timer(form, "DailyTimer");
  timer.SetEnabled(false);
  timer.SetInterval(300);
  int ticks_during_box = 0;
  bool box_open = false;
  timer.OnTimer = [&](ui::TComponent&) { ticks_during_box += box_open ? 1 : 0; };
  form.Button1.OnClick = [&](ui::TComponent&) {
    box_open = true;
    timer.SetEnabled(true);
    throw Exception("no reply");
  };
  // The box's own loop delivers the tick while the user reads the message;
  // the timer runs from the box's opening until before it closes. (On real
  // windows a busy machine may let the box open longer than asked.)
  Driver().QueueStep([&] {
    Driver().Wait(450);
    timer.SetEnabled(false);
    EXPECT_TRUE(Driver().AnswerMessageBox(ui::kIdOk));
  });
  ASSERT_TRUE(Driver().Click(form.Button1));
  box_open = false;
  EXPECT_GE(ticks_during_box, 1);
}

TEST_P(ErrorHandlerRules, WithOneErrorBoxAtATimeErrorsWhileABoxIsOpenOpenNoOther) {
  TRulesForm& form = ShownRulesForm();
  App().SetOneErrorBoxAtATime(true);
  ui::TTimer timer(form, "FlashTimer");
  timer.SetInterval(200);
  int failed_ticks = 0;
  timer.OnTimer = [&](ui::TComponent&) {
    ++failed_ticks;
    throw Exception("Cannot create file \"C:\\Log.txt\". Access is denied");
  };
  form.Button1.OnClick = [&](ui::TComponent&) { throw Exception("no reply"); };
  // While the user reads the first box, the timer fails again and again.
  // It stops before the box closes: a tick after that has a box of its own.
  Driver().QueueStep([&] {
    Driver().Wait(700);
    timer.SetEnabled(false);
    EXPECT_TRUE(Driver().AnswerMessageBox(ui::kIdOk));
  });
  ASSERT_TRUE(Driver().Click(form.Button1));
  EXPECT_GE(failed_ticks, 2);
  ASSERT_EQ(Driver().MessageBoxes().size(), 1u);
  EXPECT_EQ(Driver().MessageBoxes()[0].Text, "no reply.");

  // Once that box is closed, the next error has a box again.
  ASSERT_TRUE(Driver().Click(form.Button1));
  EXPECT_EQ(Driver().MessageBoxes().size(), 2u);
}

}  // namespace
}  // namespace horalink::testing
