// The gallery on the Win32 backend, driven from outside as a user drives
// it: what its windows show, typing, clicks, keys, the system menu, message
// boxes, the tray icon with its menu, balloon and animation. Screenshots go
// to the run's artifacts.
// The gallery's form first: the Windows headers would rename the
// component layer's MessageBox method.
#include "gallery_form.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "driver/message_box.h"
#include "driver/popup_menu.h"
#include "driver/program.h"
#include "driver/screen_pixels.h"
#include "driver/screenshot.h"
#include "driver/tray_icon.h"
#include "driver/window.h"

namespace horalink::e2e {
namespace {

class GalleryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = std::make_unique<TProgram>(PathNextToTest("gallery.exe"));
    form_ = std::make_unique<TWindow>(program_->WaitForWindow(gallery::kCaption));
    // Up and idle: its handlers answer.
    form_->Sync();
  }

  void TearDown() override {
    if (program_->Running()) program_->Terminate();
  }

  TWindow& Form() { return *form_; }
  TWindow Control(const std::string& name) { return form_->Control(name); }
  std::string Status() { return Control("StatusBar1").Text(); }
  DWORD Process() const { return program_->ProcessId(); }

  std::unique_ptr<TProgram> program_;
  std::unique_ptr<TWindow> form_;
};

TEST_F(GalleryTest, ControlsShowTheirCyrillicTextsAndState) {
  struct TExpected {
    const char* Name;
    const char* Text;
  };
  const TExpected expected[] = {
      {"GroupBox1", "Сервер времени"},
      {"Label1", "&Адрес:"},
      {"Edit1", "127.0.0.1"},
      {"Label2", "&Порт:"},
      {"Edit2", "123"},
      {"CheckBox1", "&Журнал синхронизации"},
      {"GroupBox2", "Расписание"},
      {"RadioButton1", "&Каждые N секунд"},
      {"RadioButton4", "При входе в &систему"},
      {"Label3", "Жирная надпись по центру"},
      {"StaticText1", "Статический текст"},
      {"Button1", "&Синхронизировать"},
      {"Button2", "Применить"},
      {"StatusBar1", "Готово"},
  };
  EXPECT_EQ(Form().Text(), gallery::kCaption);
  EXPECT_EQ(Form().Name(), "GalleryForm");
  for (const TExpected& control : expected) {
    EXPECT_EQ(Control(control.Name).Text(), control.Text) << control.Name;
  }
  EXPECT_EQ(Control("Memo1").Text().rfind("17.12.2026 10:00:00 Время синхронизировано\r\n", 0), 0u);
  EXPECT_TRUE(Control("RadioButton1").Checked());
  for (const char* name : {"RadioButton2", "RadioButton3", "RadioButton4", "CheckBox1"}) {
    EXPECT_FALSE(Control(name).Checked()) << name;
  }
  EXPECT_TRUE(Control("Button1").Enabled());
  EXPECT_TRUE(Control("Memo1").Visible());
  // Controls inside a group box are placed in its client area.
  const RECT radio = Control("RadioButton2").BoundsInParent();
  const unsigned dpi = Form().Dpi();
  EXPECT_EQ(radio.left, MulDiv(12, dpi, 96));
  EXPECT_EQ(radio.top, MulDiv(42, dpi, 96));
  TakeScreenshot("gallery", Form().ScreenRect());
}

TEST_F(GalleryTest, TypingPassesTheKeyPressHookAndTheTypingLimit) {
  TWindow port = Control("Edit2");
  ASSERT_TRUE(port.Click());
  // Letters are refused by the hook; the field takes five characters; Backspace passes.
  ASSERT_TRUE(port.Type("4a5б6\b7"));
  EXPECT_EQ(port.Text(), "12347");
  // The program reads what the user typed.
  ASSERT_TRUE(Control("Button1").Click());
  EXPECT_EQ(Status(), "Порт: 12347");
}

