// The tray menu and the windows it opens: the log viewers, the clear
// command, the About windows, the Configurator and the date and time
// settings by the shell, and the exit.
#include "agent/about_form.h"
#include "agent/log_form.h"
#include "agent_fixture.h"
#include "platform/ansi_code_page.h"
#include "product/product_info.h"

namespace horalink::testing {
namespace {

// The forms of a kind that exist now.
template <class T>
std::vector<T*> FormsOf(ui::TApplication& application) {
  // Keeps the order of the application's list, which the tests rely on: index 0 is the form opened
  // first. The pointers own nothing and dangle once their form closes, so the list is collected
  // again after each opening or closing.
  std::vector<T*> found;
  for (ui::TForm* form : application.Forms()) {
    if (auto* typed = dynamic_cast<T*>(form)) found.push_back(typed);
  }
  return found;
}

TEST_F(AgentTest, TheTrayMenuHasItsItemsInOrder) {
  agent::TForm1& form = Start();
  struct TItem {
    const char* Name;
    const char* Caption;
    int Picture;
  };
  // The order here is the order on screen, which does not follow the numbers in the names.
  // Separators are items with the caption "-" and no picture (-1).
  const TItem expected[] = {
      {"N1", "&Открыть отчет", 2}, {"N2", "О&чистить отчет", 1},     {"N8", "О програ&мме...", 6},
      {"N3", "-", -1},             {"N6", "От&крыть конфигуратор", 4}, {"N7", "Н&астроить дату/время", 5},
      {"N5", "-", -1},             {"N4", "В&ыход", 0},
  };
  const auto& items = form.TrayPopupMenu.Items();
  // Has to stop the test on a mismatch, since the loop uses the menu's size to index the expected
  // array.
  ASSERT_EQ(items.size(), std::size(expected));
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i]->Name(), expected[i].Name);
    EXPECT_EQ(items[i]->Caption(), expected[i].Caption);
    EXPECT_EQ(items[i]->ImageIndex(), expected[i].Picture);
    // The first item is the bold default one, and a double click on the tray icon does the same as
    // choosing it: it opens a log viewer.
    EXPECT_EQ(items[i]->Default(), i == 0);
  }
  // The menu uses pictures 0, 1, 2, 4, 5 and 6 of these seven; removing the unused 3 would shift
  // the ones after it.
  EXPECT_EQ(form.TrayImageList.Count(), 7);
  EXPECT_EQ(form.AnimImages.Count(), 2);
  EXPECT_EQ(form.TrayIcon.AnimateInterval(), 500u);
}

TEST_F(AgentTest, OpeningTheLogShowsAViewerOfTheLinesAndCreatesAMissingLog) {
  agent::TForm1& form = Start();
  ChooseFromTrayMenu(form.N1);
  auto viewers = FormsOf<agent::TForm2>(application_);
  ASSERT_EQ(viewers.size(), 1u);
  EXPECT_TRUE(viewers[0]->Visible());
  EXPECT_EQ(viewers[0]->Memo1.Lines().Count(), 0);
  EXPECT_EQ(LogBytes(), "");

  // Replaces the log behind the open viewer's back. The second line ends in a bare line feed, and
  // the memo is expected to show it with a full CR LF.
  fakes_.Files.Files[kLogPath] = platform::Utf8ToAnsi("09.12.2025  12:00:00  Время не синхронизировано\r\nb\n");
  ASSERT_TRUE(backend_.DoubleClickTrayIcon(form.TrayIcon));
  viewers = FormsOf<agent::TForm2>(application_);
  // Opening the log again adds a second viewer rather than reusing or refreshing the first.
  ASSERT_EQ(viewers.size(), 2u);
  EXPECT_EQ(backend_.MirrorOf(viewers[1]->Memo1).Text, "09.12.2025  12:00:00  Время не синхронизировано\r\nb\r\n");
  EXPECT_EQ(viewers[0]->Memo1.Lines().Count(), 0);  // not refreshed
}

// A full log opens at its end: the newest line in view, the caret after it.
TEST_F(AgentTest, TheViewerOpensAtTheNewestLine) {
  std::string log;
  // Plain ASCII with CR LF endings comes back from the memo unchanged, so the byte length of the
  // file is also the caret position after its last line.
  for (int line = 1; line <= 1000; ++line) log += "line " + std::to_string(line) + "\r\n";
  fakes_.Files.Files[kLogPath] = log;
  agent::TForm1& form = Start();
  ChooseFromTrayMenu(form.N1);
  agent::TForm2& viewer = *FormsOf<agent::TForm2>(application_).at(0);
  const ui::offscreen::TControlMirror& memo = backend_.MirrorOf(viewer.Memo1);
  ASSERT_EQ(memo.Text, log);
  EXPECT_EQ(memo.Caret, log.size());
  EXPECT_EQ(backend_.FocusedControl(), &viewer.Button1) << "the focus stays on the first button";
}

