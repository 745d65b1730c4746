// The main window: its layout, loading and saving Settings.ini, the port
// lock, the stored mode at start-up, the digit filter and the default button.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "configurator_fixture.h"
#include "support/fake_registry.h"

namespace horalink::configurator {
namespace {

using platform::TRegistryRoot;

// Expected status once mode 0 has been applied. A start without stored settings ends in that mode,
// so the layout test below also expects this text in the status bar.
constexpr char kManualStatus[] = "Включен режим синхронизации \"Вручную из конфигуратора\"";
// Expected status when the start applied no mode: the stored SyncMethod is a number, such as 7 or
// -1, that belongs to none of the radio buttons. With a mode applied, that mode's own message is
// expected instead.
constexpr char kStartedStatus[] = "Программа запущена успешно";

// No settings are given here, so the fields show the form's own defaults. The test looks at three
// moments: the window after Start, the file and the registry at that same point, and the file
// again after RunToEnd. Keeping these apart proves that opening the window stores the mode alone
// and that the remaining keys wait for the end.
TEST_F(ConfiguratorTest, FirstStartShowsTheDefaultsAppliesManualModeAndLeavesTheDescribedFile) {
  Start();
  TForm1& f = Form();
  // Expected texts, not numbers: Edit6 holds "00", and the same two zeros are expected in the file
  // as SyncMinutes=00. Turning the fields into integers on the way would break that.
  const std::pair<ui::TEdit*, const char*> fields[] = {
      {&f.Edit1, "127.0.0.1"}, {&f.Edit2, "123"}, {&f.Edit3, "1000"}, {&f.Edit4, "600"},
      {&f.Edit5, "0"},         {&f.Edit6, "00"},  {&f.Edit7, "5"},    {&f.Edit8, "1000"},
  };
  for (const auto& [edit, text] : fields) {
    EXPECT_EQ(backend_.MirrorOf(*edit).Text, text) << edit->Name();
  }
  // The port field is disabled because CheckBox1, checked by default, locks the port at 123.
  EXPECT_FALSE(backend_.MirrorOf(f.Edit2).Enabled);
  for (ui::TCheckBox* box : {&f.CheckBox1, &f.CheckBox2, &f.CheckBox3, &f.CheckBox4}) {
    EXPECT_TRUE(backend_.MirrorOf(*box).Checked) << box->Name();
  }
  EXPECT_TRUE(backend_.MirrorOf(f.RadioButton6).Checked);
  for (ui::TRadioButton* radio : {&f.RadioButton1, &f.RadioButton2, &f.RadioButton3, &f.RadioButton4}) {
    EXPECT_FALSE(backend_.MirrorOf(*radio).Checked) << radio->Name();
  }
  EXPECT_EQ(Status(), kManualStatus);
  EXPECT_TRUE(Boxes().empty());
  // Selecting the manual mode made the file with the one key, and removed the
  // autostart value under both roots (after the look, to read only, for the
  // folder the package recorded).
  EXPECT_EQ(SettingsLines(), (std::vector<std::string>{"[Settings]", "SyncMethod=0"}));
  // The whole call list is compared, so an extra registry access or a changed order fails here.
  // The local machine's Run key comes before the current user's, and the delete is issued under
  // both although no autostart value was ever set up.
  EXPECT_EQ(fakes_.Registry.Calls,
            (std::vector<std::string>{"OpenKeyToRead HKEY_LOCAL_MACHINE\\SOFTWARE\\Horalink",
                                      "OpenKey HKEY_LOCAL_MACHINE\\" + std::string(kRunKey), "DeleteValue Horalink 1.0",
                                      "OpenKey HKEY_CURRENT_USER\\" + std::string(kRunKey), "DeleteValue Horalink 1.0",
                                      "CloseKey"}));

  RunToEnd();
  // SyncMethod stays first because it was written at the start; the other twelve keys are appended
  // after it in the order the end writes them. With the section line that makes 14 lines, the
  // count other tests use as the sign of a complete save.
  EXPECT_EQ(SettingsLines(),
            (std::vector<std::string>{"[Settings]", "SyncMethod=0", "LastServer=127.0.0.1", "LastPort=123",
                                      "LastTimeOut=1000", "MinutesTimerInterval=600", "SyncHours=0", "SyncMinutes=00",
                                      "FlashInterval=5", "LogStrQty=1000", "LockPort=1", "RegAllUsers=1",
                                      "ShowTrayIcon=1", "Log=1"}));
  EXPECT_TRUE(Boxes().empty());
}

// Pins the window to fixed numbers and texts. A row in the table ties a control to its parent,
// position, size and text, so moving or renaming a control means changing its row as well.
TEST_F(ConfiguratorTest, WindowAndControlsAreLaidOutAsDesigned) {
  Start();
  TForm1& f = Form();
  EXPECT_EQ(f.Caption(), "Horalink v1.0 - Конфигуратор");
  EXPECT_EQ(f.ClientWidth(), 475);
  EXPECT_EQ(f.ClientHeight(), 424);
  EXPECT_EQ(f.BorderStyle(), ui::TFormBorderStyle::Single);
  EXPECT_EQ(f.BorderIcons(), (ui::TBorderIcons{.SystemMenu = true, .Minimize = true, .Maximize = false}));
  EXPECT_EQ(f.Position(), ui::TFormPosition::ScreenCenter);
  EXPECT_EQ(f.Font(), (ui::TFont{"Tahoma", 11, false}));

  // One row per control. Bounds count from the parent's corner, not the window's: RadioButton1 is
  // at 16 inside GroupBox2, which itself starts at 232. MaxLength is compared for edits alone; the
  // 0 in rows of other controls is a filler, while for Edit1 it is the expected value. The status
  // bar row closes the window's height: 405 + 19 = 424.
  struct TPlaced {
    ui::TControl* Control;
    const ui::TContainer* Parent;
    ui::TRect Bounds;  // width and height 0: the label follows its text
    const char* Text;
    int MaxLength;  // edits only
  };
  const TPlaced placed[] = {
      {&f.GroupBox1, &f, {9, 8, 217, 153}, "Настройки соединения", 0},
      {&f.Label1, &f.GroupBox1, {10, 26, 0, 0}, "Сервер времени:", 0},
      {&f.Edit1, &f.GroupBox1, {102, 23, 103, 21}, "127.0.0.1", 0},
      {&f.Label2, &f.GroupBox1, {10, 58, 0, 0}, "Порт:", 0},
      {&f.Edit2, &f.GroupBox1, {50, 55, 46, 21}, "123", 6},
      {&f.CheckBox1, &f.GroupBox1, {108, 57, 97, 17}, "Стандартный", 0},
      {&f.Label3, &f.GroupBox1, {10, 88, 0, 0}, "Время ожидания ответа:", 0},
      {&f.Edit3, &f.GroupBox1, {143, 85, 40, 21}, "1000", 4},
      {&f.Label4, &f.GroupBox1, {189, 88, 0, 0}, "мс", 0},
      {&f.GroupBox2, &f, {232, 8, 235, 153}, "Выполнять синхронизацию", 0},
      {&f.RadioButton1, &f.GroupBox2, {16, 25, 65, 17}, "Каждые", 0},
      {&f.Edit4, &f.GroupBox2, {80, 23, 41, 21}, "600", 5},
      {&f.Label5, &f.GroupBox2, {127, 26, 0, 0}, "секунд", 0},
      {&f.RadioButton2, &f.GroupBox2, {16, 50, 161, 17}, "Каждый час", 0},
      {&f.RadioButton3, &f.GroupBox2, {16, 75, 105, 17}, "Каждый день в", 0},
      {&f.Edit5, &f.GroupBox2, {120, 73, 25, 21}, "0", 2},
      {&f.Label6, &f.GroupBox2, {149, 76, 0, 0}, "ч.", 0},
      {&f.Edit6, &f.GroupBox2, {165, 73, 25, 21}, "00", 2},
      {&f.Label7, &f.GroupBox2, {196, 76, 0, 0}, "мин.", 0},
      {&f.RadioButton4, &f.GroupBox2, {16, 100, 161, 17}, "При загрузке системы", 0},
      {&f.RadioButton6, &f.GroupBox2, {16, 127, 209, 16}, "Вручную из конфигуратора", 0},
      {&f.GroupBox3, &f, {8, 167, 459, 154}, "Настройки агента", 0},
      {&f.CheckBox2, &f.GroupBox3, {11, 24, 376, 17}, "Добавлять агента в автозагрузку для всех пользователей", 0},
      {&f.CheckBox3, &f.GroupBox3, {11, 47, 376, 17}, "Показывать значок агента в системном лотке", 0},
      {&f.CheckBox4, &f.GroupBox3, {11, 70, 431, 17}, "Фиксировать события агента в файле отчета", 0},
      {&f.Label8, &f.GroupBox3, {11, 95, 376, 13},
       "Интервал мигания значка в системном лотке при ошибке синхронизации:", 0},
      {&f.Edit7, &f.GroupBox3, {387, 92, 28, 21}, "5", 2},
      {&f.Label9, &f.GroupBox3, {421, 95, 0, 0}, "сек.", 0},
      {&f.Label10, &f.GroupBox3, {11, 119, 162, 13}, "Число строк в файле отчета:", 0},
      {&f.Edit8, &f.GroupBox3, {170, 117, 48, 21}, "1000", 5},
      {&f.Button3, &f, {117, 338, 159, 25}, "&Запустить Horalink Agent", 0},
      {&f.Button1, &f, {308, 338, 159, 25}, "&Синхронизировать сейчас", 0},
      {&f.Button4, &f, {117, 369, 159, 25}, "&Выгрузить Horalink Agent", 0},
      {&f.Button2, &f, {308, 369, 159, 25}, "Сохранить и з&акрыть", 0},
      {&f.StatusBar1, &f, {0, 405, 475, 19}, kManualStatus, 0},
  };
  for (const TPlaced& p : placed) {
    SCOPED_TRACE(p.Control->Name());
    EXPECT_EQ(&p.Control->Parent(), p.Parent);
    EXPECT_EQ(p.Control->Left(), p.Bounds.Left);
    EXPECT_EQ(p.Control->Top(), p.Bounds.Top);
    // A zero width marks a label sized by its text, whose measurements depend on the font, so just
    // its position is compared. The AutoSize check below keeps the marker honest: a label must be
    // auto-sized exactly when its row has width 0, which makes Label8 (376) and Label10 (162)
    // fixed ones.
    if (p.Bounds.Width != 0) {
      EXPECT_EQ(p.Control->Width(), p.Bounds.Width);
      EXPECT_EQ(p.Control->Height(), p.Bounds.Height);
    }
    auto* label = dynamic_cast<ui::TLabel*>(p.Control);
    if (label != nullptr) {
      EXPECT_EQ(label->AutoSize(), p.Bounds.Width == 0);
    }
    EXPECT_EQ(p.Control->WindowText(), p.Text);
    EXPECT_EQ(p.Control->Font(), (ui::TFont{"Tahoma", 11, false}));
    // The cast yields null for anything but an edit, so the typing limit is skipped for the other
    // controls.
    if (auto* edit = dynamic_cast<ui::TEdit*>(p.Control)) {
      EXPECT_EQ(edit->MaxLength(), p.MaxLength);
    }
  }

  // Only "Сохранить и закрыть" is the default button; no button is the cancel one.
  EXPECT_EQ(f.DefaultButton(), &f.Button2);
  EXPECT_EQ(f.CancelButton(), nullptr);
  // The access key is the letter after the ampersand in the caption, in the case it has there:
  // "&Запустить" gives a capital letter, "з&акрыть" a small one from the middle of the word. The
  // four must stay distinct for Alt plus a letter to reach a single button.
  const std::pair<ui::TButton*, char32_t> keys[] = {
      {&f.Button3, U'З'}, {&f.Button1, U'С'}, {&f.Button4, U'В'}, {&f.Button2, U'а'}};
  for (const auto& [button, key] : keys) EXPECT_EQ(button->AccessKey(), key) << button->Name();
}

TEST_F(ConfiguratorTest, TabOrderRunsThroughTheGroupsAsDesigned) {
  // Both keys shape the expected order. LockPort=0 enables Edit2 so that it can be a stop, and
  // SyncMethod=1 selects RadioButton1, the one radio button that then appears in the sequence.
  GivenSettings({"[Settings]", "LockPort=0", "SyncMethod=1"});
  Start();
  TForm1& f = Form();
  std::vector<std::string> names;
  for (ui::TControl* control : f.TabSequence()) names.push_back(control->Name());
  // Of the radio buttons, Tab stops at the selected one only.
  EXPECT_EQ(names, (std::vector<std::string>{"Button1", "CheckBox1", "Edit1", "Edit2", "Edit3", "RadioButton1",
                                             "Edit4", "Edit5", "Edit6", "Button2", "CheckBox2", "CheckBox3", "Edit7",
                                             "CheckBox4", "Edit8", "Button3", "Button4"}));
  // The tab sequence leaves out the unselected radio buttons, so their place among the fields is
  // checked through the group's own control list. Labels are dropped because they take no part in
  // the order being tested.
  std::vector<std::string> group2;
  for (ui::TControl* control : f.GroupBox2.Controls()) {
    if (dynamic_cast<ui::TLabel*>(control) == nullptr) group2.push_back(control->Name());
  }
  EXPECT_EQ(group2, (std::vector<std::string>{"RadioButton1", "Edit4", "RadioButton2", "RadioButton3", "Edit5",
                                              "Edit6", "RadioButton4", "RadioButton6"}));
  // The first stop has the focus when the window opens.
  EXPECT_EQ(f.ActiveControl(), &f.Button1);
}

// The file holds LastPort=5000 in all the cases; LockPort alone decides whether that port
// survives. While locked, the field shows 123, and the end writes 123 over the stored 5000.
// Unlocked, 5000 is shown, can be edited and is written back.
TEST_F(ConfiguratorTest, PortLockFollowsLockPortAndTheCheckBox) {
  struct TCase {
    const char* LockPort;  // nullptr: no key
    const char* ShownPort;
    bool PortEnabled;
    const char* StoredPortAtEnd;
  };
  // Any number but 0 counts as locked, hence the row with -1. A missing key and a text that is no
  // number both fall back to the default, which is locked too.
  const TCase cases[] = {
      {nullptr, "123", false, "123"},
      {"1", "123", false, "123"},
      {"true", "123", false, "123"},  // not a number: the default, true
      {"-1", "123", false, "123"},
      {"0", "5000", true, "5000"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.LockPort ? c.LockPort : "(none)");
    std::vector<std::string> lines{"[Settings]", "LastPort=5000"};
    if (c.LockPort) lines.push_back(std::string("LockPort=") + c.LockPort);
    GivenSettings(lines);
    Start();
    EXPECT_EQ(backend_.MirrorOf(Form().Edit2).Text, c.ShownPort);
    EXPECT_EQ(backend_.MirrorOf(Form().Edit2).Enabled, c.PortEnabled);
    EXPECT_EQ(backend_.MirrorOf(Form().CheckBox1).Checked, !c.PortEnabled);
    RunToEnd();
    // Read after RunToEnd, because the port and the lock are not written before the end. The lock
    // is stored as a plain 0 or 1 whatever spelling was read: "true" and "-1" both come back as
    // LockPort=1.
    const std::vector<std::string> lines_after = SettingsLines();
    EXPECT_NE(std::find(lines_after.begin(), lines_after.end(), std::string("LastPort=") + c.StoredPortAtEnd),
              lines_after.end());
    EXPECT_NE(std::find(lines_after.begin(), lines_after.end(), c.PortEnabled ? "LockPort=0" : "LockPort=1"),
              lines_after.end());
  }
}

TEST_F(ConfiguratorTest, UncheckingStandardKeepsThePortAndCheckingPutsTheStandardOneBack) {
  Start();
  TForm1& f = Form();
  ASSERT_TRUE(backend_.Click(f.CheckBox1));
  EXPECT_TRUE(backend_.MirrorOf(f.Edit2).Enabled);
  EXPECT_EQ(backend_.MirrorOf(f.Edit2).Text, "123");
  // Typing goes on at the end of the text, so three backspaces first empty the "123". The 5000
  // typed here is what the next click on the check box must discard in favour of 123.
  ASSERT_TRUE(backend_.TypeText(f.Edit2, "\b\b\b5000"));
  EXPECT_EQ(f.Edit2.Text(), "5000");
  ASSERT_TRUE(backend_.Click(f.CheckBox1));
  EXPECT_FALSE(backend_.MirrorOf(f.Edit2).Enabled);
  EXPECT_EQ(backend_.MirrorOf(f.Edit2).Text, "123");
  // Nothing of this is in the file before the end.
  EXPECT_EQ(SettingsLines(), (std::vector<std::string>{"[Settings]", "SyncMethod=0"}));
}

TEST_F(ConfiguratorTest, StoredModeIsSelectedAndAppliedAtStart) {
  // Selected is a pointer to member because the table exists before any form does: Start runs anew
  // for each row, and the pointer is then applied to that row's form.
  struct TCase {
    const char* Stored;
    ui::TRadioButton TForm1::*Selected;  // nullptr: none
    const char* StoredAfterStart;
    const char* Status;
  };
  // Two kinds of unusable value end differently. 7 and -1 are numbers without a mode: no button is
  // selected and the value stays in the file. "abc" is no number, so the default 0 is taken,
  // applied and written back in its place.
  const TCase cases[] = {
      {"0", &TForm1::RadioButton6, "0", kManualStatus},
      {"1", &TForm1::RadioButton1, "1", "Включен режим синхронизации \"Через интервал\""},
      {"2", &TForm1::RadioButton2, "2", "Включен режим синхронизации \"Каждый час\""},
      {"3", &TForm1::RadioButton3, "3", "Включен режим синхронизации \"Каждый день\""},
      {"4", &TForm1::RadioButton4, "4", "Включен режим синхронизации \"При загрузке системы\""},
      {"7", nullptr, "7", kStartedStatus},
      {"-1", nullptr, "-1", kStartedStatus},
      {"abc", &TForm1::RadioButton6, "0", kManualStatus},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Stored);
    // The checks below count the registry calls and look at the first one, so calls left from the
    // previous case would spoil them.
    fakes_.Registry.Keys.clear();
    fakes_.Registry.Calls.clear();
    GivenSettings({"[Settings]", std::string("SyncMethod=") + c.Stored});
    Start();
    TForm1& f = Form();
    for (ui::TRadioButton* radio :
         {&f.RadioButton1, &f.RadioButton2, &f.RadioButton3, &f.RadioButton4, &f.RadioButton6}) {
      // The null test must come first: applying a null pointer to member is undefined behaviour.
      // For the rows without a mode the condition is then false for all five buttons, so none may
      // be checked.
      EXPECT_EQ(backend_.MirrorOf(*radio).Checked, c.Selected != nullptr && radio == &(f.*c.Selected))
          << radio->Name();
    }
    EXPECT_EQ(Status(), c.Status);
    EXPECT_EQ(SettingsLines(), (std::vector<std::string>{"[Settings]", std::string("SyncMethod=") + c.StoredAfterStart}));
    // Without a mode nothing touches the registry but the look, to read
    // only, for the folder the package recorded.
    EXPECT_EQ(fakes_.Registry.Calls.size() == 1, c.Selected == nullptr);
    EXPECT_EQ(fakes_.Registry.Calls.front(), "OpenKeyToRead HKEY_LOCAL_MACHINE\\SOFTWARE\\Horalink");
    // The About command is there whenever the start went through.
    EXPECT_EQ(f.SystemMenuItems().size(), 2u);
    RunToEnd();
    // The end does not write SyncMethod.
    EXPECT_EQ(SettingsLines().at(1), std::string("SyncMethod=") + c.StoredAfterStart);
  }
}

// Shown as stored, whatever the file holds; written back as they stand only
// when every number is within its range (the end of a session, with nobody
// to correct a refused value, writes nothing then).
TEST_F(ConfiguratorTest, StoredTextsAreShownAsTheyStandAndWrittenBackOnlyWhenAllowed) {
  // Several texts here are no usable numbers: the empty port, "12x" and "abc". They make the end
  // write nothing. SyncMethod=9 has no mode, so the start does not touch the file either.
  GivenSettings({"[Settings]", "LastServer=time.example.org", "LastPort=", "LockPort=0", "LastTimeOut=123456",
                 "MinutesTimerInterval=12x", "SyncHours=", "SyncMinutes=0", "FlashInterval=abc", "LogStrQty=010",
                 "RegAllUsers=0", "ShowTrayIcon=2", "Log=yes", "SyncMethod=9", "DailyTimerInterval=60"});
  Start();
  TForm1& f = Form();
  EXPECT_EQ(f.Edit1.Text(), "time.example.org");
  EXPECT_EQ(f.Edit2.Text(), "");
  EXPECT_EQ(f.Edit3.Text(), "123456");  // longer than the typing limit, shown in full
  EXPECT_EQ(f.Edit4.Text(), "12x");
  // The check boxes follow the same reading as the port lock: 0 is unchecked, the 2 of
  // ShowTrayIcon is checked as a nonzero number, and "yes" is no number, so Log takes its default,
  // checked.
  EXPECT_FALSE(f.CheckBox2.Checked());
  EXPECT_TRUE(f.CheckBox3.Checked());
  EXPECT_TRUE(f.CheckBox4.Checked());
  // Taken after Start and before the end, so the comparison below isolates what the end does.
  // Equality of all lines shows that the values in order, such as LastServer, are held back
  // together with the refused ones.
  const std::vector<std::string> refused = SettingsLines();
  RunToEnd();
  EXPECT_EQ(SettingsLines(), refused);

  // Now the number texts are unusual but readable: leading zeros, a plus sign, and hexadecimal
  // with 0x or $ (0x3E8 is 1000). They are accepted and must keep their spelling.
  GivenSettings({"[Settings]", "LastServer=time.example.org", "LastPort=00123", "LockPort=0", "LastTimeOut=0x3E8",
                 "MinutesTimerInterval=+600", "SyncHours=", "SyncMinutes=0", "FlashInterval=$5", "LogStrQty=010",
                 "RegAllUsers=0", "ShowTrayIcon=2", "Log=yes", "SyncMethod=9", "DailyTimerInterval=60"});
  Start();
  // SyncHours is empty in the file; the 7 gives the last empty number field a value, so the end is
  // allowed to write.
  ASSERT_TRUE(backend_.TypeText(Form().Edit5, "7"));
  RunToEnd();
  // Edits go back as text, so 0x3E8 stays 0x3E8, while check boxes are normalised: ShowTrayIcon=2
  // and Log=yes both become 1. Existing keys are replaced where they stand, so the order is the
  // file's own. DailyTimerInterval is no setting of this window and must survive untouched.
  EXPECT_EQ(SettingsLines(),
            (std::vector<std::string>{"[Settings]", "LastServer=time.example.org", "LastPort=00123", "LockPort=0",
                                      "LastTimeOut=0x3E8", "MinutesTimerInterval=+600", "SyncHours=7",
                                      "SyncMinutes=0", "FlashInterval=$5", "LogStrQty=010", "RegAllUsers=0",
                                      "ShowTrayIcon=1", "Log=1", "SyncMethod=9", "DailyTimerInterval=60"}));
}

TEST_F(ConfiguratorTest, NumberFieldsTakeDigitsAndBackspaceOnly) {
  Start();
  TForm1& f = Form();
  // Typing into an emptied interval field.
  ASSERT_TRUE(backend_.TypeText(f.Edit4, "\b\b\b"));
  ASSERT_EQ(f.Edit4.Text(), "");
  // The filter drops single keys, not the whole input: of "1a2-3" the letter and the hyphen vanish
  // and "123" remains, in the form's text and in the backend's copy alike.
  ASSERT_TRUE(backend_.TypeText(f.Edit4, "1a2-3"));
  EXPECT_EQ(f.Edit4.Text(), "123");
  EXPECT_EQ(backend_.MirrorOf(f.Edit4).Text, "123");
  ASSERT_TRUE(backend_.TypeText(f.Edit4, "\b"));
  EXPECT_EQ(f.Edit4.Text(), "12");
  // The server field is not filtered.
  ASSERT_TRUE(backend_.TypeText(f.Edit1, "a-"));
  EXPECT_EQ(f.Edit1.Text(), "127.0.0.1a-");

  // What each hook lets through: digits and backspace; not letters, blanks,
  // Enter, or the keys for copy, paste, cut and undo.
  const char32_t refused[] = {U'a', U'Ж', U' ', U'-', U'.', U'+', 13, 3, 22, 24, 26, 0x7F};
  // 8 is the backspace character. It must pass the hook, or a number field could be typed into but
  // not corrected.
  const char32_t passed[] = {U'0', U'5', U'9', 8};
  // The hook returns the key to let it through and 0 to swallow it. Calling it directly tests the
  // seven number fields without their contents or length limits getting in the way.
  for (ui::TEdit* edit : {&f.Edit2, &f.Edit3, &f.Edit4, &f.Edit5, &f.Edit6, &f.Edit7, &f.Edit8}) {
    for (char32_t key : refused) EXPECT_EQ(edit->UserKeyPress(key), U'\0') << edit->Name() << " " << int(key);
    for (char32_t key : passed) EXPECT_EQ(edit->UserKeyPress(key), key) << edit->Name() << " " << int(key);
  }
  for (char32_t key : {U'a', U' ', char32_t{22}}) EXPECT_EQ(f.Edit1.UserKeyPress(key), key);

  // Pasted text is not typed, so it passes; the save refuses it.
  f.Edit8.UserTextChanged("12ab");
  EXPECT_EQ(f.Edit8.Text(), "12ab");
  // Edit4 holds "12" after the backspace above, so this 3 makes the 123 expected in the file. The
  // "12ab" in Edit8 has to be replaced before the end, since one refused number would keep all the
  // settings from being written.
  ASSERT_TRUE(backend_.TypeText(f.Edit4, "3"));
  f.Edit8.UserTextChanged("1012");
  RunToEnd();
  const std::vector<std::string> lines = SettingsLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "LogStrQty=1012"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "MinutesTimerInterval=123"), lines.end());
}