TEST_F(GalleryTest, CheckBoxAndRadioButtonsChangeOnlyThroughTheModel) {
  TWindow box = Control("CheckBox1");
  ASSERT_TRUE(box.Click());
  EXPECT_TRUE(box.Checked());
  EXPECT_EQ(Status(), "Журнал: включён");
  ASSERT_TRUE(box.Click());
  EXPECT_FALSE(box.Checked());
  EXPECT_EQ(Status(), "Журнал: выключен");

  ASSERT_TRUE(Control("RadioButton3").Click());
  EXPECT_TRUE(Control("RadioButton3").Checked());
  EXPECT_FALSE(Control("RadioButton1").Checked());
  EXPECT_EQ(Status(), "Расписание: 3");
  // A click on the selected radio button runs nothing.
  Form().PressEscape();
  ASSERT_EQ(Status(), "Отменено");
  ASSERT_TRUE(Control("RadioButton3").Click());
  EXPECT_EQ(Status(), "Отменено");
  EXPECT_TRUE(Control("RadioButton3").Checked());
}

TEST_F(GalleryTest, EnterEscapeAndAccessKeys) {
  ASSERT_TRUE(Control("Edit1").Click());
  Form().PressEnter();
  EXPECT_EQ(Status(), "Применено");  // the default button
  Form().PressEscape();
  EXPECT_EQ(Status(), "Отменено");  // the cancel button
  ASSERT_TRUE(Control("Button1").Click());
  Form().PressEnter();
  EXPECT_EQ(Status(), "Порт: 123");  // the focused button, not the default one

  Form().PressAlt(U'ж');
  EXPECT_TRUE(Control("CheckBox1").Checked());
  Form().PressAlt(U'Ч');  // access keys ignore case
  EXPECT_TRUE(Control("RadioButton2").Checked());
  EXPECT_FALSE(Control("RadioButton1").Checked());
}

TEST_F(GalleryTest, SystemMenuCommandOpensTheAboutBox) {
  Form().ChooseSystemCommand(gallery::kAboutCommand);
  TMessageBox box = TMessageBox::Find(gallery::kAboutCaption, Process());
  EXPECT_EQ(box.Text(), gallery::kAboutText);
  EXPECT_EQ(box.Icon(), static_cast<unsigned>(MB_ICONINFORMATION));
  EXPECT_EQ(box.ButtonCaptions(), "ОК");  // Cyrillic, in the Russian locale
  TakeScreenshot("about-box", Grown(box.ScreenRect(), 4));
  box.Press(IDOK);
  EXPECT_FALSE(TMessageBox::IsOpen(gallery::kAboutCaption, Process()));
}

TEST_F(GalleryTest, AnErrorInAHandlerShowsOneErrorBoxAndTheProgramGoesOn) {
  ASSERT_TRUE(Control("Button4").Click());
  TMessageBox box = TMessageBox::Find(gallery::kTitle, Process());
  EXPECT_EQ(box.Text(), std::string(gallery::kErrorMessage) + ".");
  EXPECT_EQ(box.Icon(), static_cast<unsigned>(MB_ICONERROR));
  EXPECT_EQ(box.ButtonCaptions(), "ОК");  // Cyrillic, in the Russian locale
  TakeScreenshot("error-box", Grown(box.ScreenRect(), 4));
  box.Press(IDOK);
  ASSERT_TRUE(Control("Button2").Click());
  EXPECT_EQ(Status(), "Применено");
  EXPECT_TRUE(program_->Running());
}

TEST_F(GalleryTest, TimerTicksAndImageTakesClicks) {
  TWindow ticks = Control("Label5");
  EXPECT_TRUE(WaitUntil([&] { return ticks.Text() == "Тиков таймера: 2"; }, 5000)) << ticks.Text();
  ASSERT_TRUE(Control("Image1").Click());
  EXPECT_EQ(Status(), "Картинка нажата");
}