TEST_F(AgentTest, TheViewerLooksAsDescribed) {
  agent::TForm1& form = Start();
  ChooseFromTrayMenu(form.N1);
  agent::TForm2& viewer = *FormsOf<agent::TForm2>(application_).at(0);
  EXPECT_EQ(viewer.Caption(), "Просмотр отчета");
  // The layout is symmetrical, so a change of width has to move several controls: the memo leaves
  // 8 on both sides (8 + 412 + 8 = 428), and the buttons leave 40 on both sides (243 + 145 = 388).
  EXPECT_EQ(viewer.ClientWidth(), 428);
  EXPECT_EQ(viewer.ClientHeight(), 300);
  EXPECT_EQ(viewer.BorderStyle(), ui::TFormBorderStyle::Single);
  EXPECT_EQ(viewer.BorderIcons(), (ui::TBorderIcons {true, true, false}));
  EXPECT_EQ(viewer.Position(), ui::TFormPosition::ScreenCenter);
  EXPECT_EQ(viewer.Font(), (ui::TFont {"Tahoma", 11, false}));
  EXPECT_EQ(viewer.Button1.Caption(), "&Закрыть");
  EXPECT_EQ(viewer.Button1.BoundsRect(), (ui::TRect {40, 251, 145, 33}));
  EXPECT_EQ(viewer.Button2.Caption(), "&Очистить");
  EXPECT_EQ(viewer.Button2.BoundsRect(), (ui::TRect {243, 251, 145, 33}));
  EXPECT_EQ(viewer.Memo1.BoundsRect(), (ui::TRect {8, 8, 412, 225}));
  EXPECT_TRUE(viewer.Memo1.ReadOnly());
  EXPECT_EQ(viewer.Memo1.ScrollBars(), ui::TScrollBars::Vertical);
  EXPECT_FALSE(viewer.Memo1.WordWrap());
  EXPECT_EQ(viewer.TabSequence(), (std::vector<ui::TControl*> {&viewer.Button1, &viewer.Button2, &viewer.Memo1}));
  // Button1 answers Esc but is not the default button, although it comes first in the tab order.
  EXPECT_EQ(viewer.DefaultButton(), nullptr);
  EXPECT_EQ(viewer.CancelButton(), &viewer.Button1);  // Esc closes the viewer
}

TEST_F(AgentTest, ThreeViewersCloseEachAloneByEscTheButtonOrTheCloseBox) {
  agent::TForm1& form = Start();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(backend_.DoubleClickTrayIcon(form.TrayIcon));
  auto viewers = FormsOf<agent::TForm2>(application_);
  ASSERT_EQ(viewers.size(), 3u);
  ASSERT_TRUE(backend_.PressEscape(*viewers[0]));
  // Pointers from the first collection identify the survivors. The closed viewer is gone from the
  // application's list at once, so its own pointer must not be used again.
  EXPECT_EQ(FormsOf<agent::TForm2>(application_), (std::vector<agent::TForm2*> {viewers[1], viewers[2]}));
  ASSERT_TRUE(backend_.Click(viewers[1]->Button1));
  EXPECT_EQ(FormsOf<agent::TForm2>(application_), (std::vector<agent::TForm2*> {viewers[2]}));
  ASSERT_TRUE(backend_.PressCloseBox(*viewers[2]));
  EXPECT_TRUE(FormsOf<agent::TForm2>(application_).empty());
  // Closing the last viewer must leave the Agent running in the tray; only closing the main window
  // or choosing the exit item ends it.
  EXPECT_FALSE(application_.Terminated());
}

TEST_F(AgentTest, ClearingEmptiesTheLogWithoutAWindowWhileOpenViewersKeepTheirLines) {
  fakes_.Files.Files[kLogPath] = "a\r\nb\r\n";
  agent::TForm1& form = Start();
  ChooseFromTrayMenu(form.N1);
  // Counted after the viewer has opened, so that any form created by the clear command alone would
  // show up as a difference.
  const size_t forms_before = application_.Forms().size();
  ChooseFromTrayMenu(form.N2);
  EXPECT_EQ(LogBytes(), "");
  EXPECT_EQ(application_.Forms().size(), forms_before);  // no hidden viewer
  agent::TForm2& viewer = *FormsOf<agent::TForm2>(application_).at(0);
  // A viewer holds a copy of the lines read when it opened, so emptying the file does not reach
  // it.
  EXPECT_EQ(viewer.Memo1.Lines().Count(), 2);
  // Clear, then a synchronisation: exactly the new line.
  form.ReportSyncOutcome(ResultOf(true));
  EXPECT_EQ(LogLines().size(), 1u);
}