TEST_F(ConfiguratorTest, EnterInAFieldSavesAndCloses) {
  Start();
  TForm1& f = Form();
  // Four backspaces clear the default "1000". The field takes at most four characters, so 2500
  // fits only once it is empty.
  ASSERT_TRUE(backend_.TypeText(f.Edit3, "\b\b\b\b2500"));
  ASSERT_TRUE(backend_.Focus(f.Edit3));
  // Enter reaches Button2, the form's default button, although the focus is in an edit. The
  // program must already be terminated before RunToEnd, which shows that the key itself closed the
  // window.
  ASSERT_TRUE(backend_.PressEnter(f));
  EXPECT_TRUE(application_->Terminated());
  RunToEnd();
  const std::vector<std::string> lines = SettingsLines();
  EXPECT_EQ(lines.size(), 14u);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "LastTimeOut=2500"), lines.end());
}

TEST_F(ConfiguratorTest, ClosingByCloseBoxWritesTheSameKeysInTheSameOrder) {
  Start();
  // The 7 is added behind the default "0", so the file gets SyncHours=07: the text of the field,
  // not the number 7. Apart from this the expected lines equal those of the first start.
  ASSERT_TRUE(backend_.TypeText(Form().Edit5, "7"));
  ASSERT_TRUE(backend_.PressCloseBox(Form()));
  EXPECT_TRUE(application_->Terminated());
  RunToEnd();
  EXPECT_EQ(SettingsLines(),
            (std::vector<std::string>{"[Settings]", "SyncMethod=0", "LastServer=127.0.0.1", "LastPort=123",
                                      "LastTimeOut=1000", "MinutesTimerInterval=600", "SyncHours=07",
                                      "SyncMinutes=00", "FlashInterval=5", "LogStrQty=1000", "LockPort=1",
                                      "RegAllUsers=1", "ShowTrayIcon=1", "Log=1"}));
}