TEST_F(GalleryTest, TrayIconDoubleClickAndPopupMenu) {
  TTrayIcon icon = TTrayIcon::Find("TrayIcon1", Process());
  icon.Click();  // a single left click does nothing
  EXPECT_EQ(Status(), "Готово");
  icon.DoubleClick();
  EXPECT_EQ(Status(), "Двойной щелчок по значку");

  TPopupMenu menu = icon.RightClick();
  TakeScreenshot("tray-menu", Grown(menu.ScreenRect(), 4));
  menu.Choose(1);  // the second item that is not a separator line
  Form().Sync();
  EXPECT_EQ(Status(), "Меню: настройки");

  icon.RightClick().Choose(0);
  Form().Sync();
  EXPECT_EQ(Status(), "Меню: синхронизировать");

  icon.RightClick().Dismiss();
  Form().Sync();
  EXPECT_EQ(Status(), "Меню: синхронизировать");
  EXPECT_FALSE(TPopupMenu::IsOpen(Process()));
}

TEST_F(GalleryTest, BalloonAndTheTwoPictureAnimation) {
  const RECT area = TTrayIcon::NotificationArea();
  ASSERT_GT(area.right - area.left, 0) << "no notification area on this desktop";
  // The gallery's icon is the only one: the right end of the taskbar.
  const int icon_size = GetSystemMetrics(SM_CXSMICON) + 4;
  const RECT picture{area.right - icon_size, area.top, area.right, area.bottom};

  ASSERT_TRUE(Control("Button5").Click());
  const RECT balloon = TTrayIcon::WaitForBalloon(15000);
  TakeScreenshot("tray-balloon", Grown(Union(balloon, picture), 4));

  const uint64_t still = ScreenFingerprint(picture);
  TakeScreenshot("tray-picture-1", picture);
  ASSERT_TRUE(Control("Button6").Click());
  EXPECT_EQ(Status(), "Значок мигает");
  // The two pictures show in turn, and nothing else; each is photographed
  // as soon as it shows.
  std::set<uint64_t> seen{still};
  for (int i = 0; i < 30; ++i) {
    const uint64_t now = ScreenFingerprint(picture);
    if (seen.insert(now).second) TakeScreenshot("tray-picture-" + std::to_string(seen.size()), picture);
    Sleep(100);
  }
  EXPECT_EQ(seen.size(), 2u);

  // Stopped, it keeps the picture it shows.
  ASSERT_TRUE(Control("Button6").Click());
  EXPECT_EQ(Status(), "Значок не мигает");
  Sleep(100);
  const uint64_t stopped = ScreenFingerprint(picture);
  Sleep(1200);
  EXPECT_EQ(ScreenFingerprint(picture), stopped);
}

TEST_F(GalleryTest, IconStaysUsableAfterTaskbarCreated) {
  const RECT area = TTrayIcon::NotificationArea();
  const int icon_size = GetSystemMetrics(SM_CXSMICON) + 4;
  const RECT picture{area.right - icon_size, area.top, area.right, area.bottom};
  const uint64_t before = ScreenFingerprint(picture);
  // What Explorer broadcasts when it starts again.
  TTrayIcon icon = TTrayIcon::Find("TrayIcon1", Process());
  PostMessageW(icon.CallbackWindow(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  SyncWith(icon.CallbackWindow());
  Sleep(300);
  EXPECT_EQ(ScreenFingerprint(picture), before) << "the icon is still shown, once";
  ASSERT_TRUE(Control("Button5").Click());
  TTrayIcon::WaitForBalloon(15000);
  icon.DoubleClick();
  EXPECT_EQ(Status(), "Двойной щелчок по значку");
}

TEST_F(GalleryTest, TrayMenuExitEndsTheProgram) {
  TTrayIcon::Find("TrayIcon1", Process()).RightClick().Choose(2);
  ASSERT_TRUE(program_->WaitForExit());
  EXPECT_EQ(program_->ExitCode(), 0u);
}

TEST_F(GalleryTest, CloseBoxEndsTheProgram) {
  Form().Close();
  ASSERT_TRUE(program_->WaitForExit());
  EXPECT_EQ(program_->ExitCode(), 0u);
}

}  // namespace
}  // namespace horalink::e2e
