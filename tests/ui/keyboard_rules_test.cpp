// The keyboard: the key-press hook and MaxLength of edit fields, Enter and
// Esc as dialog keys, Tab and Shift+Tab, and Alt with an access key.
#include <functional>
#include <string>
#include <vector>

#include "ui_rules.h"

namespace horalink::testing {
namespace {

// The digit filter the number fields use: digits and backspace pass.
void DigitFilter(ui::TComponent&, char32_t& key) {
  // A key set to 0 is dropped by the field. For "1a2-3" the letter and the minus sign become 0 and
  // "123" is left; code 8, backspace, has to pass or the user could not correct a number.
  if (!((key >= U'0' && key <= U'9') || key == 8)) {
    key = 0;
  }
}

// Typed has one element for each key press, so a control code or a Cyrillic letter counts as one.
// A MaxLength of 0 means no limit.
struct TTypingCase {
  const char* Name;
  std::string Initial;
  int MaxLength;
  bool Filtered;
  std::u32string Typed;
  std::string Expected;
};

// The hook sees a key before the limit does, and a backspace makes room again. With a limit of 5,
// "1234" takes the 5, loses two characters to become "123", then takes the 9 and ends as "1239".
TEST_P(KeyboardRules, TypedCharactersPassTheHookThenTheLimit) {
  const TTypingCase cases[] = {
      {"digit filter drops letters and signs", "", 5, true, U"1a2-3", "123"},
      {"digit filter drops Enter, blanks and copy, cut, paste, undo", "1", 5, true,
       std::u32string{U'\r', U' ', 3, 24, 22, 26, U'2'}, "12"},
      {"backspace passes the filter", "1234", 5, true, std::u32string{U'5', 8, 8, U'9'}, "1239"},
      {"MaxLength stops typing at the limit", "", 4, true, U"123456", "1234"},
      {"backspace works at the limit", "", 2, true, std::u32string{U'1', U'2', 8, U'3'}, "13"},
      {"program text longer than MaxLength stays, and typing adds nothing", "123456", 4, true, U"7", "123456"},
      {"without a filter every printable character goes in", "", 0, false, U"time.Сервер 1", "time.Сервер 1"},
      {"Cyrillic counts as one character each against the limit", "", 3, false, U"ДЕНЬ", "ДЕН"},
  };
  for (const TTypingCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new form for each case keeps the filter of one case away from the cases that run without
    // it.
    TRulesForm& form = ShownRulesForm();
    // The text is set before the limit, so the case with "123456" and a limit of 4 shows that a
    // later limit does not cut text already there.
    form.Edit2.SetText(c.Initial);
    form.Edit2.SetMaxLength(c.MaxLength);
    if (c.Filtered) {
      form.Edit2.OnKeyPress = DigitFilter;
    }
    for (char32_t key : c.Typed) {
      // True means that the field received the key, not that its text changed: keys dropped by the
      // filter or the limit count as well.
      ASSERT_TRUE(Driver().TypeChar(form.Edit2, key));
    }
    EXPECT_EQ(form.Edit2.Text(), c.Expected);
    // The field's own text and the text on the screen are checked separately, as either could lag
    // behind the other.
    EXPECT_EQ(Driver().ShownText(form.Edit2), c.Expected);
  }
}

// The key is passed by reference, so the hook can swap it as well as drop it. The comma of "1,5"
// goes into the field as a full stop.
TEST_P(KeyboardRules, HookCanReplaceTheCharacter) {
  TRulesForm& form = ShownRulesForm();
  form.Edit1.OnKeyPress = [](ui::TComponent&, char32_t& key) {
    if (key == U',') {
      key = U'.';
    }
  };
  for (char32_t key : std::u32string(U"1,5")) {
    ASSERT_TRUE(Driver().TypeChar(form.Edit1, key));
  }
  EXPECT_EQ(form.Edit1.Text(), "1.5");
}

TEST_P(KeyboardRules, DisabledFieldTakesNoTypingAndTheProgramStillSetsIt) {
  TRulesForm& form = ShownRulesForm();
  form.Edit2.SetText("123");
  form.Edit2.SetEnabled(false);
  // Here the result is false, because a disabled field does not receive the key at all.
  EXPECT_FALSE(Driver().TypeChar(form.Edit2, U'4'));
  EXPECT_EQ(form.Edit2.Text(), "123");
  form.Edit2.SetText("5000");
  EXPECT_EQ(Driver().ShownText(form.Edit2), "5000");
  EXPECT_FALSE(Driver().ShownEnabled(form.Edit2));
}

// Enter goes to the button that has the focus, even when another one is the default. With the
// focus in an edit field it goes to Button2, the default button, provided that it is enabled.
TEST_P(KeyboardRules, EnterPressesTheFocusedButtonElseTheDefaultOne) {
  struct TCase {
    const char* Name;
    int Focus;  // 0: Edit2, 1: Button1, 3: Button3
    bool DefaultEnabled;
    std::vector<std::string> Events;
  };
  const TCase cases[] = {
      {"focus in an edit field presses the default button", 0, true, {"Button2Click"}},
      {"focus on another button presses that button", 1, true, {"Button1Click"}},
      {"focus on the cancel button presses it", 3, true, {"Button3Click"}},
      {"a disabled default button is not pressed", 0, false, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRulesForm& form = ShownRulesForm();
    form.Button2.SetEnabled(c.DefaultEnabled);
    // The empty slot keeps each index equal to its button's number. No case uses 2, so the null
    // pointer is not dereferenced.
    ui::TControl* focus[] = {&form.Edit2, &form.Button1, nullptr, &form.Button3};
    ASSERT_TRUE(Driver().Focus(*focus[c.Focus]));
    // The key press succeeds even if no button reacts, as in the case with the disabled default
    // button; the event list tells the two apart.
    ASSERT_TRUE(Driver().PressEnter(form));
    EXPECT_EQ(form.Events, c.Events);
  }
}

// Esc presses the cancel button although the focus is in an edit field. Once no button is marked
// as cancel, it presses nothing, not even the default button.
TEST_P(KeyboardRules, EscPressesTheCancelButtonOnly) {
  TRulesForm& form = ShownRulesForm();
  ASSERT_TRUE(Driver().Focus(form.Edit1));
  ASSERT_TRUE(Driver().PressEscape(form));
  EXPECT_EQ(form.Events, std::vector<std::string>{"Button3Click"});

  // A second form starts with an empty event list, so the click logged above cannot blur the
  // result.
  TRulesForm& without_cancel = ShownRulesForm();
  without_cancel.Button3.SetCancel(false);
  ASSERT_TRUE(Driver().PressEscape(without_cancel));
  EXPECT_TRUE(without_cancel.Events.empty());
}

TEST_P(KeyboardRules, AltWithAnAccessKeyActsOnItsControl) {
  struct TCase {
    const char* Name;
    char32_t Key;
    std::vector<std::string> Events;
  };
  // These are Cyrillic letters, although some look just like Latin ones; a Latin letter typed here
  // by mistake would be a different key.
  const TCase cases[] = {
      {"Cyrillic capital presses a button", U'С', {"Button1Click"}},
      {"lower case finds the same button", U'с', {"Button1Click"}},
      {"a letter inside the caption", U'а', {"Button2Click"}},
      {"a check box is toggled", U'Ф', {"CheckBox1Click"}},
      {"a radio button is selected", U'п', {"RadioButton1Click"}},
      {"a letter that marks nothing", U'Ж', {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRulesForm& form = ShownRulesForm();
    // The key press itself succeeds even when no control is marked with that letter, so the
    // table's last case expects true and no events.
    ASSERT_TRUE(Driver().PressAccessKey(form, c.Key));
    EXPECT_EQ(form.Events, c.Events);
  }
}

TEST_P(KeyboardRules, AccessKeyOfADisabledControlDoesNothing) {
  TRulesForm& form = ShownRulesForm();
  form.Button1.SetEnabled(false);
  // The same letter presses Button1 in the test above, so it is the disabling that makes the
  // difference here.
  ASSERT_TRUE(Driver().PressAccessKey(form, U'с'));
  EXPECT_TRUE(form.Events.empty());
}

// Turns a missing focus into text, so that a failed comparison reads well and no null pointer is
// followed.
std::string NameOf(const ui::TControl* control) { return control != nullptr ? control->Name() : "(none)"; }

// One press of Tab (forwards) or Shift+Tab (backwards) and the control it
// must reach.
struct TTabStep {
  bool Backwards;
  const char* Reaches;
};

// Arrange changes the form after it is shown and before Start gets the focus. The steps follow one
// another, each from where the last one ended.
struct TTabCase {
  const char* Name;
  std::function<void(TRulesForm&)> Arrange;
  const char* Start;
  std::vector<TTabStep> Steps;
};

// The rules form's tab stops when nothing is arranged: GroupBox1 (its radio
// buttons are not selected, so only Edit1), then CheckBox1, Edit2, Button1,
// Button2, Button3 (radio buttons without a selection and the status bar
// take no stop).
TEST_P(KeyboardRules, TabAndShiftTabFollowTheTabOrderAndWrapAround) {
  constexpr bool kTab = false;
  constexpr bool kShiftTab = true;
  const TTabCase cases[] = {
      {"Tab runs out of the group box through the form and wraps to the first",
       [](TRulesForm&) {},
       "Edit1",
       {{kTab, "CheckBox1"},
        {kTab, "Edit2"},
        {kTab, "Button1"},
        {kTab, "Button2"},
        {kTab, "Button3"},
        {kTab, "Edit1"}}},
      {"Shift+Tab runs backwards and wraps to the last",
       [](TRulesForm&) {},
       "CheckBox1",
       {{kShiftTab, "Edit1"}, {kShiftTab, "Button3"}, {kShiftTab, "Button2"}}},
      {"the selected radio button is its group's one stop",
       [](TRulesForm& form) { form.RadioButton2.SetChecked(true); },
       "Button3",
       {{kTab, "RadioButton2"}, {kTab, "Edit1"}, {kShiftTab, "RadioButton2"}, {kShiftTab, "Button3"}}},
      {"disabled and hidden controls are passed over",
       [](TRulesForm& form) {
         // Edit2 and Button1 lie between CheckBox1 and Button2 in the normal order. With one
         // disabled and the other hidden, a single Tab covers the distance, and Shift+Tab takes
         // the same way back.
         form.Edit2.SetEnabled(false);
         form.Button1.SetVisible(false);
       },
       "CheckBox1",
       {{kTab, "Button2"}, {kShiftTab, "CheckBox1"}}},
      {"a disabled group box takes its controls out of the order",
       [](TRulesForm& form) { form.GroupBox1.SetEnabled(false); },
       "Button3",
       {{kTab, "CheckBox1"}, {kShiftTab, "Button3"}}},
      {"a hidden group box takes its controls out of the order",
       [](TRulesForm& form) { form.GroupBox1.SetVisible(false); },
       "Button3",
       {{kTab, "CheckBox1"}, {kShiftTab, "Button3"}}},
      {"an explicit tab order puts a button before the group box",
       [](TRulesForm& form) {
         // This 0 ranks Button1 among the form's direct children, ahead of the group box. Tab from
         // Button3 therefore wraps to Button1 and not to Edit1.
         form.Button1.SetTabOrder(0);
         // Edit1 is ranked within its group box, so its 0 does not compete with that of Button1.
         form.Edit1.SetTabOrder(0);
       },
       "Button3",
       {{kTab, "Button1"}, {kTab, "Edit1"}, {kTab, "CheckBox1"}, {kShiftTab, "Edit1"}, {kShiftTab, "Button1"}}},
  };
  for (const TTabCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRulesForm& form = ShownRulesForm();
    c.Arrange(form);
    // The cast gives null both for an unknown name and for a component that is not a control, so a
    // misspelt Start fails the assertion.
    auto* start = dynamic_cast<ui::TControl*>(form.FindComponent(c.Start));
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(Driver().Focus(*start));
    for (const TTabStep& step : c.Steps) {
      SCOPED_TRACE(std::string(step.Backwards ? "Shift+Tab to " : "Tab to ") + step.Reaches);
      ASSERT_TRUE(Driver().PressTab(form, step.Backwards));
      // The program's idea of the active control and the focus on the screen have to move
      // together.
      EXPECT_EQ(NameOf(form.ActiveControl()), step.Reaches);
      EXPECT_EQ(NameOf(Driver().ShownFocus(form)), step.Reaches);
    }
  }
}

// One Tab leads from Edit2 to Button1. Enter then presses that button and not the default Button2,
// so focus moved by Tab counts just like focus set directly.
TEST_P(KeyboardRules, EnterPressesTheButtonThatTabReached) {
  TRulesForm& form = ShownRulesForm();
  ASSERT_TRUE(Driver().Focus(form.Edit2));
  ASSERT_TRUE(Driver().PressTab(form, false));
  ASSERT_TRUE(Driver().PressEnter(form));
  EXPECT_EQ(form.Events, std::vector<std::string>{"Button1Click"});
}

}  // namespace
}  // namespace horalink::testing
