// The gallery: one window with every kind of control of the component
// layer, a tray icon with a two-picture animation and a popup menu. The
// end-to-end tests of the Win32 backend drive it; its screenshots show how
// the layer looks. Not shipped.
#pragma once

#include <string>

#include "ui/application.h"
#include "ui/button.h"
#include "ui/check_box.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/group_box.h"
#include "ui/image.h"
#include "ui/image_list.h"
#include "ui/label.h"
#include "ui/memo.h"
#include "ui/menu_item.h"
#include "ui/popup_menu.h"
#include "ui/radio_button.h"
#include "ui/static_text.h"
#include "ui/status_bar.h"
#include "ui/timer.h"
#include "ui/tray_icon.h"

namespace horalink::gallery {

// The gallery's texts that the tests look for.
inline constexpr char kTitle[] = "Галерея Horalink";
inline constexpr char kCaption[] = "Галерея элементов";
inline constexpr char kAboutCaption[] = "О программе";
inline constexpr char kAboutText[] = "Галерея элементов Horalink";
inline constexpr char kErrorMessage[] = "Проверка ошибки";
inline constexpr uint32_t kAboutCommand = 1025;

class TGalleryForm : public ui::TForm {
 public:
  explicit TGalleryForm(ui::TApplication& application);

  ui::TGroupBox GroupBox1{*this, "GroupBox1"};
  ui::TLabel Label1{GroupBox1, "Label1"};
  ui::TEdit Edit1{GroupBox1, "Edit1"};
  ui::TLabel Label2{GroupBox1, "Label2"};
  ui::TEdit Edit2{GroupBox1, "Edit2"};
  ui::TCheckBox CheckBox1{GroupBox1, "CheckBox1"};
  ui::TGroupBox GroupBox2{*this, "GroupBox2"};
  ui::TRadioButton RadioButton1{GroupBox2, "RadioButton1"};
  ui::TRadioButton RadioButton2{GroupBox2, "RadioButton2"};
  ui::TRadioButton RadioButton3{GroupBox2, "RadioButton3"};
  ui::TRadioButton RadioButton4{GroupBox2, "RadioButton4"};
  ui::TLabel Label3{*this, "Label3"};
  ui::TLabel Label4{*this, "Label4"};
  ui::TStaticText StaticText1{*this, "StaticText1"};
  ui::TMemo Memo1{*this, "Memo1"};
  ui::TImage Image1{*this, "Image1"};
  ui::TLabel Label5{*this, "Label5"};
  ui::TButton Button1{*this, "Button1"};
  ui::TButton Button2{*this, "Button2"};
  ui::TButton Button3{*this, "Button3"};
  ui::TButton Button4{*this, "Button4"};
  ui::TButton Button5{*this, "Button5"};
  ui::TButton Button6{*this, "Button6"};
  ui::TStatusBar StatusBar1{*this, "StatusBar1"};
  ui::TTimer Timer1{*this, "Timer1"};
  ui::TImageList ImageList1{*this, "ImageList1"};  // the tray icon's two pictures
  ui::TImageList ImageList2{*this, "ImageList2"};  // the menu's pictures
  ui::TPopupMenu PopupMenu1{*this, "PopupMenu1"};
  ui::TMenuItem N1{*this, "N1"};
  ui::TMenuItem N2{*this, "N2"};
  ui::TMenuItem N3{*this, "N3"};
  ui::TMenuItem N4{*this, "N4"};
  ui::TMenuItem N5{*this, "N5"};
  ui::TTrayIcon TrayIcon1{*this, "TrayIcon1"};

 private:
  void FormCreate();
  void Edit2KeyPress(char32_t& key);
  void Button1Click();
  void Button4Click();
  void Button5Click();
  void Button6Click();
  void Timer1Timer();
  void FormSysCommand(uint32_t command);
  void TrayIcon1DblClick();

  int ticks_ = 0;
};

}  // namespace horalink::gallery
