// The schedule modes: what each leaves in Settings.ini and under the Run
// keys, and what a refused write leaves behind.
#include <string>
#include <vector>

#include "configurator_fixture.h"

namespace horalink::configurator {
namespace {

using platform::TRegistryRoot;

// Start applies the manual mode when no other is stored, so this text also serves below as the
// sign that a failed click left the status alone.
constexpr char kManualStatus[] = "Включен режим синхронизации \"Вручную из конфигуратора\"";
constexpr char kStartedStatus[] = "Программа запущена успешно";
constexpr char kFailedToSet[] = "Failed to set data for 'Horalink 1.0'";

// The button is a pointer to member, so one constant table works with the new form that each Start
// makes. Digit is compared with the text after "SyncMethod=", and AtLogon adds " /onstart" to the
// expected command.
struct TMode {
  ui::TRadioButton TForm1::*Button;
  const char* Digit;
  const char* Status;
  bool AtLogon;
};
const TMode kAutomaticModes[] = {
    {&TForm1::RadioButton1, "1", "Включен режим синхронизации \"Через интервал\"", false},
    {&TForm1::RadioButton2, "2", "Включен режим синхронизации \"Каждый час\"", false},
    {&TForm1::RadioButton3, "3", "Включен режим синхронизации \"Каждый день\"", false},
    {&TForm1::RadioButton4, "4", "Включен режим синхронизации \"При загрузке системы\"", true},
};

class SyncMethodTest : public ConfiguratorTest {
 protected:
  // Puts the value straight into the fake's map, past the registry calls the program makes, so a
  // refusal set on the fake does not apply to it.
  void GivenRunValue(TRegistryRoot root, const std::string& data) {
    fakes_.Registry.Keys[{root, kRunKey}][kValueName] = data;
  }
  // The prefix is 11 characters long, so "SyncMethod=2" gives "2". The first matching line wins,
  // and "(none)" tells a missing line from an empty value.
  std::string SyncMethodStored() {
    for (const std::string& line : SettingsLines()) {
      if (line.rfind("SyncMethod=", 0) == 0) return line.substr(11);
    }
    return "(none)";
  }
};

// Runs 4 modes by 2 roots by 2 machine answers, 16 passes, each with its own start. Only all users
// together with a refusing machine may fail; a choice of this user must succeed even when the
// local machine refuses.
TEST_F(SyncMethodTest, EachAutomaticModeStoresItsDigitAndTheAgentsCommandUnderTheChosenRoot) {
  for (const TMode& mode : kAutomaticModes) {
    for (bool all_users : {true, false}) {
      for (bool machine_refuses : {false, true}) {
        SCOPED_TRACE(std::string("mode ") + mode.Digit + (all_users ? ", all users" : ", this user") +
                     (machine_refuses ? ", local machine refuses" : ""));
        // Replacing the whole fake also drops the refusal set by the pass before, so the coming
        // start can delete both old values.
        fakes_.Registry = testing::FakeRegistry{};
        // Without this, the mode and root stored by the previous pass would be applied at start
        // instead of the manual mode.
        fakes_.Files.Files.clear();
        // Values left by earlier runs under both roots.
        GivenRunValue(TRegistryRoot::LocalMachine, "old");
        GivenRunValue(TRegistryRoot::CurrentUser, "old");
        Start();
        // The manual mode was applied at start; the user picks the root, then the mode.
        fakes_.Registry.LocalMachineRefuses = machine_refuses;
        // The box starts out meaning all users, so one click switches to this user.
        if (!all_users) {
          ASSERT_TRUE(backend_.Click(Form().CheckBox2));
        }
        // Counted after the root click, so that only a box caused by the mode button makes a
        // difference.
        const size_t boxes_before = Boxes().size();
        ASSERT_TRUE(backend_.Click(Form().*mode.Button));

        // Holds in the refused passes too, because the digit is written before the registry is
        // touched.
        EXPECT_EQ(SyncMethodStored(), mode.Digit);
        const std::string command = std::string(kAgentCommand) + (mode.AtLogon ? " /onstart" : "");
        if (all_users && machine_refuses) {
          // The value cannot be set: the message as it stands, the status unchanged.
          ASSERT_EQ(Boxes().size(), boxes_before + 1);
          EXPECT_EQ(Boxes().back().Text, kFailedToSet);
          EXPECT_EQ(Boxes().back().Caption, "Horalink v1.0");
          EXPECT_EQ(Boxes().back().Flags, ui::kMbOk | ui::kMbIconError);
          EXPECT_EQ(Status(), kManualStatus);
          EXPECT_EQ(RunValue(TRegistryRoot::CurrentUser), std::nullopt);
        } else {
          EXPECT_EQ(Boxes().size(), boxes_before);
          EXPECT_EQ(Status(), mode.Status);
          EXPECT_EQ(RunValue(all_users ? TRegistryRoot::LocalMachine : TRegistryRoot::CurrentUser), command);
          EXPECT_EQ(RunValue(all_users ? TRegistryRoot::CurrentUser : TRegistryRoot::LocalMachine), std::nullopt);
        }
        // The button stays selected even after a refusal, in step with the digit already stored.
        EXPECT_TRUE(backend_.MirrorOf(Form().*mode.Button).Checked);
        RunToEnd();
      }
    }
  }
}

TEST_F(SyncMethodTest, AutomaticModesWriteTheSettingFirstAndTheManualModeLast) {
  // Modes 1 to 4: the settings write fails before any registry step.
  Start();
  // Planted after Start, since the manual mode applied there would have deleted both values.
  GivenRunValue(TRegistryRoot::LocalMachine, "old");
  GivenRunValue(TRegistryRoot::CurrentUser, "old");
  fakes_.Registry.Calls.clear();
  fakes_.Files.ReadOnly.insert(kSettingsPath);
  // Although the write fails, this moves the selection off the manual mode, so the later click on
  // RadioButton6 is a real change and not a repeat that does nothing.
  ASSERT_TRUE(backend_.Click(Form().RadioButton2));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Text, std::string("Unable to write to ") + kSettingsPath + ".");
  EXPECT_TRUE(fakes_.Registry.Calls.empty());
  EXPECT_EQ(RunValue(TRegistryRoot::LocalMachine), "old");
  EXPECT_EQ(SyncMethodStored(), "0");
  EXPECT_EQ(Status(), kManualStatus);

