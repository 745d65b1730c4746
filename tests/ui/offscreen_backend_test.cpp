// The offscreen backend itself: virtual time to the millisecond, the busy
// program, what the screen mirrors, placement, and the records of message
// boxes, balloons, tray pictures and popup menus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/application.h"
#include "ui/button.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/image_list.h"
#include "ui/menu_item.h"
#include "ui/offscreen/offscreen_backend.h"
#include "ui/popup_menu.h"
#include "ui/timer.h"
#include "ui/tray_icon.h"

namespace horalink::testing {
namespace {

using ui::offscreen::TOffscreenBackend;

// Uses the backend directly, without the driver of the rule tests. The members depend on their
// order: the application is built on the backend and the form is created by the application, and
// they are destroyed the other way round. Each test gets a new fixture, so its virtual clock
// starts at 0 and the expected times are absolute. The form is the first one created and so the
// main form.
class OffscreenBackendTest : public ::testing::Test {
 protected:
  TOffscreenBackend backend;
  ui::TApplication app{backend};
  ui::TForm& form = app.CreateForm<ui::TForm>("Form1");
};

// A day has 86400000 ms, and 86400000 / 20000 gives 4320 ticks. The last one is due exactly at the
// end, so AdvanceTime() has to include the moment it stops at.
TEST_F(OffscreenBackendTest, DayOfATwentySecondTimerFiresEveryTwentySeconds) {
  ui::TTimer timer(form, "DailyTimer");
  timer.SetInterval(20000);
  std::vector<uint64_t> ticks;
  timer.OnTimer = [&](ui::TComponent&) { ticks.push_back(backend.Now()); };
  backend.AdvanceTime(86400000);
  ASSERT_EQ(ticks.size(), 4320u);
  EXPECT_EQ(ticks.front(), 20000u);
  EXPECT_EQ(ticks.back(), 86400000u);
  // Compares neighbouring ticks, which shows that no drift builds up and is evened out later.
  for (size_t i = 1; i < ticks.size(); ++i) {
    ASSERT_EQ(ticks[i] - ticks[i - 1], 20000u) << "tick " << i;
  }
}

TEST_F(OffscreenBackendTest, TimersFireInOrderOfDueTimeThenOfStarting) {
  ui::TTimer slow(form, "Slow");
  ui::TTimer fast(form, "Fast");
  ui::TTimer twin(form, "Twin");
  slow.SetInterval(300);
  fast.SetInterval(200);
  twin.SetInterval(300);  // started after Slow: fires after it at the same time
  std::vector<std::string> fired;
  auto log = [&](ui::TComponent& sender) { fired.push_back(sender.Name() + "@" + std::to_string(backend.Now())); };
  // One handler serves all three timers and tells them apart by the sender's name.
  slow.OnTimer = fast.OnTimer = twin.OnTimer = log;
  backend.AdvanceTime(600);
  // At 600 all three are due together. The tie goes by the order of starting, so Fast comes
  // between Slow and Twin even though it last fired at 400 and they at 300.
  EXPECT_EQ(fired, (std::vector<std::string>{"Fast@200", "Slow@300", "Twin@300", "Fast@400", "Slow@600",
                                             "Fast@600", "Twin@600"}));
}

TEST_F(OffscreenBackendTest, TickHandlerThatRestartsItsTimerStartsAFullPeriodAfterItsOwnWork) {
  ui::TTimer timer(form, "MinutesTimer");
  timer.SetInterval(600000);
  std::vector<uint64_t> ticks;
  timer.OnTimer = [&](ui::TComponent&) {
    // Switching off and on again makes this a new start. The tick at 600000 works until 601000,
    // and a full period from there leads to 1201000.
    timer.SetEnabled(false);
    ticks.push_back(backend.Now());
    backend.AdvanceTime(1000);  // an exchange that waits out its timeout
    timer.SetEnabled(true);
  };
  backend.AdvanceTime(1300000);
  EXPECT_EQ(ticks, (std::vector<uint64_t>{600000, 1201000}));
}

TEST_F(OffscreenBackendTest, IntervalChangedInsideTheTickRestartsFromTheTick) {
  // The daily poll: after a synchronisation the interval grows by a minute.
  ui::TTimer timer(form, "DailyTimer");
  timer.SetInterval(20000);
  std::vector<uint64_t> ticks;
  timer.OnTimer = [&](ui::TComponent&) {
    ticks.push_back(backend.Now());
    if (ticks.size() == 1) {
      // The new interval is 20000 + 60000 = 80000. Counted from the tick at 20000, the next one is
      // due at 100000.
      timer.SetInterval(timer.Interval() + 60000);
    } else {
      // Back to the short interval: from 100000 the next tick is due at 120000, the very end of
      // the time advanced.
      timer.SetInterval(20000);
    }
  };
  backend.AdvanceTime(120000);
  EXPECT_EQ(ticks, (std::vector<uint64_t>{20000, 100000, 120000}));
}

TEST_F(OffscreenBackendTest, TicksMissedWhileTheProgramIsBusyMergeIntoOne) {
  ui::TTimer flash(form, "FlashTimer");
  flash.SetInterval(500);
  std::vector<uint64_t> ticks;
  flash.OnTimer = [&](ui::TComponent&) { ticks.push_back(backend.Now()); };
  ui::TButton button(form, "Button1");
  // Time that passes inside a handler is time in which the program is busy, so timers that fall
  // due have to wait until the handler returns.
  button.OnClick = [&](ui::TComponent&) { backend.AdvanceTime(1700); };  // blocks 1.7 s
  form.Show();
  // Moves the click to 100, so the handler ends at 1800, between two due times. That is how the
  // checks can tell a kept phase, with the next tick at 2000, from a period restarted at 1800,
  // which would lead to 2300.
  backend.AdvanceTime(100);
  ASSERT_TRUE(backend.Click(button));
  // Due at 500, 1000, 1500 while busy: one tick when the handler returned,
  // then the timer keeps its own phase.
  EXPECT_EQ(ticks, std::vector<uint64_t>{1800});
  backend.AdvanceTime(200);
  EXPECT_EQ(ticks, (std::vector<uint64_t>{1800, 2000}));
}

TEST_F(OffscreenBackendTest, ScreenMirrorsWhatTheProgramSets) {
  ui::TEdit edit(form, "Edit1");
  edit.SetBounds(102, 23, 103, 21);
  edit.SetText("127.0.0.1");
  // The edit has no window until its form is shown, and asking for its mirror before that throws.
  EXPECT_THROW(backend.MirrorOf(edit), std::logic_error) << "no window before it is needed";
  form.SetCaption("Horalink v1.0 - Конфигуратор");
  form.SetClientSize(475, 424);
  form.Show();
  // These values were set before there was a window, so they must be handed over when it is
  // created. The changes further down are made to an existing window and have to reach it one by
  // one.
  EXPECT_EQ(backend.MirrorOf(edit).Text, "127.0.0.1");
  EXPECT_EQ(backend.MirrorOf(edit).Bounds, (ui::TRect{102, 23, 103, 21}));
  edit.SetText("time.local");
  edit.SetBounds(10, 20, 30, 40);
  edit.SetMaxLength(6);
  // The limit of 6 does not shorten the ten characters already set by the program.
  EXPECT_EQ(backend.MirrorOf(edit).Text, "time.local");
  EXPECT_EQ(backend.MirrorOf(edit).Bounds, (ui::TRect{10, 20, 30, 40}));
  EXPECT_EQ(backend.MirrorOf(edit).MaxLength, 6);
  EXPECT_EQ(backend.MirrorOf(form).Caption, "Horalink v1.0 - Конфигуратор");
  EXPECT_EQ(backend.MirrorOf(form).ClientSize, (ui::TSize{475, 424}));
  EXPECT_NE(form.Handle(), 0u);
  EXPECT_NE(form.Handle(), app.Handle());
}

TEST_F(OffscreenBackendTest, FormsAreCentredOnTheScreenOrOnTheMainForm) {
  backend.SetWorkArea(ui::TRect{0, 0, 1280, 1000});
  form.SetClientSize(480, 400);
  form.SetPosition(ui::TFormPosition::ScreenCenter);
  form.Show();
  // Half of what is left over on each axis: (1280 - 480) / 2 = 400 and (1000 - 400) / 2 = 300.
  EXPECT_EQ(backend.MirrorOf(form).Position, (ui::TPoint{400, 300}));

  auto& about = app.CreateForm<ui::TForm>("AboutForm");
  about.SetClientSize(380, 200);
  about.SetPosition(ui::TFormPosition::MainFormCenter);
  about.Show();
  // The main form's centre is at 400 + 240 = 640 and 300 + 200 = 500. Taking off half of 380 by
  // 200 gives 450 and 400.
  EXPECT_EQ(backend.MirrorOf(about).Position, (ui::TPoint{450, 400}));

  auto& fixed = app.CreateForm<ui::TForm>("FixedForm");
  fixed.SetLeftTop(5, 6);
  fixed.Show();
  EXPECT_EQ(backend.MirrorOf(fixed).Position, (ui::TPoint{5, 6}));
}

TEST_F(OffscreenBackendTest, MessageBoxesAreRecordedAndAnsweredByScriptOrByTheirDefaultButton) {
  // Has to be queued before the call, since MessageBox() blocks; the step runs while the box is
  // open and its answer becomes the return value.
  backend.QueueStep([&] { EXPECT_TRUE(backend.AnswerMessageBox(ui::kIdNo)); });
  EXPECT_EQ(app.MessageBox("Сохранить?", "Horalink", ui::kMbYesNo | ui::kMbIconQuestion), ui::kIdNo);
  // No step is left to answer this box, so the backend takes the default button and the call still
  // returns.
  EXPECT_EQ(app.MessageBox("Время синхронизировано успешно", "Horalink", ui::kMbOk | ui::kMbIconInformation),
            ui::kIdOk);
  EXPECT_FALSE(backend.AnswerMessageBox(ui::kIdOk)) << "no box open";
  // The answer given with no box open is refused and leaves no record.
  ASSERT_EQ(backend.MessageBoxes().size(), 2u);
  EXPECT_EQ(backend.MessageBoxes()[1].Text, "Время синхронизировано успешно");
  // No form has been shown in this test, so the boxes belong to the application window.
  EXPECT_EQ(backend.MessageBoxes()[1].Owner, TOffscreenBackend::kApplicationHandle);
  EXPECT_EQ(backend.MessageBoxes()[1].Answer, ui::kIdOk);
  // Unanswered, the default button: the first, or the second when asked for.
  EXPECT_EQ(app.MessageBox("Сохранить?", "Horalink", ui::kMbYesNo), ui::kIdYes);
  EXPECT_EQ(app.MessageBox("Сохранить?", "Horalink", ui::kMbYesNo | ui::kMbDefButton2), ui::kIdNo);
  EXPECT_EQ(app.MessageBox("Продолжить?", "Horalink", ui::kMbOkCancel | ui::kMbDefButton2), ui::kIdCancel);
}

// A form whose tray icon has two pictures, index 0 for normal and 1 for flash, that change every
// 500 ms once animation is on. The icon is made visible last, when its pictures are already in
// place.
class TFlashingTray : public ui::TForm {
 public:
  explicit TFlashingTray(ui::TApplication& application) : TForm(application, "TrayForm") {
    AnimImages.Add("TRAY_NORMAL");
    AnimImages.Add("TRAY_FLASH");
    TrayIcon.SetIcons(&AnimImages);
    TrayIcon.SetAnimateInterval(500);
    TrayIcon.BalloonTitle = "Horalink Agent";
    TrayIcon.SetVisible(true);
  }
  ui::TTrayIcon TrayIcon{*this, "TrayIcon"};
  ui::TImageList AnimImages{*this, "AnimImages"};
};

TEST_F(OffscreenBackendTest, TrayIconTooltipIsTheTitleUnlessItHasAHint) {
  app.SetTitle("Horalink Agent v1.0");
  auto& tray = app.CreateForm<TFlashingTray>();
  // The icon appears as soon as the form is created; the form itself does not have to be shown.
  EXPECT_TRUE(backend.MirrorOf(tray.TrayIcon).Visible);
  EXPECT_EQ(backend.MirrorOf(tray.TrayIcon).Tip, "Horalink Agent v1.0");
  // This icon belongs to the image list, so an update that looked just at the form's direct
  // components would miss it.
  ui::TTrayIcon owned_deeper(tray.AnimImages, "OwnedDeeper");  // not owned by the form itself
  owned_deeper.SetVisible(true);
  app.SetTitle("Horalink Agent v1.1");
  EXPECT_EQ(backend.MirrorOf(tray.TrayIcon).Tip, "Horalink Agent v1.1") << "the tooltip follows the title";
  EXPECT_EQ(backend.MirrorOf(owned_deeper).Tip, "Horalink Agent v1.1") << "whoever owns the icon";
  tray.TrayIcon.SetHint("Своя подсказка");
  EXPECT_EQ(backend.MirrorOf(tray.TrayIcon).Tip, "Своя подсказка");
  // With a hint of its own the icon no longer follows the title, so this change must leave the
  // tooltip alone.
  app.SetTitle("Horalink Agent v1.2");
  EXPECT_EQ(backend.MirrorOf(tray.TrayIcon).Tip, "Своя подсказка");
  EXPECT_EQ(backend.MirrorOf(tray.TrayIcon).Icon.ResourceName, "TRAY_NORMAL");
}

TEST_F(OffscreenBackendTest, BalloonUsesItsPropertiesAndNeedsAVisibleIcon) {
  auto& tray = app.CreateForm<TFlashingTray>();
  tray.TrayIcon.BalloonFlags = ui::TBalloonFlags::Error;
  tray.TrayIcon.BalloonHint = "Время не синхронизировано ";
  tray.TrayIcon.ShowBalloonHint();
  tray.TrayIcon.SetVisible(false);
  // Called with the icon hidden, this adds no balloon and raises no error, so the count below
  // stays at 1.
  tray.TrayIcon.ShowBalloonHint();
  ASSERT_EQ(backend.Balloons().size(), 1u);
  const auto& balloon = backend.Balloons()[0];
  EXPECT_EQ(balloon.TrayIcon, "TrayIcon");
  EXPECT_EQ(balloon.Title, "Horalink Agent");
  // The trailing space of the hint is kept; the text is passed on as it was set.
  EXPECT_EQ(balloon.Text, "Время не синхронизировано ");
  EXPECT_EQ(balloon.Flags, ui::TBalloonFlags::Error);
  // The test sets no timeout, so this is the default.
  EXPECT_EQ(balloon.Timeout, 3000u);
  EXPECT_FALSE(backend.MirrorOf(tray.TrayIcon).Visible);
}

TEST_F(OffscreenBackendTest, AnimationAlternatesThePicturesAndStoppingKeepsTheOneShown) {
  auto& tray = app.CreateForm<TFlashingTray>();
  // Whatever was recorded while the form was being created is skipped, so that the list below
  // covers the animation alone.
  const size_t before = backend.TrayIconChanges().size();
  tray.TrayIcon.SetAnimate(true);
  backend.AdvanceTime(1600);  // pictures change at 500, 1000, 1500
  // Stops at 1600, just after the flash picture came up. The 5000 ms that follow must bring no
  // further change.
  tray.TrayIcon.SetAnimate(false);
  backend.AdvanceTime(5000);
  std::vector<std::string> shown;
  for (size_t i = before; i < backend.TrayIconChanges().size(); ++i) {
    const auto& change = backend.TrayIconChanges()[i];
    shown.push_back(change.Icon.ResourceName + "@" + std::to_string(change.Time));
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"TRAY_FLASH@500", "TRAY_NORMAL@1000", "TRAY_FLASH@1500"}));
  // Stopping does not go back to the first picture, so a program that wants the normal one has to
  // select it, as the next step does.
  EXPECT_EQ(tray.TrayIcon.IconIndex(), 1);
  tray.TrayIcon.SetIconIndex(0);
  EXPECT_EQ(backend.MirrorOf(tray.TrayIcon).Icon.ResourceName, "TRAY_NORMAL");
}

