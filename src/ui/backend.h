// The contract between the component layer and its backends: what the Win32
// backend (ui/win32, real windows) and the offscreen backend (ui/offscreen,
// tests) implement. Change it only together with both backends.
//
// The component layer keeps every control's state itself: text, checked,
// enabled, visible, bounds in 96-DPI pixels, and the rest of its properties.
// A backend gives each model object a peer that mirrors that state to a real
// window, or to nothing. The two directions:
//
// Down, model to peer. A new peer reads its model object's whole state
// (text, bounds, visible, enabled, checked, MaxLength, a form's caption,
// client size, position and appended system-menu items, and the style). Then
// the model calls the peer's setters whenever a value changes. Properties of
// style (font, alignment, word wrap, auto size, border, title-bar boxes,
// scroll bars, read-only, picture, cursor, tooltip, default and cancel
// buttons) have no setter: when one changes the model calls StyleChanged()
// and the peer reads them again. A peer keeps a reference to its model
// object and may read any of its properties at any time.
//
// Up, backend to model. What the user does, and what the system tells, is
// reported by calling the model's "User..." methods (list at the end of this
// file). Each of them is one event: it runs the handlers, and an exception
// escaping them goes to the application's error handler inside the call, so
// a backend never sees one. A peer never changes the model's state on its
// own: a check box peer does not toggle itself when clicked, it reports the
// click and waits for SetChecked; an edit peer lets the native control edit
// its text (after UserKeyPress allowed the character) and reports the new
// text with UserTextChanged.
//
// Peers of visual controls are created when their form's native window is
// first needed (the form is shown, or its handle or system menu is asked
// for): first the form's peer, then its controls' peers, parents before
// children and, among siblings, in tab order. A control made later on a form
// whose peer exists gets its peer at once. Peers are destroyed before their
// model objects, children before parents. Timer and tray-icon peers are made
// with their model objects.
//
// Identity: every model component has a name (Edit2, RadioButton6); the Win32
// backend stores it on the native window so that a test driver outside the
// process can find the control.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ui/types.h"

