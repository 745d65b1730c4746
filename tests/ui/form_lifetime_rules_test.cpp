// Forms: the loop and its end, closing (hide, free, nothing, the main form
// ending the program), modal showing with its nested loop, and logoff.
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui_rules.h"

namespace horalink::testing {
namespace {

// Drives forms as a user would, through Driver(), and checks how they close, when they are
// destroyed and how a modal form blocks the rest. Expectations compare the program's own state,
// such as Visible() and Forms(), with what the driver reports as shown. Work that has to happen
// inside a loop is queued with QueueStep() first, because Run(), ShowModal() or the click that
// leads to it does not return until that loop ends. Handlers record into locals of the test, since
// the forms themselves may be gone when the expectations run.
TEST_P(FormLifetimeRules, ClosingAFormDoesWhatItsCloseHandlerChose) {
  struct TCase {
    const char* Name;
    std::optional<ui::TCloseAction> Action;  // none: no handler
    bool StillExists;
    bool Visible;
  };
  const TCase cases[] = {
      {"no handler hides it", std::nullopt, true, false},
      {"Hide hides it", ui::TCloseAction::Hide, true, false},
      {"Free destroys it", ui::TCloseAction::Free, false, false},
      {"None keeps it open", ui::TCloseAction::None, true, true},
  };
  // The first form created becomes the main form. Without this one, the first form closed below
  // would be the main form and closing it would end the program.
  App().CreateForm<TRulesForm>("MainForm").Show();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRulesForm& form = ShownRulesForm();
    bool destroyed = false;
    form.OnDestroy = [&](ui::TComponent&) { destroyed = true; };
    // With no action the handler stays unset, so the first case tests the default and not a
    // handler that happens to choose Hide.
    if (c.Action) {
      form.OnClose = [&](ui::TComponent&, ui::TCloseAction& action) { action = *c.Action; };
    }
    ASSERT_TRUE(Driver().PressCloseBox(form));
    EXPECT_EQ(destroyed, !c.StillExists);
    // After Free the reference is dangling, so just its address is compared here; the form's
    // members are read further down only if it still exists.
    const auto forms = App().Forms();
    EXPECT_EQ(std::find(forms.begin(), forms.end(), &form) != forms.end(), c.StillExists);
    if (c.StillExists) {
      EXPECT_EQ(form.Visible(), c.Visible);
      EXPECT_EQ(Driver().ShownVisible(form), c.Visible);
      // The form outlives this case's flag and handlers: it is destroyed
      // with the application, after the test.
      form.OnDestroy = nullptr;
      form.OnClose = nullptr;
    }
    // Closing a form other than the main one leaves the program running, whichever action was
    // chosen.
    EXPECT_FALSE(App().Terminated());
  }
}

// The form is closed from its own button's handler. Close() hides it at once but puts off the
// destruction, so the handler can go on using the form; by the time Click() returns it is gone.
TEST_P(FormLifetimeRules, FreedFormIsDestroyedOnlyAfterTheHandlerReturns) {
  App().CreateForm<TRulesForm>("MainForm").Show();
  TRulesForm& viewer = ShownRulesForm();
  viewer.OnClose = [](ui::TComponent&, ui::TCloseAction& action) { action = ui::TCloseAction::Free; };
  bool destroyed = false;
  viewer.OnDestroy = [&](ui::TComponent&) { destroyed = true; };
  std::vector<std::string> seen;
  viewer.Button1.OnClick = [&](ui::TComponent&) {
    viewer.Close();
    seen.push_back(viewer.Visible() ? "visible" : "hidden");
    seen.push_back(destroyed ? "destroyed" : "alive");
  };
  ASSERT_TRUE(Driver().Click(viewer.Button1));
  EXPECT_EQ(seen, (std::vector<std::string>{"hidden", "alive"}));
  EXPECT_TRUE(destroyed);
  // Two forms were created and the viewer was freed, which leaves the main form.
  EXPECT_EQ(App().Forms().size(), 1u);
}

// Forms are destroyed in the reverse of their creation order, and not before the handler that
// closed the main form has returned.
TEST_P(FormLifetimeRules, ClosingTheMainFormEndsTheLoopThenEveryFormIsDestroyed) {
  std::vector<std::string> destroyed;
  auto& main = App().CreateForm<TRulesForm>("MainForm");
  auto& other = App().CreateForm<TRulesForm>("OtherForm");
  main.OnDestroy = [&](ui::TComponent&) { destroyed.push_back("MainForm"); };
  other.OnDestroy = [&](ui::TComponent&) { destroyed.push_back("OtherForm"); };
  main.Button2.OnClick = [&](ui::TComponent&) {
    main.Close();
    destroyed.push_back("after Close");  // the handler finishes first
  };
  Driver().QueueStep([&] {
    EXPECT_TRUE(Driver().ShownVisible(main)) << "the loop shows the main form";
    // Run() shows the main form by itself; other forms stay hidden until the program shows them.
    EXPECT_FALSE(Driver().ShownVisible(other));
    EXPECT_TRUE(Driver().Click(main.Button2));
  });
  // This step waits behind the one that closes the main form. It would run only if the loop took
  // another turn.
  Driver().QueueStep([] { ADD_FAILURE() << "the loop went on after the main form closed"; });
  App().Run();
  // Run() has destroyed both forms by now, so main and other may not be touched from here on.
  EXPECT_EQ(destroyed, (std::vector<std::string>{"after Close", "OtherForm", "MainForm"}));
  EXPECT_TRUE(App().Forms().empty());
}

TEST_P(FormLifetimeRules, MainFormStaysHiddenWhenItsCreationSaysSo) {
  struct TTrayForm : ui::TForm {
    explicit TTrayForm(ui::TApplication& application) : TForm(application, "TrayForm") {
      // The constructor just installs the handler. It has to run before Run() decides whether to
      // show the main form.
      OnCreate = [this](ui::TComponent&) { Application().SetShowMainForm(false); };
    }
  };
  auto& tray = App().CreateForm<TTrayForm>();
  // Starts as false so that the test also fails if the queued step is not run.
  bool hidden_in_loop = false;
  Driver().QueueStep([&] {
    // Hidden is not enough: no window may have been created for the form either.
    hidden_in_loop = !tray.Visible() && !tray.HandleAllocated();
    // There is no window a user could close, so the step ends the loop itself.
    App().Terminate();
  });
  App().Run();
  EXPECT_TRUE(hidden_in_loop);
}

// A modal dialog with an OK button that is both default and cancel.
class TAboutForm : public ui::TForm {
 public:
  explicit TAboutForm(ui::TApplication& application) : TForm(application, "AboutForm") {
    SetCaption("О программе...");
    SetBorderStyle(ui::TFormBorderStyle::Dialog);
    SetBorderIcons(ui::TBorderIcons{true, false, false});
    Button1.SetCaption("OK");
    Button1.SetBounds(299, 167, 75, 25);
    Button1.SetDefault(true);
    Button1.SetCancel(true);
    // The handler closes the form without setting a modal result, so OK gives ShowModal() the same
    // result as Esc or the close box.
    Button1.OnClick = [this](ui::TComponent&) { Close(); };
  }
  ui::TButton Button1{*this, "Button1"};
};

// The click on the main form's button blocks in ShowModal() until the queued step closes the
// dialog, hence the order "in loop", then "modal 2". All four ways of closing end with the same
// result.
TEST_P(FormLifetimeRules, ModalFormRunsANestedLoopAndDisablesTheOtherWindows) {
  struct TCase {
    const char* Name;
    std::function<bool(TUiDriver&, TAboutForm&)> CloseIt;
  };
  const TCase cases[] = {
      {"OK clicked", [](TUiDriver& d, TAboutForm& f) { return d.Click(f.Button1); }},
      {"Enter", [](TUiDriver& d, TAboutForm& f) { return d.PressEnter(f); }},
      {"Esc", [](TUiDriver& d, TAboutForm& f) { return d.PressEscape(f); }},
      {"close box", [](TUiDriver& d, TAboutForm& f) { return d.PressCloseBox(f); }},
  };
  TRulesForm& main = ShownRulesForm();
  // One dialog serves all the cases, which also shows that a form closed after ShowModal() is
  // merely hidden and can be shown again.
  auto& about = App().CreateForm<TAboutForm>();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> steps;
    main.Button1.OnClick = [&](ui::TComponent&) {
      steps.push_back("modal " + std::to_string(about.ShowModal()));
    };
    Driver().QueueStep([&] {
      steps.push_back("in loop");
      EXPECT_TRUE(Driver().ShownVisible(about));
      EXPECT_FALSE(Driver().ShownEnabled(main));
      EXPECT_FALSE(Driver().Click(main.Button2)) << "the main form takes no input";
      EXPECT_TRUE(c.CloseIt(Driver(), about));
    });
    ASSERT_TRUE(Driver().Click(main.Button1));
    EXPECT_EQ(steps, (std::vector<std::string>{"in loop", "modal 2"}));
    EXPECT_FALSE(about.Visible());
    EXPECT_FALSE(Driver().ShownVisible(about));
    EXPECT_TRUE(Driver().ShownEnabled(main));
    // The refused click on Button2 must not have reached its handler, which would have logged an
    // event.
    EXPECT_TRUE(main.Events.empty());
  }
  EXPECT_EQ(App().Forms().size(), 2u) << "the same About window each time";
}

