// The component layer's behaviour tests on the Win32 backend: a driver that
// plays the user inside the test program itself, by posting the messages
// real input makes to the real windows and running their message loops.
#pragma once

// The component layer before Windows: the Windows headers would rename its
// MessageBox method.
#include "ui_driver.h"
#include "ui/win32/win32_backend.h"
#include "ui/win32/windows_api.h"

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace horalink::testing {

class TWin32UiDriver final : public TUiDriver {
 public:
  TWin32UiDriver();
  ~TWin32UiDriver() override;

  ui::IBackend& Backend() override;
  bool Click(ui::TControl& control) override;
  bool Focus(ui::TControl& control) override;
  bool TypeChar(ui::TEdit& edit, char32_t key) override;
  bool PressEnter(ui::TForm& form) override;
  bool PressEscape(ui::TForm& form) override;
  bool PressAccessKey(ui::TForm& form, char32_t key) override;
  bool PressTab(ui::TForm& form, bool backwards) override;
  bool PressCloseBox(ui::TForm& form) override;
  bool ChooseSystemCommand(ui::TForm& form, uint32_t command) override;
  bool DoubleClickTrayIcon(ui::TTrayIcon& icon) override;
  bool RightClickTrayIcon(ui::TTrayIcon& icon, const ui::TPoint& at) override;
  void EndSession(ui::TApplication& application) override;
  void PowerResume(ui::TApplication& application) override;
  bool ChooseMenuItem(ui::TMenuItem& item) override;
  bool DismissMenu() override;
  bool AnswerMessageBox(int answer) override;
  void QueueStep(std::function<void()> step) override { steps_.push_back(std::move(step)); }
  void Wait(uint32_t ms) override;
  void FinishBackgroundWork() override;

  std::string ShownText(const ui::TControl& control) override;
  bool ShownChecked(const ui::TControl& control) override;
  bool ShownEnabled(const ui::TControl& control) override;
  bool ShownVisible(const ui::TForm& form) override;
  bool ShownEnabled(const ui::TForm& form) override;
  const ui::TControl* ShownFocus(const ui::TForm& form) override;
  std::vector<ui::TSystemMenuItem> AppendedSystemMenu(const ui::TForm& form) override;
  std::vector<TShownMessageBox> MessageBoxes() override { return boxes_; }

 private:
  class TDrivenBackend;
  friend class TDrivenBackend;

  // Runs the next queued step; false when there is none.
  bool RunNextStep();
  // Handles the messages waiting on this thread, as the program's loop does.
  void HandlePendingMessages();
  // Handles messages until done() holds or timeout_ms passed; whether it held.
  bool HandleMessagesUntil(const std::function<bool()>& done, int timeout_ms);
  // Handles messages until the thread of window handled everything posted to it so far.
  void Settle(HWND window);
  // Posts a key press (down and up) to the window that has the focus in form.
  void PostKey(ui::TForm& form, WPARAM virtual_key, UINT scan_code);

  std::unique_ptr<TDrivenBackend> backend_;
  std::deque<std::function<void()>> steps_;
  std::vector<TShownMessageBox> boxes_;
  // The popup menus open now, innermost last.
  std::vector<ui::TPopupMenu*> open_menus_;
};

// The factory that the behaviour tests are instantiated with on Windows.
TUiDriverFactory Win32DriverFactory();

}  // namespace horalink::testing
