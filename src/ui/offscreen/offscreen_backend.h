// The offscreen backend: the component layer without windows, for tests.
// The test plays the user (click, type, Enter, Esc, menus, tray icon,
// system menu), advances a virtual clock on which the timers fire in order,
// and reads what the screen would show, the message boxes, balloons and
// popup menus that were opened.
//
// Background tasks' work runs on real threads; their completions come when
// the test lets them (FinishBackgroundWork), so a test sees the windows
// while the work runs.
//
// Nested loops (the main loop, a modal form, a message box, a popup menu)
// run the test's queued steps (QueueStep) one by one while they wait: a
// step is what the user does while that loop runs. A loop with no step left
// ends: the main loop as if the program were over, a modal form as if
// cancelled, a message box with its default button (the first, or the
// second when kMbDefButton2 says so), a popup menu with no choice.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/backend.h"
#include "ui/offscreen/offscreen_peers.h"
#include "ui/worker_threads.h"

namespace horalink::ui {
class TApplication;
class TControl;
class TEdit;
class TMenuItem;
class TPopupMenu;
class TTrayIcon;
class TNetworkWatch;
}  // namespace horalink::ui

namespace horalink::ui::offscreen {

// A message box the program showed, and how it was answered.
struct TMessageBoxRecord {
  TNativeHandle Owner = 0;
  std::string Text;
  std::string Caption;
  uint32_t Flags = 0;
  int Answer = 0;
  uint64_t Time = 0;  // virtual ms
};

// A balloon shown at a tray icon.
struct TBalloonRecord {
  std::string TrayIcon;  // the tray icon's name
  std::string Title;
  std::string Text;
  TBalloonFlags Flags = TBalloonFlags::None;
  uint32_t Timeout = 0;
  uint64_t Time = 0;
};

// A picture a tray icon switched to.
struct TTrayIconChange {
  std::string TrayIcon;
  TIcon Icon;
  uint64_t Time = 0;
};

// A popup menu that was opened.
struct TPopupRecord {
  std::string Menu;  // the menu's name
  TPoint At;
  std::string Chosen;  // the chosen item's name, or empty
  uint64_t Time = 0;
};

class TOffscreenBackend : public IBackend {
 public:
  TOffscreenBackend() = default;

  // IBackend.
  std::unique_ptr<IFormPeer> CreateFormPeer(TForm& form) override;
  std::unique_ptr<IControlPeer> CreateLabelPeer(TLabel& label) override;
  std::unique_ptr<IControlPeer> CreateStaticTextPeer(TStaticText& text) override;
  std::unique_ptr<IEditPeer> CreateEditPeer(TEdit& edit) override;
  std::unique_ptr<IMemoPeer> CreateMemoPeer(TMemo& memo) override;
  std::unique_ptr<ICheckablePeer> CreateCheckBoxPeer(TCheckBox& box) override;
  std::unique_ptr<ICheckablePeer> CreateRadioButtonPeer(TRadioButton& button) override;
  std::unique_ptr<IButtonPeer> CreateButtonPeer(TButton& button) override;
  std::unique_ptr<IControlPeer> CreateGroupBoxPeer(TGroupBox& box) override;
  std::unique_ptr<IControlPeer> CreateStatusBarPeer(TStatusBar& bar) override;
  std::unique_ptr<IControlPeer> CreateImagePeer(TImage& image) override;
  std::unique_ptr<ITimerPeer> CreateTimerPeer(TTimer& timer) override;
  std::unique_ptr<ITrayIconPeer> CreateTrayIconPeer(TTrayIcon& icon) override;
  std::unique_ptr<IBackgroundTaskPeer> CreateBackgroundTaskPeer(TBackgroundTask& task) override;
  std::unique_ptr<INetworkWatchPeer> CreateNetworkWatchPeer(TNetworkWatch& watch) override;
  TMenuItem* TrackPopupMenu(TPopupMenu& menu, const TPoint& at) override;
  int MessageBox(TNativeHandle owner, const std::string& text, const std::string& caption,
                 uint32_t flags) override;
  void RunLoop(const std::function<bool()>& keep_running) override;
  // Nothing comes for the application as a whole but the end of the
  // session, which the test delivers itself (EndSession).
  void AttachApplication(TApplication* /*application*/) override {}
  TNativeHandle ApplicationHandle() override { return kApplicationHandle; }
  void SetApplicationTitle(const std::string& title) override;
  void BringApplicationToForeground() override { ++foreground_requests_; }
  TRect WorkArea() override { return work_area_; }
  uint64_t TickCount() override { return now_; }

  // Virtual time, in ms since the backend was made.
  uint64_t Now() const { return now_; }
  // Lets ms pass: every timer that comes due fires, in order of due time
  // (then of starting). While a handler runs, the program is busy: the
  // clock moves, and the timers that came due fire once it is idle again.
  void AdvanceTime(uint64_t ms);

  // Waits (in real time) until every background work started has ended,
  // then runs the completions of the tasks still there, each as an event, in
  // the order the works were started; and so on for works they start.
  void FinishBackgroundWork();
  // Background works whose completion has not come yet.
  size_t UnfinishedBackgroundWork() const { return workers_.Unfinished().size(); }
  // From now on a background work's completion comes as soon as the program
  // is idle again after the event that started it (the work takes no
  // virtual time): for tests of what follows a work, not of the windows
  // while it runs.
  void FinishBackgroundWorkAtOnce(bool at_once) { finish_at_once_ = at_once; }

