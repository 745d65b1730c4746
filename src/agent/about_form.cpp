// TForm3: the Agent's About window.
#include "agent/about_form.h"

#include "product/product_info.h"

namespace horalink::agent {

// Builds the About window wholly in code: the constructor sets the frame, fills the button, label,
// memo and picture, and hooks their events to the private handlers. The button and Esc both end in
// Close, and FormClose then decides what becomes of the form. The shell is only kept by reference
// here and is first used when the picture is clicked.
TForm3::TForm3(ui::TApplication& application, platform::IShell& shell)
    : TForm(application, "TForm3"), shell_(shell) {
  SetCaption("О программе...");
  SetBorderStyle(ui::TFormBorderStyle::Dialog);
  SetBorderIcons(ui::TBorderIcons{.SystemMenu = true, .Minimize = false, .Maximize = false});
  SetPosition(ui::TFormPosition::ScreenCenter);
  SetClientSize(390, 190);
  SetFont(ui::TFont{.Name = "Tahoma", .Height = ui::PointsToPixels(8), .Bold = false});

  Button1.SetCaption("ОК");  // Cyrillic О and К
  Button1.SetBounds(168, 155, 75, 25);
  Button1.SetTabOrder(0);
  Button1.SetDefault(true);
  Button1.SetCancel(true);  // Esc closes the window too
  Button1.OnClick = [this](ui::TComponent&) { Button1Click(); };

  // With a fixed size the caption is centred across the whole 273-wide box, which shares its left
  // edge and width with the memo below.
  Label1.SetAutoSize(false);
  Label1.SetCaption(HORALINK_AGENT_NAME "  версия " HORALINK_VERSION);
  Label1.SetBounds(96, 8, 273, 19);
  Label1.SetAlignment(ui::TAlignment::Center);
  Label1.SetFont(ui::TFont{.Name = "Tahoma", .Height = 16, .Bold = true});

  Memo1.SetBounds(96, 48, 273, 81);
  Memo1.SetTabOrder(1);
  Memo1.SetReadOnly(true);
  Memo1.SetAlignment(ui::TAlignment::Center);
  Memo1.SetScrollBars(ui::TScrollBars::Vertical);
  Memo1.SetWordWrap(true);
  Memo1.Lines().Assign({"Программа для выполнения синхронизации ", "времени по расписанию.", "",
                        "Является частью пакета " HORALINK_PRODUCT_NAME ".", "", product::kMakerNoticeLine1,
                        product::kMakerNoticeLine2});

  Image1.SetBounds(13, 57, 64, 64);
  Image1.SetPicture(ui::TIcon{kProgramIcon, 64});
  Image1.SetCursor(ui::TCursor::Help);
  Image1.SetHint("Посетить сайт разработчика");
  Image1.SetShowHint(true);
  Image1.OnClick = [this](ui::TComponent&) { Image1Click(); };

  OnClose = [this](ui::TComponent&, ui::TCloseAction& action) { FormClose(action); };
}

void TForm3::Button1Click() { Close(); }

// Free has the closed window destroyed rather than hidden, so whoever opened it must not use it
// after it closes.
void TForm3::FormClose(ui::TCloseAction& action) { action = ui::TCloseAction::Free; }

void TForm3::Image1Click() {
  shell_.Execute(Application().Handle(), "", product::kMakerSite, "", "", platform::kShowNormal);
}

}  // namespace horalink::agent