TEST_F(OffscreenBackendTest, AnimateSetAgainDoesNotRestartItsPeriod) {
  auto& tray = app.CreateForm<TFlashingTray>();
  tray.TrayIcon.SetAnimate(true);
  backend.AdvanceTime(300);
  // The program may set this again at any time. If that restarted the period, the first change
  // would come at 300 + 500 = 800 and the index would still be 0 at 550.
  tray.TrayIcon.SetAnimate(true);
  backend.AdvanceTime(250);  // 550: the first change came at 500
  EXPECT_EQ(tray.TrayIcon.IconIndex(), 1);
}

TEST_F(OffscreenBackendTest, RightClickBringsTheProgramForwardAndRecordsThePopup) {
  // Adds a menu with one item to the flashing tray. The base constructor has finished by then, so
  // the icon is already visible when it gets its menu.
  struct TMenuTray : TFlashingTray {
    explicit TMenuTray(ui::TApplication& application) : TFlashingTray(application) {
      N1.SetCaption("&Открыть отчет");
      Menu.Add(N1);
      TrayIcon.SetPopupMenu(&Menu);
    }
    ui::TPopupMenu Menu{*this, "TrayPopupMenu"};
    ui::TMenuItem N1{*this, "N1"};
  };
  auto& tray = app.CreateForm<TMenuTray>();
  // Queued first because the right click does not return until the menu closes; the step picks the
  // item while the menu is open.
  backend.QueueStep([&] { EXPECT_TRUE(backend.ChooseMenuItem(tray.N1)); });
  ASSERT_TRUE(backend.RightClickTrayIcon(tray.TrayIcon, ui::TPoint{1250, 1010}));
  // The program asks for the foreground exactly once per popup.
  EXPECT_EQ(backend.ForegroundRequests(), 1);
  ASSERT_EQ(backend.Popups().size(), 1u);
  EXPECT_EQ(backend.Popups()[0].Menu, "TrayPopupMenu");
  EXPECT_EQ(backend.Popups()[0].At, (ui::TPoint{1250, 1010}));
  EXPECT_EQ(backend.Popups()[0].Chosen, "N1");
}

