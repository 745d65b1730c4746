// TForm3: the Agent's About window: name, version, a short description and
// the maker's notice; its picture opens the maker's web site.
#pragma once

#include "platform/shell.h"
#include "ui/application.h"
#include "ui/button.h"
#include "ui/form.h"
#include "ui/image.h"
#include "ui/label.h"
#include "ui/memo.h"

namespace horalink::agent {

// The program icon's resource, which the About window shows at 64 px.
inline constexpr char kProgramIcon[] = "MAINICON";

class TForm3 : public ui::TForm {
 public:
  // shell must outlive the window.
  TForm3(ui::TApplication& application, platform::IShell& shell);

  ui::TButton Button1{*this, "Button1"};
  ui::TLabel Label1{*this, "Label1"};
  ui::TMemo Memo1{*this, "Memo1"};
  ui::TImage Image1{*this, "Image1"};

 private:
  void Button1Click();
  void FormClose(ui::TCloseAction& action);
  void Image1Click();

  platform::IShell& shell_;
};

}  // namespace horalink::agent