namespace horalink::ui {

class TApplication;
class TBackgroundTask;
class TButton;
class TCheckBox;
class TEdit;
class TForm;
class TGroupBox;
class TImage;
class TLabel;
class TMemo;
class TNetworkWatch;
class TMenuItem;
class TPopupMenu;
class TRadioButton;
class TStaticText;
class TStatusBar;
class TTimer;
class TTrayIcon;

// What every window peer (form or control) mirrors.
class IWindowPeer {
 public:
  virtual ~IWindowPeer() = default;
  virtual void SetVisible(bool visible) = 0;
  virtual void SetEnabled(bool enabled) = 0;
  // Caption or text in UTF-8, "&" access-key marks as the model holds them.
  // A memo's text is its lines, each followed by CR LF; a status bar's is its SimpleText.
  virtual void SetText(const std::string& text) = 0;
  // Moves the keyboard focus to this window.
  virtual void SetFocus() = 0;
  // A style property (see above) changed; read them again from the model.
  virtual void StyleChanged() = 0;
};

// A control inside a form or a group box.
class IControlPeer : public IWindowPeer {
 public:
  // Position relative to the parent's client area, 96-DPI pixels.
  virtual void SetBounds(const TRect& bounds) = 0;
  // Puts this control right after `previous` (nullptr: first) among its
  // siblings, which is its place in the tab order.
  virtual void PlaceAfter(IControlPeer* previous) = 0;
};

class IEditPeer : public IControlPeer {
 public:
  // Most characters the user may type; 0 for no limit. Program-set text is never cut.
  virtual void SetMaxLength(int max_length) = 0;
};

// A memo's multi-line box.
class IMemoPeer : public IControlPeer {
 public:
  // Puts the caret after the last character and scrolls the box so that
  // the caret, and so the last line, shows. Setting the text puts the caret
  // back at the start, with the first line at the top.
  virtual void ShowEnd() = 0;
};

// A push button.
class IButtonPeer : public IControlPeer {
 public:
  // Shows or hides the shield that marks a button whose action needs an
  // administrator's consent (Win32: BCM_SETSHIELD).
  virtual void SetElevationShield(bool shield) = 0;
};

// Check box or radio button. The native control must not check itself.
class ICheckablePeer : public IControlPeer {
 public:
  virtual void SetChecked(bool checked) = 0;
};

// The kinds of item that can be appended to a system menu (AppendMenu's
// MF_SEPARATOR and MF_STRING).
enum class TSystemMenuItemKind { Separator, String };

class IFormPeer : public IWindowPeer {
 public:
  // The native window, created with the peer; it lives as long as the peer.
  virtual TNativeHandle NativeHandle() = 0;
  // Screen position of the window's top-left corner, 96-DPI pixels.
  virtual void SetPosition(const TPoint& position) = 0;
  virtual void SetClientSize(const TSize& size) = 0;
  // The window's outer size (client area plus frame), 96-DPI pixels; used
  // to centre it.
  virtual TSize OuterSize() = 0;
  // Appends an item at the end of the window's own copy of its system menu
  // (GetSystemMenu(hwnd, FALSE) and AppendMenu).
  virtual void AppendSystemMenuItem(TSystemMenuItemKind kind, uint32_t id, const std::string& text) = 0;
  // The platform's default handling of a system command (DefWindowProc):
  // move, size, minimise, restore; kScClose closes the form (UserClose).
  virtual void DefaultSysCommand(uint32_t command) = 0;
  // Brings the window to the front and activates it.
  virtual void BringToFront() = 0;
};

// A timer's native counterpart. It only counts: the model decides when to
// start and stop it; when a period elapses the backend calls TTimer::UserTimerDue.
class ITimerPeer {
 public:
  virtual ~ITimerPeer() = default;
  // Starts a new full period of interval ms (> 0), replacing a running one;
  // then ticks every interval ms until Stop.
  virtual void Start(uint32_t interval_ms) = 0;
  virtual void Stop() = 0;
};

// Listens for the system's news of network interfaces (Win32:
// NotifyIpInterfaceChange, whose callback comes on a thread of the system's
// and is posted to the window's thread); calls TNetworkWatch::UserNetworkChanged
// on the window's thread.
class INetworkWatchPeer {
 public:
  virtual ~INetworkWatchPeer() = default;
  // Starts or stops listening for changes of the network interfaces.
  virtual void SetActive(bool active) = 0;
};

// The icon in the notification area (Shell_NotifyIcon).
class ITrayIconPeer {
 public:
  virtual ~ITrayIconPeer() = default;
  // Adds the icon to the notification area, or removes it. A visible icon
  // is added again when Explorer restarts (TaskbarCreated). Adding it reads
  // the tooltip from the model (TTrayIcon::ShownHint).
  virtual void SetVisible(bool visible) = 0;
  virtual void SetIcon(const TIcon& icon) = 0;
  // The tooltip changed (the hint, or the application title it falls back
  // to): read TTrayIcon::ShownHint again.
  virtual void TipChanged() = 0;
  virtual void ShowBalloon(const std::string& title, const std::string& text, TBalloonFlags flags,
                           uint32_t timeout_ms) = 0;
};

// A background task's worker. The backend runs each work on a thread of its
// own and, once it has ended, calls TBackgroundTask::UserWorkDone on the
// window's thread from its message loop (Win32: a message posted to the
// application window; offscreen: when the test lets the work finish).
class IBackgroundTaskPeer {
 public:
  // A work still running is not waited for here, and its end is not
  // reported any more; the backend waits for its thread when it goes itself.
  virtual ~IBackgroundTaskPeer() = default;
  // Runs work on a new thread; an exception escaping it is caught there and
  // handed to UserWorkDone.
  virtual void Start(std::function<void()> work) = 0;
};

class IBackend {
 public:
  virtual ~IBackend() = default;

  // Peers, one kind for each control class.
  virtual std::unique_ptr<IFormPeer> CreateFormPeer(TForm& form) = 0;
  virtual std::unique_ptr<IControlPeer> CreateLabelPeer(TLabel& label) = 0;
  virtual std::unique_ptr<IControlPeer> CreateStaticTextPeer(TStaticText& text) = 0;
  virtual std::unique_ptr<IEditPeer> CreateEditPeer(TEdit& edit) = 0;
  virtual std::unique_ptr<IMemoPeer> CreateMemoPeer(TMemo& memo) = 0;
  virtual std::unique_ptr<ICheckablePeer> CreateCheckBoxPeer(TCheckBox& box) = 0;
  virtual std::unique_ptr<ICheckablePeer> CreateRadioButtonPeer(TRadioButton& button) = 0;
  virtual std::unique_ptr<IButtonPeer> CreateButtonPeer(TButton& button) = 0;
  virtual std::unique_ptr<IControlPeer> CreateGroupBoxPeer(TGroupBox& box) = 0;
  virtual std::unique_ptr<IControlPeer> CreateStatusBarPeer(TStatusBar& bar) = 0;
  virtual std::unique_ptr<IControlPeer> CreateImagePeer(TImage& image) = 0;
  virtual std::unique_ptr<ITimerPeer> CreateTimerPeer(TTimer& timer) = 0;
  virtual std::unique_ptr<ITrayIconPeer> CreateTrayIconPeer(TTrayIcon& icon) = 0;
  virtual std::unique_ptr<IBackgroundTaskPeer> CreateBackgroundTaskPeer(TBackgroundTask& task) = 0;
  virtual std::unique_ptr<INetworkWatchPeer> CreateNetworkWatchPeer(TNetworkWatch& watch) = 0;

