// TForm2: the log viewer, showing Log.txt as it was when the viewer was
// filled, with commands to close it and to empty the log.
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "ui/application.h"
#include "ui/button.h"
#include "ui/form.h"
#include "ui/memo.h"

namespace horalink::agent {

class TForm2 : public ui::TForm {
 public:
  // A viewer of the log at log_path; files must outlive it.
  TForm2(ui::TApplication& application, platform::IFileSystem& files, std::string log_path);

  ui::TButton Button1{*this, "Button1"};
  ui::TButton Button2{*this, "Button2"};
  ui::TMemo Memo1{*this, "Memo1"};

  // Fills the memo with the log's lines, oldest first, and shows its end:
  // the newest line in view and the caret after it. The form is shown first,
  // for its memo to have a window to scroll.
  void ShowLog(std::vector<std::string> lines);

 private:
  void Button1Click();
  void Button2Click();
  void FormClose(ui::TCloseAction& action);

  platform::IFileSystem& files_;
  std::string log_path_;
};

}  // namespace horalink::agent