  // Mode 0: both values are deleted, then the write fails.
  ASSERT_TRUE(backend_.Click(Form().RadioButton6));
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[1].Text, std::string("Unable to write to ") + kSettingsPath + ".");
  EXPECT_EQ(RunValue(TRegistryRoot::LocalMachine), std::nullopt);
  EXPECT_EQ(RunValue(TRegistryRoot::CurrentUser), std::nullopt);
  EXPECT_EQ(SyncMethodStored(), "0");
  EXPECT_EQ(Status(), kManualStatus);
}

TEST_F(SyncMethodTest, ManualModeWithoutRightsLeavesTheMachineValueAndSaysManual) {
  GivenSettings({"[Settings]", "SyncMethod=2", "RegAllUsers=0"});
  // The path differs from the agent's own command, so the check at the end can tell an untouched
  // value from a rewritten one.
  GivenRunValue(TRegistryRoot::LocalMachine, "\"C:\\Admin\\HoralinkAgent.exe\"");
  fakes_.Registry.LocalMachineRefuses = true;
  Start();
  ASSERT_EQ(RunValue(TRegistryRoot::CurrentUser), kAgentCommand);
  ASSERT_TRUE(backend_.Click(Form().RadioButton6));
  // A refused delete under the local machine passes silently, unlike a refused set, which shows a
  // box.
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(RunValue(TRegistryRoot::LocalMachine), "\"C:\\Admin\\HoralinkAgent.exe\"");
  EXPECT_EQ(RunValue(TRegistryRoot::CurrentUser), std::nullopt);
  EXPECT_EQ(SyncMethodStored(), "0");
  EXPECT_EQ(Status(), kManualStatus);
}