  // Shows the popup menu at a screen point and waits until it closes; the
  // item the user chose, or nullptr. The menu is built from the model's items
  // each time (caption with "&", picture from the menu's image list, the
  // default item in bold, "-" as a separator line). The model runs the
  // chosen item's handler after this returns.
  virtual TMenuItem* TrackPopupMenu(TPopupMenu& menu, const TPoint& at) = 0;

  // A message box modal to the program (MessageBox): owner window, UTF-8
  // text and caption, kMb... flags; returns the kId... of the button
  // pressed. While it is open no form of the program takes the user's
  // input: the owner and every other form shown and enabled are disabled
  // on the screen (as Windows disables a box's owner), and enabled again
  // when it closes, unless the model disabled the form meanwhile. Its nested
  // loop keeps delivering timer and other events (tray icon, end of session,
  // background work, a WM_CLOSE posted from outside) to the program.
  virtual int MessageBox(TNativeHandle owner, const std::string& text, const std::string& caption,
                         uint32_t flags) = 0;

  // Delivers events (the User... calls below) until keep_running() returns
  // false, checking it before waiting for each event. It also returns when
  // no event can ever come again (Win32: WM_QUIT, which a nested loop posts
  // again for the loop outside it; offscreen: the test has no step left).
  // Loops nest: modal forms run one inside a handler.
  virtual void RunLoop(const std::function<bool()>& keep_running) = 0;

  // The application that runs on this backend, which events for the whole
  // program go to (the end of the session); nullptr when it is gone. Set
  // once by TApplication's constructor, cleared by its destructor.
  virtual void AttachApplication(TApplication* application) = 0;
  // The hidden top-level application window: owner of the forms' taskbar
  // button, and of the message boxes while no form is shown.
  virtual TNativeHandle ApplicationHandle() = 0;
  // The application title, shown on the taskbar button; the tray icons
  // whose tooltip falls back to it read their tip again (TipChanged).
  virtual void SetApplicationTitle(const std::string& title) = 0;
  // Makes the program the foreground one (before a tray menu opens).
  virtual void BringApplicationToForeground() = 0;
  // The screen's work area in 96-DPI pixels, for centring forms.
  virtual TRect WorkArea() = 0;
  // Milliseconds since an arbitrary start, never going back, sleep
  // included: the time base of the timers, for measuring between events.
  virtual uint64_t TickCount() = 0;
};

// Events a backend reports, and the model methods that take them:
//
//   TApplication::UserEndSession()              the user logs off, Windows shuts down
//   TForm::UserClose()                          close box, Alt+F4, system-menu Close
//   TForm::UserSysCommand(id)                   WM_SYSCOMMAND, id = the full wParam;
//                                               the model calls DefaultSysCommand when
//                                               the form does not take the command
//   TForm::UserEnter()                          Enter (dialog key, not a character)
//   TForm::UserEscape()                         Esc (dialog key)
//   TForm::UserAccessKey(ch)                    Alt with a letter
//   TForm::UserTab(backwards)                   Tab, Shift+Tab (dialog key)
//   TControl::UserFocused()                     the control received the keyboard focus
//   TButton / TCheckBox / TRadioButton / TImage::UserClick()
//   TLabel::UserClick()                         a click on a label with a pointer of its own
//   TEdit::UserKeyPress(ch) -> ch               a typed character (WM_CHAR), before the
//                                               native control sees it; 0: discard it
//   TEdit / TMemo::UserTextChanged(text)        the user changed the text
//   TLabel::AutoSizeMeasured(size)              an auto-sized label's text size, measured
//                                               by the peer (not an event; no handlers)
//   TTrayIcon::UserDoubleClick()                left double click on the icon
//   TTrayIcon::UserRightButtonUp(point)         right button released on the icon
//   TTimer::UserTimerDue()                      a period elapsed
//   TForm::UserPowerResume()                    the computer woke from sleep or hibernation
//                                               (WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC)
//   TNetworkWatch::UserNetworkChanged()         a network interface came up, went down or
//                                               changed its addresses
//   TBackgroundTask::UserWorkDone(error)        its work ended on its thread; error is
//                                               the exception that escaped it, or nullptr
//
// Characters are Unicode code points (char32_t); text is UTF-8.

}  // namespace horalink::ui
