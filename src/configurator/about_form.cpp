// TForm2: layout and handlers of the About window.
#include "configurator/about_form.h"

#include "platform/shell.h"
#include "product/product_info.h"

namespace horalink::configurator {

// Lays out a fixed-size dialog and wires its two clicks: the picture hands the maker's site to the
// shell through the stored services, and the button closes the window. All positions are set here,
// in client coordinates, so moving one control means checking its neighbours.
TForm2::TForm2(ui::TApplication& application, const platform::TServices& services)
    : TForm(application, "Form2"), services_(services) {
  SetCaption("О программе...");
  SetClientSize(382, 200);
  SetBorderStyle(ui::TFormBorderStyle::Dialog);
  SetBorderIcons(ui::TBorderIcons{.SystemMenu = true, .Minimize = false, .Maximize = false});
  SetPosition(ui::TFormPosition::MainFormCenter);
  SetFont(ui::TFont{"Tahoma", 11, false});

  Image1.SetBounds(8, 8, 128, 128);
  Image1.SetPicture(ui::TIcon{kProgramIcon, 128});
  Image1.SetCursor(ui::TCursor::Help);
  Image1.SetHint("Сайт разработчика программы");
  Image1.SetShowHint(true);

  // Automatic sizing goes off before the bounds are set, so the label keeps its 193 pixels and the
  // caption is centred in the same column as the texts below.
  Label1.SetAutoSize(false);
  Label1.SetBounds(160, 8, 193, 19);
  Label1.SetAlignment(ui::TAlignment::Center);
  Label1.SetFont(ui::TFont{"Tahoma", 16, true});
  Label1.SetCaption(HORALINK_PRODUCT_NAME " " HORALINK_VERSION);

  Label2.SetAutoSize(false);
  // The text takes four lines: at 41 pixels high its last word was cut off.
  // 56 holds them at 144 DPI too, and ends where StaticText1 begins.
  Label2.SetBounds(160, 40, 193, 56);
  Label2.SetAlignment(ui::TAlignment::Center);
  Label2.SetWordWrap(true);
  Label2.SetCaption("Программа для синхронизации времени на локальной машине с источником точного времени в сети.");

  StaticText1.SetBounds(160, 96, 193, 17);
  StaticText1.SetAlignment(ui::TAlignment::Center);
  StaticText1.SetCaption(product::kMakerNoticeLine1);
  // Ends at 119 + 17 = 136, level with the picture's bottom edge at 8 + 128.
  StaticText2.SetBounds(160, 119, 193, 17);
  StaticText2.SetAlignment(ui::TAlignment::Center);
  StaticText2.SetCaption(product::kMakerNoticeLine2);

  // Leaves 8 pixels to the right and below: 299 + 75 = 374 of 382, and 167 + 25 = 192 of 200.
  Button1.SetBounds(299, 167, 75, 25);
  Button1.SetCaption("OK");
  Button1.SetDefault(true);
  Button1.SetCancel(true);

  // Capturing this is sound because both controls are members of the form and go with it.
  Image1.OnClick = [this](ui::TComponent& sender) { Image1Click(sender); };
  Button1.OnClick = [this](ui::TComponent& sender) { Button1Click(sender); };
}

void TForm2::Image1Click(ui::TComponent& /*Sender*/) {
  services_.Shell.Execute(Application().Handle(), "", product::kMakerSite, "", "", platform::kShowNormal);
}

void TForm2::Button1Click(ui::TComponent& /*Sender*/) { Close(); }

}  // namespace horalink::configurator