TEST_F(ConfiguratorTest, AWriteFailingAtTheEndLeavesTheEarlierKeysAndShowsOneError) {
  // LockPort=0 is needed for typing into the port field. The old values differ from the new ones
  // key by key, so the file shows exactly how far the writing got.
  GivenSettings({"[Settings]", "SyncMethod=0", "LastServer=old", "LastPort=1", "LastTimeOut=2", "LockPort=0"});
  Start();
  ASSERT_TRUE(backend_.TypeText(Form().Edit1, "\b\b\bnew"));
  ASSERT_TRUE(backend_.TypeText(Form().Edit2, "0"));
  ASSERT_TRUE(backend_.TypeText(Form().Edit3, "0"));
  // LastServer and LastPort are written; LastTimeOut fails and ends the handler.
  fakes_.Files.ReplacesBeforeFailure = 2;
  RunToEnd();
  // Each key is written by a replacement of the file, so two successes store "new" and "10" (the
  // old 1 with a 0 typed behind it). LastTimeOut keeps its 2 instead of 20, and the keys due after
  // it are not added. The limit is set after Start so that the start's own writes do not use it
  // up.
  EXPECT_EQ(SettingsLines(), (std::vector<std::string>{"[Settings]", "SyncMethod=0", "LastServer=new",
                                                       "LastPort=10", "LastTimeOut=2", "LockPort=0"}));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Text, std::string("Unable to write to ") + kSettingsPath + ".");
  EXPECT_EQ(Boxes()[0].Caption, "Horalink v1.0");
  EXPECT_EQ(Boxes()[0].Flags, ui::kMbOk | ui::kMbIconError);
}

