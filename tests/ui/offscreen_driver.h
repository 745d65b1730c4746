// The behaviour tests' driver over the offscreen backend.
#pragma once

#include "ui/offscreen/offscreen_backend.h"
#include "ui_driver.h"

namespace horalink::testing {

// Forwards the user's actions to an offscreen backend and answers questions about the screen from
// that backend's mirror of a control or form, not from the component's own properties. A test can
// therefore notice when a component changed but its window did not. Actions return the backend's
// own bool, which tells a test whether the user could do it. The backend is shared by the program
// under test and the driver, so both see the same windows, queued steps and time.
class TOffscreenDriver final : public TUiDriver {
 public:
  // Gives the concrete backend type, which a test holding only a TUiDriver cannot reach; it is the
  // same object that Backend() returns.
  ui::offscreen::TOffscreenBackend& Offscreen() { return backend_; }

  ui::IBackend& Backend() override { return backend_; }
  bool Click(ui::TControl& control) override { return backend_.Click(control); }
  bool Focus(ui::TControl& control) override { return backend_.Focus(control); }
  bool TypeChar(ui::TEdit& edit, char32_t key) override { return backend_.TypeChar(edit, key); }
  bool PressEnter(ui::TForm& form) override { return backend_.PressEnter(form); }
  bool PressEscape(ui::TForm& form) override { return backend_.PressEscape(form); }
  bool PressAccessKey(ui::TForm& form, char32_t key) override { return backend_.PressAccessKey(form, key); }
  bool PressTab(ui::TForm& form, bool backwards) override { return backend_.PressTab(form, backwards); }
  bool PressCloseBox(ui::TForm& form) override { return backend_.PressCloseBox(form); }
  bool ChooseSystemCommand(ui::TForm& form, uint32_t command) override {
    return backend_.ChooseSystemCommand(form, command);
  }
  bool DoubleClickTrayIcon(ui::TTrayIcon& icon) override { return backend_.DoubleClickTrayIcon(icon); }
  bool RightClickTrayIcon(ui::TTrayIcon& icon, const ui::TPoint& at) override {
    return backend_.RightClickTrayIcon(icon, at);
  }
  void EndSession(ui::TApplication& application) override { backend_.EndSession(application); }
  void PowerResume(ui::TApplication& application) override { backend_.PowerResume(application); }
  bool ChooseMenuItem(ui::TMenuItem& item) override { return backend_.ChooseMenuItem(item); }
  bool DismissMenu() override { return backend_.DismissMenu(); }
  bool AnswerMessageBox(int answer) override { return backend_.AnswerMessageBox(answer); }
  void QueueStep(std::function<void()> step) override { backend_.QueueStep(std::move(step)); }
  void Wait(uint32_t ms) override { backend_.AdvanceTime(ms); }
  void FinishBackgroundWork() override { backend_.FinishBackgroundWork(); }

  std::string ShownText(const ui::TControl& control) override { return backend_.MirrorOf(control).Text; }
  bool ShownChecked(const ui::TControl& control) override { return backend_.MirrorOf(control).Checked; }
  bool ShownEnabled(const ui::TControl& control) override { return backend_.MirrorOf(control).Enabled; }
  // A form whose window was never made is not on the screen.
  bool ShownVisible(const ui::TForm& form) override {
    // HandleAllocated() comes first so that MirrorOf is not asked about a form with no window.
    return form.HandleAllocated() && backend_.MirrorOf(form).Visible;
  }
  bool ShownEnabled(const ui::TForm& form) override { return backend_.MirrorOf(form).Enabled; }
  const ui::TControl* ShownFocus(const ui::TForm& form) override;
  std::vector<ui::TSystemMenuItem> AppendedSystemMenu(const ui::TForm& form) override {
    return backend_.MirrorOf(form).SystemMenu;
  }
  std::vector<TShownMessageBox> MessageBoxes() override;

 private:
  // Held by value, so references from Backend() and Offscreen() last only as long as the driver,
  // and each new driver starts with its own backend.
  ui::offscreen::TOffscreenBackend backend_;
};

// The factory that the behaviour tests are instantiated with natively.
TUiDriverFactory OffscreenDriverFactory();

}  // namespace horalink::testing
