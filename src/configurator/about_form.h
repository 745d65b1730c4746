// TForm2, the Configurator's About window: the program's picture, which
// opens the maker's web site, its name, what it does and the maker's notice.
#pragma once

#include "platform/services.h"
#include "ui/application.h"
#include "ui/button.h"
#include "ui/form.h"
#include "ui/image.h"
#include "ui/label.h"
#include "ui/static_text.h"

namespace horalink::configurator {

// The name of the program's icon resource, which the About window shows at 128 pixels.
inline constexpr char kProgramIcon[] = "MAINICON";

class TForm2 : public ui::TForm {
 public:
  TForm2(ui::TApplication& application, const platform::TServices& services);

  // In tab order: the button first, then the notice lines; the picture and
  // the labels take no focus.
  ui::TButton Button1{*this, "Button1"};
  ui::TStaticText StaticText1{*this, "StaticText1"};
  ui::TStaticText StaticText2{*this, "StaticText2"};
  ui::TImage Image1{*this, "Image1"};
  ui::TLabel Label1{*this, "Label1"};
  ui::TLabel Label2{*this, "Label2"};

  // Opens the maker's web site; the window stays open.
  void Image1Click(ui::TComponent& Sender);
  // Closes the window, which ends its modal showing; it stays for the next one.
  void Button1Click(ui::TComponent& Sender);

 private:
  platform::TServices services_;
};

}  // namespace horalink::configurator
