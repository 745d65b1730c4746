// The system menu: items appended after the standard ones, and a handler of
// system commands that takes some and passes the rest to the default handling.
#include <string>
#include <vector>

#include "ui_rules.h"

namespace horalink::testing {
namespace {

constexpr uint32_t kAboutCommand = 1025;

// A main window whose creation appends the About command, and whose handler
// takes exactly that command.
class TMenuForm : public TRulesForm {
 public:
  explicit TMenuForm(ui::TApplication& application) : TRulesForm(application, "MenuForm") {
    OnCreate = [this](ui::TComponent&) {
      AppendToSystemMenu(ui::TSystemMenuItemKind::Separator, 0, "");
      AppendToSystemMenu(ui::TSystemMenuItemKind::String, kAboutCommand, "О программе...");
    };
    OnSysCommand = [this](uint32_t command) {
      if (command == kAboutCommand) {
        Events.push_back("About");
        return;
      }
      DefaultSysCommand(command);
    };
  }
};

TEST_P(SystemMenuRules, CreationAppendsItemsAfterTheStandardOnesWithTheWindowMadeOnDemand) {
  auto& form = App().CreateForm<TMenuForm>();
  EXPECT_TRUE(form.HandleAllocated()) << "appending needs the window, made during creation";
  EXPECT_FALSE(form.Visible());
  const std::vector<ui::TSystemMenuItem> expected = {
      {ui::TSystemMenuItemKind::Separator, 0, ""},
      {ui::TSystemMenuItemKind::String, kAboutCommand, "О программе..."},
  };
  EXPECT_EQ(Driver().AppendedSystemMenu(form), expected);
}

TEST_P(SystemMenuRules, TheHandlerTakesItsCommandAndPassesTheOthersOn) {
  auto& form = App().CreateForm<TMenuForm>();
  Driver().QueueStep([&] {
    EXPECT_TRUE(Driver().ChooseSystemCommand(form, kAboutCommand));
    EXPECT_EQ(form.Events, std::vector<std::string>{"About"});
    EXPECT_FALSE(App().Terminated());
    // Close goes to the default handling, which closes the main form.
    EXPECT_TRUE(Driver().ChooseSystemCommand(form, ui::kScClose));
  });
  bool destroyed = false;
  form.OnDestroy = [&](ui::TComponent&) { destroyed = true; };
  App().Run();
  EXPECT_TRUE(destroyed);
}

TEST_P(SystemMenuRules, CommandsThatAreNotInTheMenuCannotBeChosen) {
  TRulesForm& form = ShownRulesForm();
  int commands = 0;
  form.OnSysCommand = [&](uint32_t) { ++commands; };
  EXPECT_FALSE(Driver().ChooseSystemCommand(form, kAboutCommand)) << "nothing was appended";
  EXPECT_FALSE(Driver().ChooseSystemCommand(form, ui::kScMaximize)) << "no maximise box";
  EXPECT_TRUE(Driver().ChooseSystemCommand(form, ui::kScMinimize));
  EXPECT_EQ(commands, 1);
}

}  // namespace
}  // namespace horalink::testing