TEST_P(FormLifetimeRules, ModalResultSetByTheProgramEndsTheLoopWithIt) {
  ShownRulesForm();
  auto& about = App().CreateForm<TAboutForm>();
  // Replaces the handler that calls Close(): setting the result is enough to end the modal loop,
  // and ShowModal() returns that very value.
  about.Button1.OnClick = [&](ui::TComponent&) { about.SetModalResult(ui::kMrOk); };
  Driver().QueueStep([&] { EXPECT_TRUE(Driver().Click(about.Button1)); });
  EXPECT_EQ(about.ShowModal(), ui::kMrOk);
}

TEST_P(FormLifetimeRules, CloseHandlerCanKeepAModalFormOpen) {
  ShownRulesForm();
  auto& about = App().CreateForm<TAboutForm>();
  int refusals = 1;
  about.OnClose = [&](ui::TComponent&, ui::TCloseAction& action) {
    // The counter is 1 at the first Esc, so the close is refused and it drops to 0. At the second
    // Esc the test fails, the action keeps its default and the form closes.
    if (refusals-- > 0) {
      action = ui::TCloseAction::None;
    }
  };
  // Esc presses the form's cancel button, whose handler calls Close(), and that is what brings
  // OnClose into play.
  Driver().QueueStep([&] { EXPECT_TRUE(Driver().PressEscape(about)); });
  Driver().QueueStep([&] {
    EXPECT_TRUE(Driver().ShownVisible(about)) << "still open after the refused close";
    EXPECT_TRUE(Driver().PressEscape(about));
  });
  EXPECT_EQ(about.ShowModal(), ui::kMrCancel);
  EXPECT_FALSE(about.Visible());
}