TEST_F(AgentTest, TheViewersClearEmptiesItsMemoAndTheLogAndKeepsTheLinesWhenItCannot) {
  fakes_.Files.Files[kLogPath] = "a\r\nb\r\n";
  agent::TForm1& form = Start();
  ASSERT_TRUE(backend_.DoubleClickTrayIcon(form.TrayIcon));
  ASSERT_TRUE(backend_.DoubleClickTrayIcon(form.TrayIcon));
  auto viewers = FormsOf<agent::TForm2>(application_);
  // The file now has three lines while both viewers still hold two, which lets the checks below
  // tell the file from the memos.
  form.ReportSyncOutcome(ResultOf(true));  // a line logged after the viewer opened
  // Makes the clearing of the file fail. The memo is emptied all the same, the file keeps its
  // three lines, and the user gets one message box with the reason.
  fakes_.Files.ReadOnly.insert(kLogPath);
  ASSERT_TRUE(backend_.Click(viewers[0]->Button2));
  EXPECT_EQ(viewers[0]->Memo1.Lines().Count(), 0);
  EXPECT_EQ(LogLines().size(), 3u);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].Text, "Cannot create file \"C:\\Program Files\\Horalink\\Log.txt\". Access is denied.");
  fakes_.Files.ReadOnly.clear();
  // The same viewer can try again once the file is writable, even though its memo is already
  // empty.
  ASSERT_TRUE(backend_.Click(viewers[0]->Button2));
  EXPECT_EQ(LogBytes(), "");
  EXPECT_EQ(viewers[1]->Memo1.Lines().Count(), 2);
}

TEST_F(AgentTest, TheAboutWindowLooksAsDescribedAndEachClosesAlone) {
  agent::TForm1& form = Start();
  ChooseFromTrayMenu(form.N8);
  ChooseFromTrayMenu(form.N8);
  auto abouts = FormsOf<agent::TForm3>(application_);
  ASSERT_EQ(abouts.size(), 2u);
  agent::TForm3& about = *abouts[0];
  EXPECT_TRUE(about.Visible());
  EXPECT_EQ(about.Caption(), "О программе...");
  EXPECT_EQ(about.ClientWidth(), 390);
  EXPECT_EQ(about.ClientHeight(), 190);
  EXPECT_EQ(about.BorderStyle(), ui::TFormBorderStyle::Dialog);
  EXPECT_EQ(about.BorderIcons(), (ui::TBorderIcons {true, false, false}));
  EXPECT_EQ(about.Label1.Caption(), "Horalink Agent  версия 1.0");
  EXPECT_EQ(about.Label1.BoundsRect(), (ui::TRect {96, 8, 273, 19}));
  EXPECT_EQ(about.Label1.Font(), (ui::TFont {"Tahoma", 16, true}));
  EXPECT_FALSE(about.Label1.AutoSize());
  EXPECT_EQ(about.Label1.Alignment(), ui::TAlignment::Center);
  // These are the Cyrillic letters O and K, written as escapes because they look just like the
  // Latin ones; a caption typed in Latin letters would not compare equal.
  EXPECT_EQ(about.Button1.Caption(), "\u041E\u041A");
  EXPECT_EQ(about.Button1.BoundsRect(), (ui::TRect {168, 155, 75, 25}));
  // One button serves as both default and cancel button, so Enter and Esc each close the window.
  EXPECT_EQ(about.DefaultButton(), &about.Button1);
  EXPECT_EQ(about.CancelButton(), &about.Button1);  // Esc closes it
  EXPECT_EQ(about.Memo1.BoundsRect(), (ui::TRect {96, 48, 273, 81}));
  // The space at the end of the first line and the empty lines are part of the expected text.
  EXPECT_EQ(about.Memo1.Lines().Lines(),
            (std::vector<std::string> {"Программа для выполнения синхронизации ", "времени по расписанию.", "",
                                       "Является частью пакета Horalink.", "", product::kMakerNoticeLine1,
                                       product::kMakerNoticeLine2}));
  EXPECT_TRUE(about.Memo1.ReadOnly());
  EXPECT_TRUE(about.Memo1.WordWrap());
  EXPECT_EQ(about.Memo1.Alignment(), ui::TAlignment::Center);
  EXPECT_EQ(about.TabSequence(), (std::vector<ui::TControl*> {&about.Button1, &about.Memo1}));
  EXPECT_EQ(about.Image1.BoundsRect(), (ui::TRect {13, 57, 64, 64}));
  EXPECT_EQ(about.Image1.Picture(), (ui::TIcon {"MAINICON", 64}));
  EXPECT_EQ(about.Image1.Cursor(), ui::TCursor::Help);
  EXPECT_EQ(about.Image1.Hint(), "Посетить сайт разработчика");

  // Enter closes one, Esc the other.
  ASSERT_TRUE(backend_.Focus(about.Button1));
  ASSERT_TRUE(backend_.PressEnter(about));
  EXPECT_EQ(FormsOf<agent::TForm3>(application_), (std::vector<agent::TForm3*> {abouts[1]}));
  // From here on only the second window may be used: the reference taken above belongs to the form
  // that Enter has just closed.
  ASSERT_TRUE(backend_.Click(abouts[1]->Image1));
  ASSERT_EQ(fakes_.Shell.Calls.size(), 1u);
  // The site is opened on behalf of the application's handle and with an empty verb, unlike the
  // tray commands, which pass the main form's handle and "open".
  EXPECT_EQ(fakes_.Shell.Calls[0], (TShellCall {ui::offscreen::TOffscreenBackend::kApplicationHandle, "",
                                                product::kMakerSite, "", "", 1}));
  ASSERT_TRUE(backend_.PressEscape(*abouts[1]));
  EXPECT_TRUE(FormsOf<agent::TForm3>(application_).empty());
}

