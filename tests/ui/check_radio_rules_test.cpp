// Check boxes and radio buttons run their click handler exactly when their
// state changes, by the program or by the user; radio buttons group by parent.
#include <string>
#include <vector>

#include "ui_rules.h"

namespace horalink::testing {
namespace {

// Table rows and single scenarios drive the form's check boxes and radio buttons either with
// SetChecked or with a click sent through the driver. A test first brings the form to a starting
// state, performs one action, and then compares the control's own state, the state the driver
// reads from the window, or the handlers that ran. Handlers leave their trace in the form's Events
// list or in a local vector, so whatever the setup itself triggers has to be kept out of that
// trace before the action.
enum class TCheckAction { ProgramSetsTrue, ProgramSetsFalse, UserClicks };

struct TCheckCase {
  const char* Name;
  bool Initial;
  TCheckAction Action;
  bool Expected;
  // 0 when the action leaves the state as it was, 1 when it changes it; no row expects more, so a
  // handler that runs twice for one change fails the test.
  int HandlerRuns;
};

TEST_P(CheckBoxRules, HandlerRunsExactlyWhenTheStateChanges) {
  const TCheckCase cases[] = {
      {"program checks an unchecked box", false, TCheckAction::ProgramSetsTrue, true, 1},
      {"program checks a checked box", true, TCheckAction::ProgramSetsTrue, true, 0},
      {"program unchecks a checked box", true, TCheckAction::ProgramSetsFalse, false, 1},
      {"program unchecks an unchecked box", false, TCheckAction::ProgramSetsFalse, false, 0},
      {"user clicks an unchecked box", false, TCheckAction::UserClicks, true, 1},
      {"user clicks a checked box", true, TCheckAction::UserClicks, false, 1},
  };
  for (const TCheckCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRulesForm& form = ShownRulesForm();
    form.CheckBox1.SetChecked(c.Initial);
    form.Events.clear();
    std::vector<bool> seen_in_handler;
    // Installed only after the initial state is set, so that change is not counted. In the row
    // "program checks a checked box" the first SetChecked(true) comes before this handler and the
    // second changes nothing, which leaves the vector empty.
    form.CheckBox1.OnClick = [&](ui::TComponent&) { seen_in_handler.push_back(form.CheckBox1.Checked()); };

    switch (c.Action) {
      case TCheckAction::ProgramSetsTrue:
        form.CheckBox1.SetChecked(true);
        break;
      case TCheckAction::ProgramSetsFalse:
        form.CheckBox1.SetChecked(false);
        break;
      case TCheckAction::UserClicks:
        ASSERT_TRUE(Driver().Click(form.CheckBox1));
        break;
    }

    EXPECT_EQ(form.CheckBox1.Checked(), c.Expected);
    EXPECT_EQ(Driver().ShownChecked(form.CheckBox1), c.Expected);
    // A fatal check, because the read of element 0 below needs the vector to hold that entry.
    ASSERT_EQ(static_cast<int>(seen_in_handler.size()), c.HandlerRuns);
    if (c.HandlerRuns == 1) {
      EXPECT_EQ(seen_in_handler[0], c.Expected) << "the handler sees the new state";
    }
  }
}

TEST_P(CheckBoxRules, DisabledBoxTakesNoClickButTheProgramStillSetsIt) {
  TRulesForm& form = ShownRulesForm();
  form.CheckBox1.SetEnabled(false);
  // The driver reports a refused click by returning false, and the refused click must change
  // neither the state nor Events.
  EXPECT_FALSE(Driver().Click(form.CheckBox1));
  EXPECT_FALSE(form.CheckBox1.Checked());
  EXPECT_TRUE(form.Events.empty());

  form.CheckBox1.SetChecked(true);
  // One entry is enough to show both facts: the refused click added nothing, and the program's
  // change ran the handler although the box is disabled.
  EXPECT_EQ(form.Events, std::vector<std::string>{"CheckBox1Click"});
  EXPECT_FALSE(Driver().ShownEnabled(form.CheckBox1));
  EXPECT_TRUE(Driver().ShownChecked(form.CheckBox1));
}

TEST_P(CheckBoxRules, StateSetBeforeTheWindowExistsIsShownAndRanTheHandler) {
  // Created directly instead of through ShownRulesForm, so the state can be set before Show.
  auto& form = App().CreateForm<TRulesForm>();
  form.CheckBox1.SetChecked(true);  // during loading, before any window
  form.Show();
  // A single entry also shows that Show, which carries the state to the window, does not run the
  // handler a second time.
  EXPECT_EQ(form.Events, std::vector<std::string>{"CheckBox1Click"});
  EXPECT_TRUE(Driver().ShownChecked(form.CheckBox1));
}

enum class TRadioAction { ProgramSelects, ProgramClears, UserClicks };

struct TRadioCase {
  const char* Name;
  int InitiallySelected;  // 0: none of GroupBox1
  TRadioAction Action;
  int Target;
  // Names of the handlers the action runs, in order; empty when nothing gets newly selected, which
  // includes clearing the selected button.
  std::vector<std::string> Events;
  std::vector<bool> Expected;  // RadioButton1..3
};

// Losing the selection is silent. Going from button 1 to button 3 records RadioButton3Click alone,
// although button 1 changed too, and clearing button 2 leaves the whole group unselected with no
// event.
TEST_P(RadioButtonRules, SelectionClearsTheGroupAndRunsOnlyTheSelectedHandler) {
  const TRadioCase cases[] = {
      {"program selects with none selected", 0, TRadioAction::ProgramSelects, 1, {"RadioButton1Click"},
       {true, false, false}},
      {"program selects another", 1, TRadioAction::ProgramSelects, 3, {"RadioButton3Click"}, {false, false, true}},
      {"user selects another", 1, TRadioAction::UserClicks, 2, {"RadioButton2Click"}, {false, true, false}},
      {"user clicks the selected one", 2, TRadioAction::UserClicks, 2, {}, {false, true, false}},
      {"program selects the selected one", 2, TRadioAction::ProgramSelects, 2, {}, {false, true, false}},
      {"program clears the selected one", 2, TRadioAction::ProgramClears, 2, {}, {false, false, false}},
      {"program clears one not selected", 2, TRadioAction::ProgramClears, 3, {}, {false, true, false}},
  };
  for (const TRadioCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRulesForm& form = ShownRulesForm();
    // With 0 nothing is selected here, so that row relies on the form starting with none of the
    // three buttons selected.
    if (c.InitiallySelected != 0) {
      form.Radio(c.InitiallySelected).SetChecked(true);
    }
    form.RadioButton4.SetChecked(true);  // another parent: never touched by GroupBox1
    // Drops what the setup recorded, such as RadioButton1Click when button 1 is selected first;
    // otherwise it would be taken for a result of the action.
    form.Events.clear();

    ui::TRadioButton& target = form.Radio(c.Target);
    switch (c.Action) {
      case TRadioAction::ProgramSelects:
        target.SetChecked(true);
        break;
      case TRadioAction::ProgramClears:
        target.SetChecked(false);
        break;
      case TRadioAction::UserClicks:
        ASSERT_TRUE(Driver().Click(target));
        break;
    }

    EXPECT_EQ(form.Events, c.Events);
    for (int number = 1; number <= 3; ++number) {
      // Buttons are numbered from 1 and the expected states are indexed from 0, hence the
      // subtraction.
      EXPECT_EQ(form.Radio(number).Checked(), c.Expected[number - 1]) << "RadioButton" << number;
      EXPECT_EQ(Driver().ShownChecked(form.Radio(number)), c.Expected[number - 1]) << "RadioButton" << number;
    }
    EXPECT_TRUE(form.RadioButton4.Checked());
    EXPECT_TRUE(Driver().ShownChecked(form.RadioButton4));
  }
}

TEST_P(RadioButtonRules, HandlerSeesTheGroupAlreadyCleared) {
  TRulesForm& form = ShownRulesForm();
  form.RadioButton1.SetChecked(true);
  std::vector<bool> seen;
  form.RadioButton2.OnClick = [&](ui::TComponent&) {
    // Reads all three buttons while the handler is still running. If button 1 were cleared only
    // after the handler, the first value would be true.
    seen = {form.RadioButton1.Checked(), form.RadioButton2.Checked(), form.RadioButton3.Checked()};
  };
  ASSERT_TRUE(Driver().Click(form.RadioButton2));
  EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
}

TEST_P(RadioButtonRules, HandlerThatSelectsAnotherRunsItNestedAndTheLastSelectionStands) {
  TRulesForm& form = ShownRulesForm();
  // Replaces the form's own handler, so it records its name itself. The "end" entry after
  // RadioButton3Click shows that SetChecked returns only once the nested handler has finished.
  form.RadioButton2.OnClick = [&](ui::TComponent&) {
    form.Events.push_back("RadioButton2Click");
    form.RadioButton3.SetChecked(true);
    form.Events.push_back("RadioButton2Click end");
  };
  ASSERT_TRUE(Driver().Click(form.RadioButton2));
  EXPECT_EQ(form.Events, (std::vector<std::string>{"RadioButton2Click", "RadioButton3Click", "RadioButton2Click end"}));
  // The click on button 2 must not restore its selection after its handler returns; the nested
  // choice of button 3 stands.
  EXPECT_FALSE(form.RadioButton2.Checked());
  EXPECT_TRUE(form.RadioButton3.Checked());
}

}  // namespace
}  // namespace horalink::testing