TEST_F(SyncMethodTest, ChoosingTheSelectedModeAgainDoesNothing) {
  GivenSettings({"[Settings]", "SyncMethod=3"});
  Start();
  backend_.Click(Form().Button4);  // a status text of its own, to see that it stays
  const std::string status = Status();
  // The start made calls of its own; clearing both records leaves only what the repeated click
  // does.
  fakes_.Registry.Calls.clear();
  fakes_.Files.Calls.clear();
  ASSERT_TRUE(backend_.Click(Form().RadioButton3));
  EXPECT_TRUE(fakes_.Registry.Calls.empty());
  EXPECT_TRUE(fakes_.Files.Calls.empty());
  EXPECT_EQ(Status(), status);
}

TEST_F(SyncMethodTest, TheRootCheckBoxAloneChangesNothingUntilTheNextStart) {
  // No RegAllUsers line is given, so the start falls back to all users and registers under the
  // local machine.
  GivenSettings({"[Settings]", "SyncMethod=1"});
  Start();
  ASSERT_EQ(RunValue(TRegistryRoot::LocalMachine), kAgentCommand);
  fakes_.Registry.Calls.clear();
  ASSERT_TRUE(backend_.Click(Form().CheckBox2));
  EXPECT_TRUE(fakes_.Registry.Calls.empty());
  RunToEnd();
  EXPECT_EQ(RunValue(TRegistryRoot::LocalMachine), kAgentCommand);
  // The next start applies the stored mode with the stored root.
  Start();
  // Applying a mode clears the root not chosen, so a change of root moves the command and does not
  // leave the agent registered twice.
  EXPECT_EQ(RunValue(TRegistryRoot::LocalMachine), std::nullopt);
  EXPECT_EQ(RunValue(TRegistryRoot::CurrentUser), kAgentCommand);
}

TEST_F(SyncMethodTest, AStartThatFailsToApplyTheStoredModeKeepsWhatWasDoneAndNoAboutCommand) {
  // Port 5000 gives the lock something to override: the field must show 123 in spite of it.
  GivenSettings({"[Settings]", "SyncMethod=3", "LastPort=5000"});
  GivenRunValue(TRegistryRoot::CurrentUser, "old");
  fakes_.Registry.LocalMachineRefuses = true;
  Start();
  TForm1& f = Form();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Text, kFailedToSet);
  EXPECT_EQ(Boxes()[0].Owner, ui::offscreen::TOffscreenBackend::kApplicationHandle);
  // The mode's own status is set only once the value is written, so the start text is still there.
  EXPECT_EQ(Status(), kStartedStatus);
  EXPECT_TRUE(backend_.MirrorOf(f.RadioButton3).Checked);
  EXPECT_EQ(SyncMethodStored(), "3");
  // The old value is gone although the set failed: the delete under the other root comes first and
  // is not undone.
  EXPECT_EQ(RunValue(TRegistryRoot::CurrentUser), std::nullopt);
  // The port lock came with the check box, before the failure.
  EXPECT_EQ(f.Edit2.Text(), "123");
  EXPECT_FALSE(backend_.MirrorOf(f.Edit2).Enabled);
  // The window is shown as usual, but its system menu has no About command.
  EXPECT_TRUE(backend_.MirrorOf(f).Visible);
  // The About command is added after the stored mode is applied, so the failure skips it.
  EXPECT_TRUE(backend_.MirrorOf(f).SystemMenu.empty());
  EXPECT_FALSE(backend_.ChooseSystemCommand(f, kAboutCommand));
}

}  // namespace
}  // namespace horalink::configurator