TEST_P(FormLifetimeRules, ShowingAVisibleFormModallyIsAnError) {
  TRulesForm& main = ShownRulesForm();
  main.Button1.OnClick = [&](ui::TComponent&) { main.ShowModal(); };
  // The error raised in the handler does not escape from Click(); it reaches the user as a message
  // box.
  ASSERT_TRUE(Driver().Click(main.Button1));
  ASSERT_EQ(Driver().MessageBoxes().size(), 1u);
  EXPECT_EQ(Driver().MessageBoxes()[0].Text, "Cannot make a visible window modal.");
  // The failed call must not leave the form disabled, as a modal loop would have done to it.
  EXPECT_TRUE(Driver().ShownEnabled(main));
}

TEST_P(FormLifetimeRules, LogoffEndsTheProgramWithTheDestructionHandlers) {
  std::vector<std::string> destroyed;
  auto& main = App().CreateForm<TRulesForm>("MainForm");
  main.OnDestroy = [&](ui::TComponent&) { destroyed.push_back("MainForm"); };
  Driver().QueueStep([&] {
    Driver().EndSession(App());
    // The handler has run before EndSession() returns, so main may not be used after that call.
    EXPECT_EQ(destroyed, std::vector<std::string>{"MainForm"}) << "destroyed during the logoff event";
  });
  App().Run();
  // Checked again after the loop: a second destruction would add a second entry.
  EXPECT_EQ(destroyed, std::vector<std::string>{"MainForm"});
  EXPECT_TRUE(App().Terminated());
}

TEST_P(FormLifetimeRules, WakingFromSleepReachesEveryFormShownOrHidden) {
  std::vector<std::string> woken;
  auto& main = App().CreateForm<TRulesForm>("MainForm");
  auto& hidden = App().CreateForm<TRulesForm>("Hidden");
  main.OnPowerResume = [&](ui::TComponent&) { woken.push_back("MainForm"); };
  hidden.OnPowerResume = [&](ui::TComponent&) { woken.push_back("Hidden"); };
  // Asking for the handle creates the window of a form that was never shown, so that it can be
  // told of the wake-up.
  hidden.Handle();
  Driver().QueueStep([&] {
    Driver().PowerResume(App());
    main.Close();
  });
  App().Run();
  // The order in which the forms are told is not part of the rule, so the names are sorted before
  // comparing.
  std::sort(woken.begin(), woken.end());
  EXPECT_EQ(woken, (std::vector<std::string>{"Hidden", "MainForm"}));
}

}  // namespace
}  // namespace horalink::testing
