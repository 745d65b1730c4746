// What a behaviour test of the component layer does as the user and sees
// on the screen, whichever backend runs the program: the offscreen one
// natively, the Win32 one under Wine.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ui/backend.h"
#include "ui/form.h"

namespace horalink::ui {
class TApplication;
class TControl;
class TEdit;
class TMenuItem;
class TTrayIcon;
}  // namespace horalink::ui

namespace horalink::testing {

// A message box as the user saw it.
struct TShownMessageBox {
  ui::TNativeHandle Owner = 0;
  std::string Text;
  std::string Caption;
  uint32_t Flags = 0;
};

class TUiDriver {
 public:
  virtual ~TUiDriver() = default;

  // The backend the program under test runs on.
  virtual ui::IBackend& Backend() = 0;

  // The user's actions; each returns false, doing nothing, when the user
  // could not do it (the target hidden or disabled, no such command).
  virtual bool Click(ui::TControl& control) = 0;
  virtual bool Focus(ui::TControl& control) = 0;
  virtual bool TypeChar(ui::TEdit& edit, char32_t key) = 0;
  virtual bool PressEnter(ui::TForm& form) = 0;
  virtual bool PressEscape(ui::TForm& form) = 0;
  virtual bool PressAccessKey(ui::TForm& form, char32_t key) = 0;
  // Tab, or Shift+Tab when backwards.
  virtual bool PressTab(ui::TForm& form, bool backwards) = 0;
  virtual bool PressCloseBox(ui::TForm& form) = 0;
  virtual bool ChooseSystemCommand(ui::TForm& form, uint32_t command) = 0;
  virtual bool DoubleClickTrayIcon(ui::TTrayIcon& icon) = 0;
  virtual bool RightClickTrayIcon(ui::TTrayIcon& icon, const ui::TPoint& at) = 0;
  // The user logs off (WM_QUERYENDSESSION, WM_ENDSESSION).
  virtual void EndSession(ui::TApplication& application) = 0;
  // The computer wakes from sleep: Windows tells each top-level window.
  virtual void PowerResume(ui::TApplication& application) = 0;
  // Inside a step, while a popup menu or a message box is open.
  virtual bool ChooseMenuItem(ui::TMenuItem& item) = 0;
  virtual bool DismissMenu() = 0;
  virtual bool AnswerMessageBox(int answer) = 0;

  // Queues what the user does while the program waits in its next loop
  // (a modal form, a message box, a popup menu, the main loop). A loop with
  // no step left ends: the main loop as if the program were over, a modal
  // form as if cancelled, a message box with its first button, a popup menu
  // with no choice; so tests that do not care about a box need no step.
  virtual void QueueStep(std::function<void()> step) = 0;
  // Lets ms of time pass with the program waiting; due timers fire.
  virtual void Wait(uint32_t ms) = 0;
  // Lets every background work started end (real time, a few seconds at
  // most), with the program waiting, until their completions have run.
  virtual void FinishBackgroundWork() = 0;

  // What the screen shows.
  virtual std::string ShownText(const ui::TControl& control) = 0;
  virtual bool ShownChecked(const ui::TControl& control) = 0;
  virtual bool ShownEnabled(const ui::TControl& control) = 0;
  virtual bool ShownVisible(const ui::TForm& form) = 0;
  virtual bool ShownEnabled(const ui::TForm& form) = 0;
  // The form's control that has the keyboard focus on the screen, or nullptr.
  virtual const ui::TControl* ShownFocus(const ui::TForm& form) = 0;
  // The items appended after the standard ones of the form's system menu.
  virtual std::vector<ui::TSystemMenuItem> AppendedSystemMenu(const ui::TForm& form) = 0;
  // Every message box shown so far, in order.
  virtual std::vector<TShownMessageBox> MessageBoxes() = 0;
};

// Makes a fresh driver (and backend) for one test.
struct TUiDriverFactory {
  std::string Name;
  std::function<std::unique_ptr<TUiDriver>()> Make;
};

// Test names and messages show a factory by its name.
inline void PrintTo(const TUiDriverFactory& factory, std::ostream* out) { *out << factory.Name; }

}  // namespace horalink::testing
