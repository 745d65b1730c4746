// The program's start-up sequence, the system-menu command and the modal
// About window.
#include <string>
#include <vector>

#include "configurator_fixture.h"
#include "product/product_info.h"

namespace horalink::configurator {
namespace {

// Plays the user on the offscreen backend, either through the whole entry point with RunProgram or
// through the fixture's Start, which makes the same two windows without running the loop. The
// message loop and the modal About window hold their caller until they end, so whatever must
// happen inside them is queued with QueueStep beforehand, and a queued step also closes the
// window. Flags set inside the steps are checked afterwards, since a step that never ran would
// otherwise pass unnoticed. Settings.ini, the shell and the Agents' windows are fakes, read back
// once the program has acted.
TEST_F(ConfiguratorTest, TheEntryPointTitlesTheProgramMakesBothWindowsAndSavesAtTheEnd) {
  application_ = std::make_unique<ui::TApplication>(backend_);
  bool checked = false;
  backend_.QueueStep([&] {
    const std::vector<ui::TForm*> forms = application_->Forms();
    // A failed ASSERT leaves just this lambda, not the test; checked then stays false and the
    // expectation after RunProgram fails as well.
    ASSERT_EQ(forms.size(), 2u);
    auto* main_form = dynamic_cast<TForm1*>(forms[0]);
    auto* about_form = dynamic_cast<TForm2*>(forms[1]);
    ASSERT_NE(main_form, nullptr);
    ASSERT_NE(about_form, nullptr);
    EXPECT_EQ(application_->MainForm(), main_form);
    EXPECT_EQ(backend_.ApplicationTitle(), "Horalink v1.0");
    EXPECT_TRUE(backend_.MirrorOf(*main_form).Visible);
    EXPECT_FALSE(about_form->Visible());
    // Centred on the work area (1280 x 1024 offscreen).
    const ui::TSize outer = main_form->Peer()->OuterSize();
    // The frame counts, hence the outer size: a window 600 wide overall would stand at (1280 -
    // 600) / 2 = 340.
    EXPECT_EQ(main_form->Left(), (1280 - outer.Width) / 2);
    EXPECT_EQ(main_form->Top(), (1024 - outer.Height) / 2);
    checked = true;
    // "Save and close" ends the message loop, so RunProgram returns, and writes the settings
    // counted below.
    backend_.Click(main_form->Button2);
  });
  RunProgram(*application_, fakes_.Bundle());
  EXPECT_TRUE(checked);
  EXPECT_TRUE(application_->Forms().empty());
  EXPECT_EQ(SettingsLines().size(), 14u);
}

// The installer's command: the Agents of this session are asked to close and
// waited for, no window is made and Settings.ini is neither read nor written;
// the exit code says whether one still runs. Anything more on the line is
// not the command, and the window opens as usual.
TEST_F(ConfiguratorTest, TheUnloadCommandClosesTheAgentsAndWaitsWithoutAWindow) {
  struct TCase {
    int StillRunning;
    int ExitCode;
  };
  for (const TCase& c : {TCase{0, 0}, TCase{1, 1}}) {
    SCOPED_TRACE(std::to_string(c.StillRunning) + " still running");
    // The fakes live through both passes, so the records of the first would spoil the exact
    // comparisons of the second.
    fakes_.Windows.Requests.clear();
    fakes_.Windows.Waits.clear();
    GivenSettings({"[Settings]", "SyncMethod=1"});
    fakes_.Process.CommandLine = std::string("\"C:\\Program Files\\Horalink\\Horalink.exe\" /unloadagents");
    fakes_.Windows.OpenWindows["HoralinkAgentTrayWindow"] = 2;
    fakes_.Windows.StillRunning = c.StillRunning;
    application_ = std::make_unique<ui::TApplication>(backend_);
    EXPECT_EQ(RunProgram(*application_, fakes_.Bundle()), c.ExitCode);
    // Two windows are open but one request is expected: it names the window class and covers every
    // window of it.
    EXPECT_EQ(fakes_.Windows.Requests, std::vector<std::string>{"HoralinkAgentTrayWindow"});
    EXPECT_EQ(fakes_.Windows.Waits, std::vector<int>{kUnloadAgentsWaitMs});
    // No window is left even in the pass where one Agent still runs, so the exit code has to come
    // from the wait and not from a count of windows.
    EXPECT_EQ(fakes_.Windows.OpenWindows["HoralinkAgentTrayWindow"], 0);
    EXPECT_TRUE(application_->Forms().empty());
    EXPECT_EQ(SettingsLines(), (std::vector<std::string>{"[Settings]", "SyncMethod=1"}));
  }
}

TEST_F(ConfiguratorTest, MoreThanTheUnloadCommandOpensTheWindow) {
  fakes_.Process.CommandLine = "\"C:\\Program Files\\Horalink\\Horalink.exe\" /unloadagents x";
  application_ = std::make_unique<ui::TApplication>(backend_);
  bool opened = false;
  backend_.QueueStep([&] {
    opened = application_->Forms().size() == 2;
    backend_.Click(dynamic_cast<TForm1*>(application_->Forms()[0])->Button2);
  });
  RunProgram(*application_, fakes_.Bundle());
  EXPECT_TRUE(opened);
  // With the extra word the Agents are left alone: the line is refused as a whole, not obeyed up
  // to the "x".
  EXPECT_TRUE(fakes_.Windows.Requests.empty());
}

TEST_F(ConfiguratorTest, SystemMenuEndsWithASeparatorAndTheAboutCommand) {
  Start();
  const std::vector<ui::TSystemMenuItem> expected{
      {ui::TSystemMenuItemKind::Separator, 0, ""},
      {ui::TSystemMenuItemKind::String, 1025, "О программе..."},
  };
  EXPECT_EQ(Form().SystemMenuItems(), expected);
  // The form's own list and the menu the backend received are compared separately, so an item that
  // is kept but not passed on is noticed.
  EXPECT_EQ(backend_.MirrorOf(Form()).SystemMenu, expected);
  // The standard commands keep their own handling; close ends the program and saves.
  ASSERT_TRUE(backend_.ChooseSystemCommand(Form(), ui::kScMinimize));
  EXPECT_EQ(backend_.MirrorOf(Form()).DefaultSysCommands, (std::vector<uint32_t>{ui::kScMinimize}));
  ASSERT_TRUE(backend_.ChooseSystemCommand(Form(), ui::kScClose));
  EXPECT_TRUE(application_->Terminated());
  // The windows are destroyed here and the fixture's pointers cleared, so Form() must not be used
  // after this call.
  RunToEnd();
  EXPECT_EQ(SettingsLines().size(), 14u);
}

TEST_F(ConfiguratorTest, AboutIsModalAndEachWayOfClosingItGivesTheInputBack) {
  Start();
  struct TWay {
    const char* Name;
    // A plain function pointer, which lambdas convert to only without captures; the backend and
    // the form therefore come in as arguments.
    bool (*Close)(ui::offscreen::TOffscreenBackend&, TForm2&);
  };
  const TWay ways[] = {
      {"OK", [](ui::offscreen::TOffscreenBackend& b, TForm2& f) { return b.Click(f.Button1); }},
      {"Enter", [](ui::offscreen::TOffscreenBackend& b, TForm2& f) { return b.PressEnter(f); }},
      {"Esc", [](ui::offscreen::TOffscreenBackend& b, TForm2& f) { return b.PressEscape(f); }},
      {"close box", [](ui::offscreen::TOffscreenBackend& b, TForm2& f) { return b.PressCloseBox(f); }},
  };
  for (const TWay& way : ways) {
    SCOPED_TRACE(way.Name);
    bool shown = false;
    // Has to be queued before the command is chosen: ChooseSystemCommand comes back only after the
    // modal window has closed, and this step is what closes it.
    backend_.QueueStep([&] {
      shown = backend_.MirrorOf(About()).Visible;
      EXPECT_TRUE(About().Modal());
      // The main window takes no input meanwhile.
      EXPECT_FALSE(backend_.MirrorOf(Form()).Enabled);
      EXPECT_FALSE(backend_.Click(Form().Button4));
      // Centred on the main window.
      const ui::TSize main_outer = Form().Peer()->OuterSize();
      const ui::TSize outer = About().Peer()->OuterSize();
      // With the main window at 100 and outer widths of 600 and 400, About would stand at 100 +
      // (600 - 400) / 2 = 200.
      EXPECT_EQ(About().Left(), Form().Left() + (main_outer.Width - outer.Width) / 2);
      EXPECT_EQ(About().Top(), Form().Top() + (main_outer.Height - outer.Height) / 2);
      EXPECT_EQ(About().ActiveControl(), &About().Button1);
      EXPECT_TRUE(way.Close(backend_, About()));
    });
    ASSERT_TRUE(backend_.ChooseSystemCommand(Form(), kAboutCommand));
    EXPECT_TRUE(shown);
    // The step was used up in this pass; one left over would run during the next way of closing
    // and blur its result.
    EXPECT_EQ(backend_.PendingSteps(), 0u);
    EXPECT_FALSE(backend_.MirrorOf(About()).Visible);
    EXPECT_TRUE(backend_.MirrorOf(Form()).Enabled);
    // The About command does not reach the default handling.
    EXPECT_TRUE(backend_.MirrorOf(Form()).DefaultSysCommands.empty());
  }
  EXPECT_EQ(application_->Forms().size(), 2u);  // the same window, shown again each time
}

TEST_F(ConfiguratorTest, AboutPictureOpensTheMakersSiteAndTheWindowStays) {
  Start();
  backend_.QueueStep([&] {
    ASSERT_TRUE(backend_.Click(About().Image1));
    EXPECT_TRUE(backend_.MirrorOf(About()).Visible);
  });
  // Runs in the same modal loop after the click on the picture, which leaves the window open;
  // without it nothing would close About.
  backend_.QueueStep([&] { backend_.PressEscape(About()); });
  ASSERT_TRUE(backend_.ChooseSystemCommand(Form(), kAboutCommand));
  // The call goes out under the application's handle with an empty operation, while the Agent's
  // start uses the main form's handle and "open".
  const testing::TShellCall expected{ui::offscreen::TOffscreenBackend::kApplicationHandle, "", product::kMakerSite,
                                     "", "", 1};
  EXPECT_EQ(fakes_.Shell.Calls, (std::vector<testing::TShellCall>{expected}));
}

TEST_F(ConfiguratorTest, AboutWindowIsLaidOutAsDesigned) {
  Start();
  TForm2& a = About();
  EXPECT_EQ(a.Caption(), "О программе...");
  EXPECT_EQ(a.ClientWidth(), 382);
  EXPECT_EQ(a.ClientHeight(), 200);
  EXPECT_EQ(a.BorderStyle(), ui::TFormBorderStyle::Dialog);
  EXPECT_EQ(a.BorderIcons(), (ui::TBorderIcons{.SystemMenu = true, .Minimize = false, .Maximize = false}));
  EXPECT_EQ(a.Position(), ui::TFormPosition::MainFormCenter);
  EXPECT_EQ(a.Font(), (ui::TFont{"Tahoma", 11, false}));

  // The rectangles here are left, top, width and height, in client coordinates. Button1 below
  // shows it: 299 + 75 = 374 and 167 + 25 = 192, which leaves 8 to the right and bottom edges of
  // 382 x 200.
  EXPECT_EQ(a.Image1.BoundsRect(), (ui::TRect{8, 8, 128, 128}));
  EXPECT_EQ(a.Image1.Picture(), (ui::TIcon{"MAINICON", 128}));
  EXPECT_EQ(a.Image1.Cursor(), ui::TCursor::Help);
  EXPECT_EQ(a.Image1.Hint(), "Сайт разработчика программы");
  EXPECT_TRUE(a.Image1.ShowHint());

  EXPECT_EQ(a.Label1.BoundsRect(), (ui::TRect{160, 8, 193, 19}));
  EXPECT_FALSE(a.Label1.AutoSize());
  EXPECT_EQ(a.Label1.Caption(), "Horalink 1.0");
  EXPECT_EQ(a.Label1.Alignment(), ui::TAlignment::Center);
  EXPECT_EQ(a.Label1.Font(), (ui::TFont{"Tahoma", 16, true}));

  // Ends at 40 + 56 = 96, just where StaticText1 begins, so a taller label would run into the
  // notice. AutoSize is off and the text wraps within this box.
  EXPECT_EQ(a.Label2.BoundsRect(), (ui::TRect{160, 40, 193, 56}));
  EXPECT_FALSE(a.Label2.AutoSize());
  EXPECT_TRUE(a.Label2.WordWrap());
  EXPECT_EQ(a.Label2.Alignment(), ui::TAlignment::Center);
  EXPECT_EQ(a.Label2.Caption(),
            "Программа для синхронизации времени на локальной машине с источником точного времени в сети.");

  EXPECT_EQ(a.StaticText1.BoundsRect(), (ui::TRect{160, 96, 193, 17}));
  EXPECT_EQ(a.StaticText1.Caption(), product::kMakerNoticeLine1);
  EXPECT_EQ(a.StaticText1.Alignment(), ui::TAlignment::Center);
  EXPECT_EQ(a.StaticText2.BoundsRect(), (ui::TRect{160, 119, 193, 17}));
  EXPECT_EQ(a.StaticText2.Caption(), product::kMakerNoticeLine2);
  EXPECT_EQ(a.StaticText2.Alignment(), ui::TAlignment::Center);

  EXPECT_EQ(a.Button1.BoundsRect(), (ui::TRect{299, 167, 75, 25}));
  EXPECT_EQ(a.Button1.Caption(), "OK");
  // Default and Cancel on the same button let both Enter and Esc close the window through it.
  EXPECT_TRUE(a.Button1.Default());
  EXPECT_TRUE(a.Button1.Cancel());
  std::vector<std::string> order;
  // Only the first three names are compared, so the picture and the labels may follow in any
  // order.
  for (ui::TControl* control : a.Controls()) order.push_back(control->Name());
  EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 3),
            (std::vector<std::string>{"Button1", "StaticText1", "StaticText2"}));
}

}  // namespace
}  // namespace horalink::configurator
