// The gallery window: layout, handlers, tray icon and menu.
#include "gallery_form.h"

#include "platform/exception.h"

namespace horalink::gallery {

// Builds the whole window in the constructor: bounds and texts first, then the timer, pictures,
// menu and tray icon, and last the form's own events. Most handlers report by writing to
// StatusBar1, so one line of text shows a test which action ran. The system menu entries and the
// tray icon wait for OnCreate. The handlers capture this, so they hold only while the form stays
// at the address where it was built.
TGalleryForm::TGalleryForm(ui::TApplication& application) : TForm(application, "GalleryForm") {
  SetCaption(kCaption);
  SetClientSize(520, 400);
  SetPosition(ui::TFormPosition::ScreenCenter);
  SetBorderIcons(ui::TBorderIcons{true, true, false});

  GroupBox1.SetBounds(8, 8, 250, 110);
  GroupBox1.SetCaption("Сервер времени");
  Label1.SetBounds(12, 24, 0, 0);
  Label1.SetCaption("&Адрес:");
  Edit1.SetBounds(120, 20, 118, 21);
  Edit1.SetText("127.0.0.1");
  Label2.SetBounds(12, 52, 0, 0);
  Label2.SetCaption("&Порт:");
  Edit2.SetBounds(120, 48, 60, 21);
  Edit2.SetMaxLength(5);
  Edit2.SetText("123");
  // The key goes on by reference, so Edit2KeyPress can change what the field receives.
  Edit2.OnKeyPress = [this](ui::TComponent&, char32_t& key) { Edit2KeyPress(key); };
  CheckBox1.SetBounds(12, 80, 230, 17);
  CheckBox1.SetCaption("&Журнал синхронизации");
  CheckBox1.OnClick = [this](ui::TComponent&) {
    StatusBar1.SetSimpleText(CheckBox1.Checked() ? "Журнал: включён" : "Журнал: выключен");
  };

  GroupBox2.SetBounds(266, 8, 246, 110);
  GroupBox2.SetCaption("Расписание");
  const char* schedules[] = {"&Каждые N секунд", "Каждый &час", "Раз в &сутки", "При входе в &систему"};
  ui::TRadioButton* radios[] = {&RadioButton1, &RadioButton2, &RadioButton3, &RadioButton4};
  for (int i = 0; i < 4; ++i) {
    // Rows 22 pixels apart: the tops are 20, 42, 64 and 86, and the last button ends at 103,
    // inside the box's height of 110.
    radios[i]->SetBounds(12, 20 + 22 * i, 226, 17);
    radios[i]->SetCaption(schedules[i]);
    // i is captured by value because the handler runs long after the loop; the text counts from 1,
    // so RadioButton3 reports 3.
    radios[i]->OnClick = [this, i](ui::TComponent&) {
      StatusBar1.SetSimpleText("Расписание: " + std::to_string(i + 1));
    };
  }

  // Auto size is turned off so that the label keeps its 250 pixels and the text has a width to be
  // centred in.
  Label3.SetAutoSize(false);
  Label3.SetBounds(8, 126, 250, 17);
  Label3.SetAlignment(ui::TAlignment::Center);
  Label3.SetFont(ui::TFont{"Tahoma", 11, true});
  Label3.SetCaption("Жирная надпись по центру");
  Label4.SetWordWrap(true);
  Label4.SetBounds(8, 148, 250, 0);
  Label4.SetCaption("Длинная надпись, которая переносится по словам в пределах своей ширины.");
  StaticText1.SetBounds(266, 126, 246, 17);
  StaticText1.SetAlignment(ui::TAlignment::Center);
  StaticText1.SetCaption("Статический текст");

  Memo1.SetBounds(266, 148, 246, 90);
  Memo1.SetReadOnly(true);
  Memo1.SetScrollBars(ui::TScrollBars::Vertical);
  Memo1.Lines().Assign({"17.12.2026 10:00:00 Время синхронизировано", "17.12.2026 11:00:00 Сервер не ответил",
                        "Третья строка", "Четвёртая строка", "Пятая строка", "Шестая строка"});

  Image1.SetBounds(8, 200, 32, 32);
  Image1.SetPicture(ui::TIcon{"GALLERY_CLOCK", 32});
  Image1.SetCursor(ui::TCursor::Help);
  Image1.SetHint("Подсказка к картинке");
  Image1.SetShowHint(true);
  Image1.OnClick = [this](ui::TComponent&) { StatusBar1.SetSimpleText("Картинка нажата"); };
  Label5.SetBounds(48, 210, 0, 0);
  Label5.SetCaption("Тиков таймера: 0");

  Button1.SetBounds(8, 250, 120, 25);
  Button1.SetCaption("&Синхронизировать");
  Button1.OnClick = [this](ui::TComponent&) { Button1Click(); };
  Button2.SetBounds(136, 250, 120, 25);
  Button2.SetCaption("Применить");
  Button2.SetDefault(true);
  Button2.OnClick = [this](ui::TComponent&) { StatusBar1.SetSimpleText("Применено"); };
  Button3.SetBounds(264, 250, 120, 25);
  Button3.SetCaption("Отмена");
  Button3.SetCancel(true);
  Button3.OnClick = [this](ui::TComponent&) { StatusBar1.SetSimpleText("Отменено"); };
  Button4.SetBounds(392, 250, 120, 25);
  Button4.SetCaption("О&шибка");
  Button4.OnClick = [this](ui::TComponent&) { Button4Click(); };
  Button5.SetBounds(8, 282, 180, 25);
  Button5.SetCaption("Показать &уведомление");
  Button5.OnClick = [this](ui::TComponent&) { Button5Click(); };
  Button6.SetBounds(196, 282, 120, 25);
  Button6.SetCaption("&Мигать");
  Button6.OnClick = [this](ui::TComponent&) { Button6Click(); };

  // Comes before the first status text, so the bar starts with "Готово" even if checking the
  // button runs its OnClick.
  RadioButton1.SetChecked(true);
  // 381 + 19 = 400, so the bar ends at the bottom of the client area set above.
  StatusBar1.SetBounds(0, 381, 520, 19);
  StatusBar1.SetSimpleText("Готово");

  Timer1.SetInterval(1000);
  Timer1.OnTimer = [this](ui::TComponent&) { Timer1Timer(); };

  ImageList1.Add("GALLERY_ONE");
  ImageList1.Add("GALLERY_TWO");
  ImageList2.Add("GALLERY_CLOCK");
  ImageList2.Add("GALLERY_SETTINGS");

  N1.SetCaption("&Синхронизировать");
  // Menu indexes count in ImageList2, attached below, in the order of its Add calls: 0 is
  // GALLERY_CLOCK and 1 is GALLERY_SETTINGS. ImageList1 serves the tray icon alone.
  N1.SetImageIndex(0);
  N1.SetDefault(true);
  N1.OnClick = [this](ui::TComponent&) { StatusBar1.SetSimpleText("Меню: синхронизировать"); };
  N2.SetCaption("-");
  N3.SetCaption("&Настройки");
  N3.SetImageIndex(1);
  N3.OnClick = [this](ui::TComponent&) { StatusBar1.SetSimpleText("Меню: настройки"); };
  N4.SetCaption("-");
  N5.SetCaption("В&ыход");
  N5.OnClick = [this](ui::TComponent&) { Application().Terminate(); };
  PopupMenu1.SetImages(&ImageList2);
  // The order of this list is the order in which the items are added, with the "-" items between
  // the commands.
  for (ui::TMenuItem* item : {&N1, &N2, &N3, &N4, &N5}) PopupMenu1.Add(*item);

  TrayIcon1.SetIcons(&ImageList1);
  TrayIcon1.SetHint(kTitle);
  TrayIcon1.SetPopupMenu(&PopupMenu1);
  TrayIcon1.SetAnimateInterval(1000);
  TrayIcon1.OnDblClick = [this](ui::TComponent&) { TrayIcon1DblClick(); };

  OnCreate = [this](ui::TComponent&) { FormCreate(); };
  OnSysCommand = [this](uint32_t command) { FormSysCommand(command); };
}

void TGalleryForm::FormCreate() {
  AppendToSystemMenu(ui::TSystemMenuItemKind::Separator, 0, "");
  // FormSysCommand compares against this same id, so the two must stay equal.
  AppendToSystemMenu(ui::TSystemMenuItemKind::String, kAboutCommand, "О программе...");
  TrayIcon1.SetVisible(true);
}

void TGalleryForm::Edit2KeyPress(char32_t& key) {
  // Digits and Backspace only, as a port field takes them.
  if (!((key >= U'0' && key <= U'9') || key == 8)) key = 0;
}

void TGalleryForm::Button1Click() { StatusBar1.SetSimpleText("Порт: " + Edit2.Text()); }

// Nothing here catches it: the exception leaves the OnClick handler for the code that called it,
// carrying the text the tests look for.
void TGalleryForm::Button4Click() { throw Exception(kErrorMessage); }

void TGalleryForm::Button5Click() {
  TrayIcon1.BalloonTitle = "Horalink";
  TrayIcon1.BalloonHint = "Время синхронизировано";
  TrayIcon1.BalloonFlags = ui::TBalloonFlags::Info;
  // Shows the balloon from the three fields, so they are filled first.
  TrayIcon1.ShowBalloonHint();
}

void TGalleryForm::Button6Click() {
  // Each click flips the state. The status text then reads it back from the icon, so it reports
  // what the icon holds.
  TrayIcon1.SetAnimate(!TrayIcon1.Animate());
  StatusBar1.SetSimpleText(TrayIcon1.Animate() ? "Значок мигает" : "Значок не мигает");
}

void TGalleryForm::Timer1Timer() {
  // Counted before the caption is set, so the first tick shows 1 after the constructor's 0.
  ++ticks_;
  Label5.SetCaption("Тиков таймера: " + std::to_string(ticks_));
}

void TGalleryForm::FormSysCommand(uint32_t command) {
  if (command == kAboutCommand) {
    Application().MessageBox(kAboutText, kAboutCaption, ui::kMbOk | ui::kMbIconInformation);
  } else {
    // Every other command has to be passed on, or closing, moving and the rest of the system menu
    // would stop working.
    DefaultSysCommand(command);
  }
}

void TGalleryForm::TrayIcon1DblClick() {
  // The text is set before Show, so a form brought back from hiding already carries it.
  StatusBar1.SetSimpleText("Двойной щелчок по значку");
  Show();
}

}  // namespace horalink::gallery