TEST_F(AgentTest, TheConfiguratorStartsByItsFullPathAndTheDateSettingsByControl) {
  agent::TForm1& form = Start();
  ChooseFromTrayMenu(form.N6);
  ChooseFromTrayMenu(form.N7);
  ASSERT_EQ(fakes_.Shell.Calls.size(), 2u);
  // The full path ties the start to the Agent's own folder, so the current directory and the
  // search path have no say in which program runs.
  EXPECT_EQ(fakes_.Shell.Calls[0],
            (TShellCall {form.Handle(), "open", "C:\\Program Files\\Horalink\\Horalink.exe", "", "", 1}));
  // The system program is also named by its full path. "date/time" is its parameter, and the
  // system folder is passed as the working directory.
  EXPECT_EQ(fakes_.Shell.Calls[1], (TShellCall {form.Handle(), "open", "C:\\Windows\\system32\\control.exe", "date/time",
                                          "C:\\Windows\\system32\\", 5}));
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(AgentTest, ExitEndsTheAgentWithItsWindowsAndNoMoreAttempts) {
  // With a period of 60 s, two more attempts would fall into the 120 s advanced at the end if the
  // timer outlived the exit.
  Settings({{"SyncMethod", "1"}, {"MinutesTimerInterval", "60"}});
  agent::TForm1& form = Start();
  ASSERT_TRUE(backend_.DoubleClickTrayIcon(form.TrayIcon));
  ChooseFromTrayMenu(form.N8);
  ChooseFromTrayMenu(form.N4);
  // The exit only marks the application as ended. The open viewer and About window are destroyed
  // when Run returns, so the loop has to be entered before the forms are counted.
  EXPECT_TRUE(application_.Terminated());
  application_.Run();  // the loop ends at once and the windows go
  EXPECT_TRUE(application_.Forms().empty());
  Advance(120 * 1000);
  // The one attempt is the start-up attempt of interval mode.
  EXPECT_EQ(Attempts(), 1u);
}

// The attempt runs off the window's thread: while it waits on a silent
// server the tray menu opens and its exit ends the Agent at once; the
// attempt's end is never reported.
TEST_F(AgentTest, WhileAnAttemptWaitsTheMenuAnswersAndExitDoesNotWaitForIt) {
  LetAttemptsRun();
  Settings({{"SyncMethod", "1"}, {"LastTimeOut", "1500"}});
  ServerSilent();
  agent::TForm1& form = Start();
  // Confirms that the attempt is still waiting; if it had already finished, the rest of the test
  // would prove nothing.
  EXPECT_TRUE(form.AttemptTask.Running());
  ASSERT_TRUE(backend_.DoubleClickTrayIcon(form.TrayIcon));
  EXPECT_EQ(FormsOf<agent::TForm2>(application_).size(), 1u);
  ChooseFromTrayMenu(form.N4);
  EXPECT_TRUE(application_.Terminated());
  // The work is still pending after the exit was chosen, which shows that the exit did not wait
  // for the server.
  EXPECT_EQ(backend_.UnfinishedBackgroundWork(), 1u);
  application_.Run();
  EXPECT_TRUE(application_.Forms().empty());
  // Neither a log line nor a balloon may appear, because the form that would report the outcome
  // has gone.
  EXPECT_TRUE(LogLines().empty());
  EXPECT_TRUE(Balloons().empty());
}

}  // namespace
}  // namespace horalink::testing
