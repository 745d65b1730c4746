// TForm2: the log viewer.
#include "agent/log_form.h"

#include "agent/result_log.h"

namespace horalink::agent {

// Builds the log viewer and hooks its two buttons and its closing to the private handlers. The
// form never reads the log itself: the caller loads the lines and hands them to ShowLog. The file
// is touched only by the clear command, through the file system and path kept here.
TForm2::TForm2(ui::TApplication& application, platform::IFileSystem& files, std::string log_path)
    : TForm(application, "TForm2"), files_(files), log_path_(std::move(log_path)) {
  SetCaption("Просмотр отчета");
  SetBorderStyle(ui::TFormBorderStyle::Single);
  SetBorderIcons(ui::TBorderIcons{.SystemMenu = true, .Minimize = true, .Maximize = false});
  SetPosition(ui::TFormPosition::ScreenCenter);
  SetClientSize(428, 300);
  SetFont(ui::TFont{.Name = "Tahoma", .Height = ui::PointsToPixels(8), .Bold = false});

  Button1.SetCaption("&Закрыть");
  Button1.SetBounds(40, 251, 145, 33);
  Button1.SetTabOrder(0);
  Button1.SetCancel(true);  // Esc closes the viewer
  Button1.OnClick = [this](ui::TComponent&) { Button1Click(); };
  Button2.SetCaption("&Очистить");
  Button2.SetBounds(243, 251, 145, 33);
  Button2.SetTabOrder(1);
  Button2.OnClick = [this](ui::TComponent&) { Button2Click(); };
  Memo1.SetBounds(8, 8, 412, 225);
  Memo1.SetTabOrder(2);
  Memo1.SetReadOnly(true);
  Memo1.SetScrollBars(ui::TScrollBars::Vertical);
  // Without wrapping, each log line stays on one row of the memo.
  Memo1.SetWordWrap(false);

  OnClose = [this](ui::TComponent&, ui::TCloseAction& action) { FormClose(action); };
}

void TForm2::ShowLog(std::vector<std::string> lines) {
  Memo1.Lines().Assign(std::move(lines));
  Memo1.ShowEnd();
}

void TForm2::Button1Click() { Close(); }

void TForm2::Button2Click() {
  Memo1.Lines().Clear();
  // Empties the file as it is now, so lines added since the viewer was filled go too.
  ClearResultLog(files_, log_path_);
}

void TForm2::FormClose(ui::TCloseAction& action) { action = ui::TCloseAction::Free; }

}  // namespace horalink::agent
