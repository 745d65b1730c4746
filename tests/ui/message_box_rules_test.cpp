// A message box is modal to the program: owned by the form the user is in,
// and while it is open no form of the program takes input, neither its
// owner nor the others; once it closes they take input again, except those
// a modal form still holds. With no form shown, the hidden application
// window owns it.
#include <string>
#include <vector>

#include "ui/timer.h"
#include "ui_rules.h"

namespace horalink::testing {
namespace {

// Opens message boxes from button and timer handlers and checks which window owns each box and
// which forms are held while it is open. A box blocks the handler that opened it, so what happens
// meanwhile is queued as a step, which the box's own loop runs and which in most tests answers the
// box. InputThatGotThrough() is the common probe: run inside such a step, it has to come back
// empty. After the box has closed, the tests check that input returns to the forms that nothing
// else holds.
constexpr char kFailureText[] =
    "Время не синхронизировано. Возможно, сейчас сервер времени недоступен. Повторите попытку позже.";

void ShowFailureBox(ui::TApplication& application) {
  application.MessageBox(kFailureText, "Horalink", ui::kMbOk | ui::kMbIconError);
}

// Tries every way the user has of reaching the form; the ways that worked.
std::vector<std::string> InputThatGotThrough(TUiDriver& driver, TRulesForm& form) {
  // Every way is tried even after one has worked, so a failure names all the ways that are open
  // and not just the first.
  std::vector<std::string> through;
  if (driver.Click(form.Button2)) through.push_back("click on the default button");
  if (driver.Click(form.CheckBox1)) through.push_back("click on a check box");
  if (driver.Focus(form.Edit2)) through.push_back("focus into an edit");
  if (driver.TypeChar(form.Edit2, U'7')) through.push_back("typing");
  if (driver.PressEnter(form)) through.push_back("Enter");
  if (driver.PressEscape(form)) through.push_back("Esc");
  if (driver.PressAccessKey(form, U'ф')) through.push_back("Alt+letter");
  if (driver.PressTab(form, false)) through.push_back("Tab");
  // Closing comes last: if it worked, the form would be gone from the screen and the ways tried
  // after it would fail for that reason alone.
  if (driver.PressCloseBox(form)) through.push_back("close box");
  if (driver.ChooseSystemCommand(form, ui::kScClose)) through.push_back("system menu Close");
  return through;
}

// Both cases end in a box over the same form, one opened by the program and one by an exception
// that leaves the click handler. The form has to be held and released alike.
TEST_P(MessageBoxRules, WhileABoxIsOpenTheFormTakesNoInputAndAfterItDoes) {
  struct TCase {
    const char* Name;
    void (*Open)(ui::TApplication&);
  };
  const TCase cases[] = {
      {"message box", [](ui::TApplication& application) { ShowFailureBox(application); }},
      {"error box", [](ui::TApplication&) { throw Exception("'' is not a valid integer value"); }},
  };
  TRulesForm& form = ShownRulesForm();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The form is shared by the cases, and the first leaves a CheckBox1Click behind.
    form.Events.clear();
    form.Button1.OnClick = [&](ui::TComponent&) { c.Open(App()); };
    std::vector<std::string> through;
    // Starts as true, so the check after the click also fails if the step did not run.
    bool shown_enabled = true;
    Driver().QueueStep([&] {
      shown_enabled = Driver().ShownEnabled(form);
      through = InputThatGotThrough(Driver(), form);
      EXPECT_TRUE(Driver().AnswerMessageBox(ui::kIdOk));
    });
    // The list of boxes grows over the whole test, so each case compares with the count before its
    // own click.
    const size_t boxes_before = Driver().MessageBoxes().size();
    ASSERT_TRUE(Driver().Click(form.Button1));

    ASSERT_EQ(Driver().MessageBoxes().size(), boxes_before + 1);
    EXPECT_EQ(Driver().MessageBoxes().back().Owner, form.Handle());
    EXPECT_FALSE(shown_enabled);
    EXPECT_EQ(through, std::vector<std::string>{});
    EXPECT_TRUE(form.Events.empty()) << "no handler ran while the box was open";
    EXPECT_FALSE(App().Terminated());
    EXPECT_TRUE(Driver().ShownVisible(form));

    // Closed, the box gives the form its input back.
    EXPECT_TRUE(Driver().ShownEnabled(form));
    ASSERT_TRUE(Driver().Click(form.CheckBox1));
    EXPECT_EQ(form.Events, std::vector<std::string>{"CheckBox1Click"});
  }
  // This waits until both cases are done, because the form is the main form and closing it ends
  // the program.
  ASSERT_TRUE(Driver().PressCloseBox(form));
  EXPECT_TRUE(App().Terminated()) << "the main form closes, which ends the program";
}

// Each form takes a turn as the one in use. The box belongs to the form whose button was clicked,
// and the probe is aimed at the other, which must be held although it does not own the box.
TEST_P(MessageBoxRules, TheFormInUseOwnsTheBoxAndEveryOtherFormIsHeldToo) {
  TRulesForm& main = ShownRulesForm();
  auto& viewer = App().CreateForm<TRulesForm>("ViewerForm");
  viewer.Show();
  struct TCase {
    const char* Name;
    TRulesForm& In;
    TRulesForm& Other;
  };
  const TCase cases[] = {{"from the main form", main, viewer}, {"from the other form", viewer, main}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    c.In.Button1.OnClick = [&](ui::TComponent&) { ShowFailureBox(App()); };
    std::vector<std::string> through;
    bool other_enabled = true;
    Driver().QueueStep([&] {
      other_enabled = Driver().ShownEnabled(c.Other);
      through = InputThatGotThrough(Driver(), c.Other);
      EXPECT_TRUE(Driver().AnswerMessageBox(ui::kIdOk));
    });
    ASSERT_TRUE(Driver().Click(c.In.Button1));
    // back() on an empty list is undefined, so the test stops here if no box was opened.
    ASSERT_FALSE(Driver().MessageBoxes().empty());
    EXPECT_EQ(Driver().MessageBoxes().back().Owner, c.In.Handle());
    EXPECT_FALSE(other_enabled);
    EXPECT_EQ(through, std::vector<std::string>{});
    EXPECT_TRUE(Driver().ShownEnabled(c.In));
    EXPECT_TRUE(Driver().ShownEnabled(c.Other));
  }
  // Button1's handler was replaced and logs nothing, so an entry here could only come from input
  // that got through.
  EXPECT_TRUE(main.Events.empty());
  EXPECT_TRUE(viewer.Events.empty());
  ASSERT_TRUE(Driver().Click(viewer.CheckBox1));
  ASSERT_TRUE(Driver().Click(main.CheckBox1));
  EXPECT_EQ(viewer.Events, std::vector<std::string>{"CheckBox1Click"});
  EXPECT_EQ(main.Events, std::vector<std::string>{"CheckBox1Click"});
}

// Two loops are nested: the click on the main form runs the modal form's loop, and the click in
// there runs the box's loop. Closing the box must release the modal form alone; the main form has
// to wait until the modal form closes too.
TEST_P(MessageBoxRules, ABoxOverAModalFormLeavesTheFormsBelowItHeldWhenItCloses) {
  TRulesForm& main = ShownRulesForm();
  auto& modal = App().CreateForm<TRulesForm>("ModalForm");
  modal.Button1.OnClick = [&](ui::TComponent&) { ShowFailureBox(App()); };
  main.Button1.OnClick = [&](ui::TComponent&) { modal.ShowModal(); };
  std::vector<std::string> through_modal;
  bool modal_enabled_in_box = true;
  // The modal form's loop runs the first step, whose click opens the box;
  // the box's loop runs the second.
  Driver().QueueStep([&] {
    // Returns after the box is closed, so the second step runs in the middle of this line and the
    // checks below see the state after the box.
    ASSERT_TRUE(Driver().Click(modal.Button1));
    EXPECT_TRUE(Driver().ShownEnabled(modal));
    EXPECT_FALSE(Driver().ShownEnabled(main)) << "the modal form still holds it";
    EXPECT_FALSE(Driver().Click(main.CheckBox1));
    EXPECT_TRUE(Driver().Click(modal.CheckBox1));
    // Ends the modal loop, which lets the click on the main form return.
    EXPECT_TRUE(Driver().PressCloseBox(modal));
  });
  Driver().QueueStep([&] {
    modal_enabled_in_box = Driver().ShownEnabled(modal);
    EXPECT_FALSE(Driver().ShownEnabled(main));
    through_modal = InputThatGotThrough(Driver(), modal);
    EXPECT_TRUE(Driver().AnswerMessageBox(ui::kIdOk));
  });
  ASSERT_TRUE(Driver().Click(main.Button1));

  ASSERT_EQ(Driver().MessageBoxes().size(), 1u);
  EXPECT_EQ(Driver().MessageBoxes()[0].Owner, modal.Handle());
  EXPECT_FALSE(modal_enabled_in_box);
  EXPECT_EQ(through_modal, std::vector<std::string>{});
  // The one entry is the click made after the box had closed; nothing from the probe was logged.
  EXPECT_EQ(modal.Events, std::vector<std::string>{"CheckBox1Click"});
  EXPECT_TRUE(main.Events.empty());
  EXPECT_FALSE(Driver().ShownVisible(modal));
  EXPECT_TRUE(Driver().ShownEnabled(main));
}

TEST_P(MessageBoxRules, AFormTheProgramDisablesWhileABoxIsOpenStaysDisabledAfterIt) {
  TRulesForm& main = ShownRulesForm();
  auto& viewer = App().CreateForm<TRulesForm>("ViewerForm");
  viewer.Show();
  main.Button1.OnClick = [&](ui::TComponent&) { ShowFailureBox(App()); };
  Driver().QueueStep([&] {
    // The box already holds the viewer at this moment. When it releases the forms, it must respect
    // what the program asked for in the meantime and not simply enable them all.
    viewer.SetEnabled(false);
    EXPECT_TRUE(Driver().AnswerMessageBox(ui::kIdOk));
  });
  ASSERT_TRUE(Driver().Click(main.Button1));
  EXPECT_TRUE(Driver().ShownEnabled(main));
  EXPECT_FALSE(Driver().ShownEnabled(viewer));
  EXPECT_FALSE(Driver().Click(viewer.CheckBox1));
}

// A program that lives in the notification area: its main form is never
// shown, and its timers' boxes belong to the hidden application window
// until one of its forms is on the screen.
TEST_P(MessageBoxRules, WithNoFormShownTheApplicationWindowOwnsTheBox) {
  auto& tray = App().CreateForm<TRulesForm>("TrayForm");
  ui::TTimer timer(tray, "SyncTimer");
  timer.SetInterval(100);
  timer.OnTimer = [&](ui::TComponent&) {
    // Switched off before the box opens, so the timer gives one box per case. Left on, its 100 ms
    // period would bring more within the 400 ms wait.
    timer.SetEnabled(false);
    ShowFailureBox(App());
  };
  auto& viewer = App().CreateForm<TRulesForm>("ViewerForm");
  struct TCase {
    const char* Name;
    void (*Before)(TRulesForm& viewer);
    bool ViewerOwns;
  };
  const TCase cases[] = {
      {"nothing shown", [](TRulesForm&) {}, false},
      {"a viewer shown", [](TRulesForm& v) { v.Show(); }, true},
      {"the viewer hidden again", [](TRulesForm& v) { v.Hide(); }, false},
  };
  // The cases build on each other and their order matters: the viewer is not yet shown, then
  // shown, then hidden again.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Before(viewer);
    const size_t boxes_before = Driver().MessageBoxes().size();
    timer.SetEnabled(true);
    Driver().Wait(400);
    ASSERT_EQ(Driver().MessageBoxes().size(), boxes_before + 1);
    // A form that exists but is hidden does not own a box; ownership falls back to the application
    // window as soon as the viewer is hidden.
    EXPECT_EQ(Driver().MessageBoxes().back().Owner, c.ViewerOwns ? viewer.Handle() : App().Handle());
    EXPECT_FALSE(Driver().ShownVisible(tray));
  }
}

}  // namespace
}  // namespace horalink::testing