TEST_F(OffscreenBackendTest, ModalLoopWithoutStepsEndsAsCancelled) {
  form.Show();
  auto& dialog = app.CreateForm<ui::TForm>("Dialog");
  // With nothing queued, no step could ever close the dialog. The backend then ends the loop as
  // cancelled, so the call returns.
  EXPECT_EQ(dialog.ShowModal(), ui::kMrCancel);
  EXPECT_FALSE(dialog.Visible());
  // Ending the loop this way must still give the main form its input back.
  EXPECT_TRUE(form.Enabled());
}

TEST_F(OffscreenBackendTest, DefaultSystemCommandsMinimiseAndRestore) {
  form.Show();
  ASSERT_TRUE(backend.ChooseSystemCommand(form, ui::kScMinimize));
  EXPECT_TRUE(backend.MirrorOf(form).Minimized);
  ASSERT_TRUE(backend.ChooseSystemCommand(form, ui::kScRestore));
  EXPECT_FALSE(backend.MirrorOf(form).Minimized);
  // Neither command has a handler here, so both are passed on to the default handling, in the
  // order they were chosen.
  EXPECT_EQ(backend.MirrorOf(form).DefaultSysCommands, (std::vector<uint32_t>{ui::kScMinimize, ui::kScRestore}));
}

}  // namespace
}  // namespace horalink::testing