// Saving adds the server to the machine's list of servers the time service
// may use only when an administrator typed it here: it differs from the one
// read from Settings.ini (every user's to write), it is neither the wildcard
// nor an address the service refuses, and the list's key exists and may be
// changed (an elevated Configurator). Anything else leaves the registry
// alone, silently. A port other than 123 is added with the server when it
// was typed in this run; one read from the file counts as the standard port.
TEST_F(ConfiguratorTest, OnlyAServerAnAdministratorTypedIsAllowedForTheTimeService) {
  constexpr char kPolicyKey[] = "SOFTWARE\\Horalink";
  // A row gives the file, what is typed, and the state of the registry, then the list expected
  // afterwards. An empty optional means there is no AllowedServers value, which differs from an
  // empty list.
  struct TCase {
    const char* Name;
    const char* Typed;  // replaces the field's text; nullptr: not touched
    const char* Port;   // "LastPort" in Settings.ini, with "LockPort=0"
    const char* TypedPort;  // replaces the port field's text; nullptr: not touched
    bool KeyExists;
    std::optional<std::string> List;  // AllowedServers before
    bool Refuses;                      // HKLM does not open: not elevated
    std::optional<std::string> ListAfter;
  };
  // A port counts as typed when it differs from the file's: 1123 typed over 123 gives
  // "ntp.example:1123", but 1123 typed over 1123 gives the bare name. Lists are judged name by
  // name. From "a.example;*" the wildcard is dropped and a.example added; from "time.example
  // b.example" the first name is the file's own, so b.example alone joins, with the typed port.
  const TCase cases[] = {
      {"typed, elevated", "ntp.example", "123", nullptr, true, "ntp1.example", false, "ntp1.example;ntp.example"},
      {"typed, key without a list", "ntp.example", "123", nullptr, true, std::nullopt, false, "ntp.example"},
      {"typed, another port typed", "ntp.example", "123", "1123", true, "", false, "ntp.example:1123"},
      {"typed, another port read from the file", "ntp.example", "1123", nullptr, true, "", false, "ntp.example"},
      {"typed, the file's port typed again", "ntp.example", "1123", "1123", true, "", false, "ntp.example"},
      {"typed, already listed in another case", "NTP.example", "123", nullptr, true, "ntp.example", false,
       "ntp.example"},
      {"typed, the list allows any server", "ntp.example", "123", nullptr, true, "*", false, "*"},
      {"read from the file, not typed", nullptr, "123", "1123", true, "ntp1.example", false, "ntp1.example"},
      {"typed back as the file has it", "time.example", "123", nullptr, true, "ntp1.example", false, "ntp1.example"},
      {"typed, not elevated", "ntp.example", "123", nullptr, true, "ntp1.example", true, "ntp1.example"},
      {"typed, no policy key", "ntp.example", "123", nullptr, false, std::nullopt, false, std::nullopt},
      {"the wildcard", "*", "123", nullptr, true, "ntp1.example", false, "ntp1.example"},
      {"loopback", "127.0.0.1", "123", nullptr, true, "ntp1.example", false, "ntp1.example"},
      {"localhost", "localhost", "123", nullptr, true, "ntp1.example", false, "ntp1.example"},
      {"link-local", "169.254.0.9", "123", nullptr, true, "ntp1.example", false, "ntp1.example"},
      {"a list: each typed name, not the wildcard", "a.example;*", "123", nullptr, true, "ntp1.example", false,
       "ntp1.example;a.example"},
      {"a list: names read from the file are not added", "time.example b.example", "123", "1123", true, "", false,
       "b.example:1123"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fakes_.Registry = testing::FakeRegistry{};
    // The subscript without an assignment is deliberate: it creates the key with no values in it.
    // That is the state of the row "key without a list", as opposed to the row where the key
    // itself is absent.
    if (c.KeyExists) fakes_.Registry.Keys[{TRegistryRoot::LocalMachine, kPolicyKey}];
    if (c.List) fakes_.Registry.Keys[{TRegistryRoot::LocalMachine, kPolicyKey}]["AllowedServers"] = *c.List;
    fakes_.Registry.LocalMachineRefuses = c.Refuses;
    GivenSettings({"[Settings]", "LastServer=time.example", std::string("LastPort=") + c.Port, "LockPort=0"});
    // The boxes pile up over the cases, so silence is checked as an unchanged count, not as an
    // empty list.
    const size_t boxes_before = Boxes().size();
    Start();
    if (c.Typed) {
      // Twelve backspaces remove "time.example", which has twelve characters. A different name in
      // the settings above needs a different count; the assertion below catches a mismatch.
      ASSERT_TRUE(backend_.TypeText(Form().Edit1, std::string(12, '\b') + c.Typed));
      ASSERT_EQ(Form().Edit1.Text(), c.Typed);
    }
    if (c.TypedPort) {
      // Six is the length limit of the port field and more than the three or four digits it holds
      // here; the surplus backspaces find an empty field and change nothing.
      ASSERT_TRUE(backend_.TypeText(Form().Edit2, std::string(6, '\b') + c.TypedPort));
      ASSERT_EQ(Form().Edit2.Text(), c.TypedPort);
    }
    RunToEnd();

    // Saving must not create the key: where it was absent it has to be absent still, even after a
    // server was typed.
    EXPECT_EQ(fakes_.Registry.KeyExists(TRegistryRoot::LocalMachine, kPolicyKey), c.KeyExists);
    EXPECT_EQ(fakes_.Registry.Value(TRegistryRoot::LocalMachine, kPolicyKey, "AllowedServers"), c.ListAfter);
    const bool written = std::any_of(fakes_.Registry.Calls.begin(), fakes_.Registry.Calls.end(),
                                     [](const std::string& call) { return call.rfind("WriteString Allowed", 0) == 0; });
    // The list is written exactly when its text changes. A name already listed, or a list of "*",
    // must not cause a write of the same value.
    EXPECT_EQ(written, c.ListAfter != c.List);
    EXPECT_EQ(Boxes().size(), boxes_before);
    const std::vector<std::string> lines = SettingsLines();
    // The settings file gets the typed server in all the cases, including those where the list
    // refuses it: the two are decided separately.
    const std::string saved = std::string("LastServer=") + (c.Typed ? c.Typed : "time.example");
    EXPECT_NE(std::find(lines.begin(), lines.end(), saved), lines.end());
    EXPECT_EQ(lines.size(), 14u);  // every setting saved
  }
}

// The server is added once: saving it again finds it on the list.
TEST_F(ConfiguratorTest, TheTypedServerIsAllowedOnce) {
  fakes_.Registry.Keys[{TRegistryRoot::LocalMachine, "SOFTWARE\\Horalink"}]["AllowedServers"] = "ntp1.example";
  for (int run = 0; run < 2; ++run) {
    // The file is put back to old.example for the second run. Otherwise the server would count as
    // read from the file and be skipped for that reason, and the search of the list would go
    // untested.
    GivenSettings({"[Settings]", "LastServer=old.example"});
    Start();
    ASSERT_TRUE(backend_.TypeText(Form().Edit1, std::string(11, '\b') + "time.example"));
    RunToEnd();
  }
  // The key is asked for as "Software" although it was set up as "SOFTWARE"; registry key names do
  // not depend on case.
  EXPECT_EQ(fakes_.Registry.Value(TRegistryRoot::LocalMachine, "Software\\Horalink", "AllowedServers"),
            "ntp1.example;time.example");
  // Nothing clears the call log between the two runs, so a count of 1 covers both: the first run
  // wrote the list and the second left it alone.
  EXPECT_EQ(std::count(fakes_.Registry.Calls.begin(), fakes_.Registry.Calls.end(),
                       "WriteString AllowedServers=ntp1.example;time.example"),
            1);
}

}  // namespace
}  // namespace horalink::configurator