  // Queues a step for the next loop that waits (see the top of this file).
  void QueueStep(std::function<void()> step) { steps_.push_back(std::move(step)); }
  size_t PendingSteps() const { return steps_.size(); }

  // The user's actions. Each returns false, and does nothing, when the user
  // could not do it: the target hidden or disabled (or on a hidden or
  // disabled form, or a message box open), a command that is not in the
  // menu, no box or menu open.
  bool Click(TControl& control);  // buttons, check boxes, radio buttons, images; focuses edits
  bool Focus(TControl& control);
  bool TypeChar(TEdit& edit, char32_t key);
  // Types each character of UTF-8 text; false if any could not be typed.
  bool TypeText(TEdit& edit, std::string_view text);
  bool PressEnter(TForm& form);
  bool PressEscape(TForm& form);
  bool PressAccessKey(TForm& form, char32_t key);  // Alt with a letter
  bool PressTab(TForm& form, bool backwards);      // Tab, or Shift+Tab
  bool PressCloseBox(TForm& form);
  // Chooses a command of the form's system menu: a standard one that its
  // title-bar boxes allow, or an appended text item.
  bool ChooseSystemCommand(TForm& form, uint32_t command);
  bool DoubleClickTrayIcon(TTrayIcon& icon);
  bool RightClickTrayIcon(TTrayIcon& icon, const TPoint& at);
  // Inside a step: chooses an item of the popup menu that is open, or closes it.
  bool ChooseMenuItem(TMenuItem& item);
  bool DismissMenu();
  // Inside a step: answers the message box that is open.
  bool AnswerMessageBox(int answer);
  // The user logs off.
  void EndSession(TApplication& application);
  // The computer wakes from sleep: each form of the application hears it.
  void PowerResume(TApplication& application);
  // A network interface changed: each listening network watch hears it.
  void NetworkChanged();

  // What the screen shows. Throw std::logic_error when the object has no peer.
  TControlMirror& MirrorOf(const TControl& control) const;
  TFormMirror& MirrorOf(const TForm& form) const;
  TTrayMirror& MirrorOf(const TTrayIcon& icon) const;
  // The control whose peer was last given the keyboard focus, while that peer exists.
  const TControl* FocusedControl() const { return focused_; }

  // Records.
  const std::vector<TMessageBoxRecord>& MessageBoxes() const { return message_boxes_; }
  const std::vector<TBalloonRecord>& Balloons() const { return balloons_; }
  const std::vector<TTrayIconChange>& TrayIconChanges() const { return tray_icon_changes_; }
  const std::vector<TPopupRecord>& Popups() const { return popups_; }
  int ForegroundRequests() const { return foreground_requests_; }
  const std::string& ApplicationTitle() const { return application_title_; }
  void SetWorkArea(const TRect& area) { work_area_ = area; }

  static constexpr TNativeHandle kApplicationHandle = 0x100;

 private:
  friend class TOffscreenFormPeer;
  friend class TOffscreenTimerPeer;
  friend class TOffscreenTrayIconPeer;
  friend class TOffscreenNetworkWatchPeer;
  template <class Interface>
  friend class TMirroringPeer;

  // Whether the form's window takes the user's input: shown, and enabled on
  // the screen (a message box disables the program's forms while it is open).
  bool WindowTakesInput(const TForm& form) const;
  // Whether the user can reach the control: it accepts input and its form's window takes it.
  bool ControlTakesInput(const TControl& control) const;
  // Runs a user action or a timer tick: the program is busy while it runs;
  // afterwards the timers that came due meanwhile fire.
  void Dispatch(const std::function<void()>& action);
  // The user puts the focus on a control (clicks it or into it).
  void TakeFocus(TControl& control);
  // Runs one queued step as the user, with the program waiting in a loop.
  void RunNextStep();
  void FireDueTimers(uint64_t until);
  // The running timer that comes due first, at or before until; nullptr if none.
  TOffscreenTimerPeer* NextDueTimer(uint64_t until) const;

  uint64_t now_ = 0;
  uint64_t start_counter_ = 0;
  bool busy_ = false;
  bool finish_at_once_ = false;
  bool finishing_ = false;
  TNativeHandle next_handle_ = 0x1000;
  TRect work_area_{0, 0, 1280, 1024};
  std::string application_title_;
  int foreground_requests_ = 0;
  std::deque<std::function<void()>> steps_;
  std::vector<TOffscreenFormPeer*> form_peers_;
  std::vector<TOffscreenTimerPeer*> timers_;
  std::vector<TOffscreenTrayIconPeer*> tray_icons_;
  std::vector<TOffscreenNetworkWatchPeer*> network_watches_;
  const TControl* focused_ = nullptr;

  // The boxes and menus open now, innermost last (indices into the records).
  std::vector<size_t> open_boxes_;
  struct TOpenMenu {
    TPopupMenu* Menu;
    size_t Record;
    bool Closed = false;
    TMenuItem* Chosen = nullptr;
  };
  std::vector<TOpenMenu> open_menus_;

  std::vector<TMessageBoxRecord> message_boxes_;
  std::vector<TBalloonRecord> balloons_;
  std::vector<TTrayIconChange> tray_icon_changes_;
  std::vector<TPopupRecord> popups_;

  // Last, so that it waits for the threads before anything else goes.
  TWorkerThreads workers_{nullptr};
};

}  // namespace horalink::ui::offscreen
