// The component layer's behaviour tests on the Win32 backend: the driver.
#include "win32_driver.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/win32/text_win32.h"
#include "ui/application.h"
#include "ui/edit.h"
#include "ui/image.h"
#include "ui/menu_item.h"
#include "ui/popup_menu.h"
#include "ui/tray_icon.h"
#include "ui/win32/automation_name.h"
#include "ui/win32/control_window.h"
#include "ui/win32/dialog_keys.h"
#include "ui/win32/dpi.h"
#include "ui/win32/tray_icon_peer.h"

namespace horalink::testing {
namespace {

// Drives forms on the Win32 backend from the thread that runs them, by posting window messages and
// reading the result back from the real windows. Most input methods post their messages and then
// call Settle, which handles messages until a numbered marker posted behind the input has been
// acknowledged, so the handlers' effects are there on return. Queued steps run from RunLoop or,
// while a message box or popup menu holds the thread in the system's own loop, from the ticks of a
// TLoopTimer. Input methods return false, posting nothing, when a user could not do the same.
constexpr int kSettleTimeoutMs = 10000;

// Null when the control has no peer or its peer is not a TControlWindow; callers must test for it.
HWND HandleOf(const ui::TControl& control) {
  auto* window = dynamic_cast<ui::win32::TControlWindow*>(control.Peer());
  return window != nullptr ? window->Handle() : nullptr;
}

HWND HandleOf(const ui::TForm& form) {
  return form.Peer() != nullptr ? reinterpret_cast<HWND>(form.Peer()->NativeHandle()) : nullptr;
}

HWND HandleOf(const ui::TTrayIcon& icon) {
  auto* peer = dynamic_cast<ui::win32::TTrayIconPeer*>(icon.Peer());
  return peer != nullptr ? peer->Window() : nullptr;
}

// Whether the user can reach the window: it and every parent shown and enabled.
bool Reachable(HWND window) {
  // IsWindowVisible already takes the parents into account, but IsWindowEnabled looks at one
  // window alone, hence the walk.
  if (window == nullptr || !IsWindowVisible(window)) return false;
  // GA_PARENT climbs parents, not owners, so the walk ends at the top-level window. When that one
  // is disabled, every control in it is out of reach.
  for (HWND w = window; w != nullptr && w != GetDesktopWindow(); w = GetAncestor(w, GA_PARENT)) {
    if (!IsWindowEnabled(w)) return false;
  }
  return true;
}

// An image takes clicks without ever taking the focus, so it has to be named apart.
bool TakesClicks(const ui::TControl& control) {
  return control.TakesFocus() || dynamic_cast<const ui::TImage*>(&control) != nullptr;
}

struct TThreadWindowSearch {
  const wchar_t* ClassName;
  HWND Found = nullptr;
};

// TRUE goes on with the enumeration and FALSE ends it, so Found keeps the first shown window of
// the class, or stays null.
BOOL CALLBACK MatchThreadWindow(HWND window, LPARAM context) {
  auto& search = *reinterpret_cast<TThreadWindowSearch*>(context);
  wchar_t name[32] = {};
  GetClassNameW(window, name, 32);
  if (!IsWindowVisible(window) || lstrcmpW(name, search.ClassName) != 0) return TRUE;
  search.Found = window;
  return FALSE;
}

// A window of this thread of that class, shown; the topmost one.
HWND ThreadWindow(const wchar_t* class_name) {
  TThreadWindowSearch search{class_name, nullptr};
  EnumThreadWindows(GetCurrentThreadId(), MatchThreadWindow, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

// This is the system's class for dialogs, so any dialog shown by this thread matches, not only a
// message box.
HWND OpenMessageBox() { return ThreadWindow(L"#32770"); }
HWND OpenMenuWindow() { return ThreadWindow(L"#32768"); }

void PostKeyTo(HWND window, WPARAM virtual_key, UINT scan_code) {
  // The low word is the repeat count and the scan code starts at bit 16: Enter, 0x1C, gives
  // 0x001C0001. The key-up message adds bits 30 and 31, for a key that was down and is being
  // released.
  const LPARAM down = 1 | (static_cast<LPARAM>(scan_code) << 16);
  PostMessageW(window, WM_KEYDOWN, virtual_key, down);
  PostMessageW(window, WM_KEYUP, virtual_key, down | (1L << 30) | (1L << 31));
}

// The UTF-16 units of a character.
std::wstring Units(char32_t key) {
  if (key <= 0xFFFF) return std::wstring(1, static_cast<wchar_t>(key));
  // Above U+FFFF a character takes a surrogate pair. U+1F600 leaves v = 0xF600; its upper bits,
  // 0x3D, give 0xD83D and its lower ten, 0x200, give 0xDE00.
  const char32_t v = key - 0x10000;
  return {static_cast<wchar_t>(0xD800 + (v >> 10)), static_cast<wchar_t>(0xDC00 + (v & 0x3FF))};
}

// Calls tick every few ms from WM_TIMER while a modal loop of the system (a
// message box, a popup menu) runs on this thread. Only the innermost such
// timer acts, and never inside its own tick.
class TLoopTimer {
 public:
  // The timers form a stack through outer_: a box opened from a step puts its own timer on top,
  // and the destructor gives control back to the one below. They must therefore be destroyed in
  // reverse order, as locals are.
  explicit TLoopTimer(std::function<void()> tick) : tick_(std::move(tick)), outer_(innermost_) {
    innermost_ = this;
    // With no window the system picks the id and calls Proc from whichever loop on this thread
    // dispatches the WM_TIMER. That is how steps get to run inside a modal loop of the system.
    id_ = SetTimer(nullptr, 0, 20, &TLoopTimer::Proc);
  }
  ~TLoopTimer() {
    KillTimer(nullptr, id_);
    innermost_ = outer_;
  }
  TLoopTimer(const TLoopTimer&) = delete;
  TLoopTimer& operator=(const TLoopTimer&) = delete;

 private:
  // Being noexcept, this ends the program if a step throws, instead of unwinding through the
  // system's callback.
  static void CALLBACK Proc(HWND, UINT, UINT_PTR id, DWORD) noexcept {
    TLoopTimer* timer = innermost_;
    // KillTimer does not take back a WM_TIMER already in the queue, so the id test also drops a
    // late tick of a timer that is gone.
    if (timer == nullptr || timer->id_ != id || timer->busy_) return;
    timer->busy_ = true;
    timer->tick_();
    timer->busy_ = false;
  }

  std::function<void()> tick_;
  TLoopTimer* outer_;
  UINT_PTR id_ = 0;
  // Set while tick_ runs. A step that handles messages, as Settle does, dispatches more ticks of
  // this timer, and they must not start the next step in the middle of this one.
  bool busy_ = false;
  // The system's timer callback has no context of its own.
  static thread_local TLoopTimer* innermost_;
};

thread_local TLoopTimer* TLoopTimer::innermost_ = nullptr;

}  // namespace

// The Win32 backend, with the test's steps run in its loops as the
// offscreen backend runs them: a loop with no step left ends, a message
// box with its first button, a popup menu with no choice.
class TWin32UiDriver::TDrivenBackend : public ui::win32::TWin32Backend {
 public:
  explicit TDrivenBackend(TWin32UiDriver& driver) : driver_(driver) {}

  void RunLoop(const std::function<bool()>& keep_running) override {
    while (keep_running()) {
      driver_.HandlePendingMessages();
      // The messages just handled may have ended this loop; the next step then stays queued for
      // whichever loop runs after it.
      if (!keep_running() || !driver_.RunNextStep()) break;
    }
  }

  int MessageBox(ui::TNativeHandle owner, const std::string& text, const std::string& caption,
                 uint32_t flags) override {
    // Recorded before the box opens, so that steps run while it is open can already see it.
    driver_.boxes_.push_back(TShownMessageBox{owner, text, caption, flags});
    // The low four bits choose the buttons, so the icon flags must be masked off: MB_YESNO with
    // MB_ICONQUESTION is 0x24, and 0x24 & 0xF is 4, MB_YESNO.
    const int first_button = (flags & 0xF) == MB_YESNO ? IDYES : IDOK;
    bool answered = false;
    TLoopTimer timer([&] {
      HWND box = OpenMessageBox();
      // One step runs per tick while the box is open, and the default answer is posted only once
      // the queue is empty. The flag keeps it to one post while the box is closing.
      if (box == nullptr || answered || driver_.RunNextStep()) return;
      answered = true;
      PostMessageW(box, WM_COMMAND, MAKEWPARAM(first_button, BN_CLICKED), 0);
    });
    return TWin32Backend::MessageBox(owner, text, caption, flags);
  }

  ui::TMenuItem* TrackPopupMenu(ui::TPopupMenu& menu, const ui::TPoint& at) override {
    // ChooseMenuItem looks items up in the last menu of this list, so the entry must be there
    // exactly as long as the menu is open.
    driver_.open_menus_.push_back(&menu);
    bool dismissed = false;
    TLoopTimer timer([&] {
      HWND window = OpenMenuWindow();
      if (window == nullptr || dismissed || driver_.RunNextStep()) return;
      dismissed = true;
      PostKeyTo(window, VK_ESCAPE, 0x01);
    });
    ui::TMenuItem* chosen = TWin32Backend::TrackPopupMenu(menu, at);
    driver_.open_menus_.pop_back();
    return chosen;
  }

 private:
  TWin32UiDriver& driver_;
};

// The backend keeps a reference to this driver, so the driver must stay at the same address while
// the backend lives.
TWin32UiDriver::TWin32UiDriver() : backend_(std::make_unique<TDrivenBackend>(*this)) {}

TWin32UiDriver::~TWin32UiDriver() = default;

ui::IBackend& TWin32UiDriver::Backend() { return *backend_; }

bool TWin32UiDriver::RunNextStep() {
  if (steps_.empty()) return false;
  // Taken off the queue before it runs: a step may open a box or a menu whose loop calls
  // RunNextStep again, which would otherwise start the same step twice.
  std::function<void()> step = std::move(steps_.front());
  steps_.pop_front();
  step();
  return true;
}

void TWin32UiDriver::HandlePendingMessages() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // The loops here end by their own conditions, so a quit message is dropped.
    if (message.message == WM_QUIT) continue;
    // Dialog keys are offered here first; a key handled this way never reaches the focused window.
    if (ui::win32::HandleDialogKey(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

bool TWin32UiDriver::HandleMessagesUntil(const std::function<bool()>& done, int timeout_ms) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
  for (;;) {
    // Messages are handled before the first look at the clock, so even a timeout of 0 handles what
    // is waiting.
    HandlePendingMessages();
    if (done()) return true;
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return false;
    // At most 10 ms at a time, so that a condition which changes without any message is still
    // noticed; with 3 ms left it waits 3.
    const auto wait = static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 10));
    // MWMO_INPUTAVAILABLE makes the wait return at once for input that an earlier peek has seen
    // but left in the queue.
    MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

void TWin32UiDriver::Settle(HWND window) {
  using ui::win32::kSyncMessage;
  using ui::win32::kSyncProperty;
  HWND root = GetAncestor(window, GA_ROOT);
  // Null when the window is already gone: there is nothing to wait for.
  if (root == nullptr) return;
  // A missing property reads as 0, so the first number is 1. With 4 stored, 5 is posted behind the
  // input, and the wait lasts until the property is at least 5.
  const auto number = reinterpret_cast<ULONG_PTR>(GetPropW(root, kSyncProperty)) + 1;
  PostMessageW(root, kSyncMessage, number, 0);
  // The input may have closed the form, so a destroyed root also ends the wait. A handler that
  // opens a box keeps this call from returning until the box is closed.
  const bool settled = HandleMessagesUntil(
      [&] { return !IsWindow(root) || reinterpret_cast<ULONG_PTR>(GetPropW(root, kSyncProperty)) >= number; },
      kSettleTimeoutMs);
  if (!settled) ADD_FAILURE() << "the program did not handle the input in time";
}

void TWin32UiDriver::PostKey(ui::TForm& form, WPARAM virtual_key, UINT scan_code) {
  HWND window = HandleOf(form);
  HWND focus = GetFocus();
  // Keys go to the focused control if it belongs to this form, otherwise to the form itself.
  HWND target = focus != nullptr && (focus == window || IsChild(window, focus)) ? focus : window;
  PostKeyTo(target, virtual_key, scan_code);
  Settle(window);
}

bool TWin32UiDriver::Click(ui::TControl& control) {
  HWND window = HandleOf(control);
  if (!Reachable(window) || !TakesClicks(control)) return false;
  RECT client{};
  GetClientRect(window, &client);
  // Mouse messages carry client coordinates: a client area of 100 by 30 is clicked at 50, 15.
  const LPARAM middle = MAKELPARAM(client.right / 2, client.bottom / 2);
  PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, middle);
  PostMessageW(window, WM_LBUTTONUP, 0, middle);
  Settle(window);
  return true;
}

bool TWin32UiDriver::Focus(ui::TControl& control) {
  HWND window = HandleOf(control);
  if (!Reachable(window) || !control.TakesFocus()) return false;
  // Called directly instead of posted, which works because the window belongs to this thread.
  SetFocus(window);
  Settle(window);
  return true;
}

bool TWin32UiDriver::TypeChar(ui::TEdit& edit, char32_t key) {
  HWND window = HandleOf(edit);
  if (!Reachable(window)) return false;
  // A field that already has the focus keeps its caret and selection, so successive characters go
  // in where the last one ended.
  if (GetFocus() != window) {
    // The user clicks into the field after its text.
    SetFocus(window);
    const auto end = static_cast<WPARAM>(GetWindowTextLengthW(window));
    SendMessageW(window, EM_SETSEL, end, static_cast<LPARAM>(end));
  }
  // Only the characters are posted, without key-down or key-up messages. A surrogate pair goes as
  // two messages, high half first.
  for (wchar_t unit : Units(key)) PostMessageW(window, WM_CHAR, unit, 1);
  Settle(window);
  return true;
}

bool TWin32UiDriver::PressEnter(ui::TForm& form) {
  if (!Reachable(HandleOf(form))) return false;
  // The posted key passes through HandlePendingMessages, where HandleDialogKey sees it before the
  // focused control does.
  PostKey(form, VK_RETURN, 0x1C);
  return true;
}

bool TWin32UiDriver::PressEscape(ui::TForm& form) {
  if (!Reachable(HandleOf(form))) return false;
  PostKey(form, VK_ESCAPE, 0x01);
  return true;
}

// Posts the character itself and not a virtual key, so the result does not depend on the keyboard
// layout.
bool TWin32UiDriver::PressAccessKey(ui::TForm& form, char32_t key) {
  HWND window = HandleOf(form);
  if (!Reachable(window)) return false;
  HWND focus = GetFocus();
  HWND target = focus != nullptr && (focus == window || IsChild(window, focus)) ? focus : window;
  // Bit 29: the Alt key is down.
  for (wchar_t unit : Units(key)) PostMessageW(target, WM_SYSCHAR, unit, 1 | (1L << 29));
  Settle(window);
  return true;
}

bool TWin32UiDriver::PressTab(ui::TForm& form, bool backwards) {
  if (!Reachable(HandleOf(form))) return false;
  // A posted key does not change the keyboard state that the program reads
  // for Shift: set it as the user's hand would for the time of the key.
  BYTE keys[256] = {};
  // SetKeyboardState replaces the whole table, so the other keys are read first and written back
  // unchanged.
  GetKeyboardState(keys);
  const BYTE shift = keys[VK_SHIFT];
  // The high bit, 0x80, marks a key as down.
  keys[VK_SHIFT] = backwards ? 0x80 : 0;
  SetKeyboardState(keys);
  PostKey(form, VK_TAB, 0x0F);
  // Restored only after PostKey has settled; earlier, the program would handle Tab with the old
  // Shift state.
  keys[VK_SHIFT] = shift;
  SetKeyboardState(keys);
  return true;
}

bool TWin32UiDriver::PressCloseBox(ui::TForm& form) {
  HWND window = HandleOf(form);
  // A window without WS_SYSMENU has no close box to press.
  if (!Reachable(window) || (GetWindowLongPtrW(window, GWL_STYLE) & WS_SYSMENU) == 0) return false;
  // The close box makes the system command Close.
  PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  Settle(window);
  return true;
}

bool TWin32UiDriver::ChooseSystemCommand(ui::TForm& form, uint32_t command) {
  HWND window = HandleOf(form);
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
  if (!Reachable(window) || (style & WS_SYSMENU) == 0) return false;
  // What the system menu offers: the standard commands its window's boxes
  // allow, and the text items appended to it.
  bool offered = false;
  switch (command) {
    case SC_MOVE:
    case SC_CLOSE:
    case SC_RESTORE:
      offered = true;
      break;
    case SC_MINIMIZE:
      offered = (style & WS_MINIMIZEBOX) != 0;
      break;
    case SC_MAXIMIZE:
      offered = (style & WS_MAXIMIZEBOX) != 0;
      break;
    case SC_SIZE:
      offered = (style & WS_THICKFRAME) != 0;
      break;
    default: {
      const UINT state = GetMenuState(GetSystemMenu(window, FALSE), command, MF_BYCOMMAND);
      // GetMenuState returns -1, all bits set, for a command the menu lacks, so that value is
      // tested before the bits are read as flags.
      offered = state != static_cast<UINT>(-1) && (state & (MF_SEPARATOR | MF_DISABLED | MF_GRAYED)) == 0;
      break;
    }
  }
  if (!offered) return false;
  PostMessageW(window, WM_SYSCOMMAND, command, 0);
  Settle(window);
  return true;
}

bool TWin32UiDriver::DoubleClickTrayIcon(ui::TTrayIcon& icon) {
  HWND window = HandleOf(icon);
  // A hidden icon is not in the notification area to be clicked.
  if (window == nullptr || !icon.Visible()) return false;
  // In a double click the second press arrives as WM_LBUTTONDBLCLK in place of a second
  // WM_LBUTTONDOWN. The mouse message travels in lParam and the icon's id in wParam.
  for (UINT mouse : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}) {
    PostMessageW(window, ui::win32::kTrayCallbackMessage, ui::win32::kTrayIconId, mouse);
  }
  Settle(window);
  return true;
}

bool TWin32UiDriver::RightClickTrayIcon(ui::TTrayIcon& icon, const ui::TPoint& at) {
  HWND window = HandleOf(icon);
  if (window == nullptr || !icon.Visible()) return false;
  const unsigned dpi = ui::win32::SystemDpi();
  // The messages below carry no position, so the cursor is put in place before they are posted.
  SetCursorPos(ui::win32::Scale(at.X, dpi), ui::win32::Scale(at.Y, dpi));
  for (UINT mouse : {WM_RBUTTONDOWN, WM_RBUTTONUP}) {
    PostMessageW(window, ui::win32::kTrayCallbackMessage, ui::win32::kTrayIconId, mouse);
  }
  // If the click opens a menu, this returns only after the menu has closed; a choice from it has
  // to be queued as a step beforehand.
  Settle(window);
  return true;
}

void TWin32UiDriver::EndSession(ui::TApplication& /*application*/) {
  HWND window = backend_->ApplicationWindow();
  // As at a real shutdown, the session ends only if the program agrees to the query. Both messages
  // are sent, not posted, since the first one's answer decides on the second.
  if (SendMessageW(window, WM_QUERYENDSESSION, 0, 0) != FALSE) SendMessageW(window, WM_ENDSESSION, TRUE, 0);
  HandlePendingMessages();
}

void TWin32UiDriver::PowerResume(ui::TApplication& application) {
  for (ui::TForm* form : application.Forms()) {
    // Forms that have no window yet are passed over.
    if (form->HandleAllocated()) {
      SendMessageW(reinterpret_cast<HWND>(form->Handle()), WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
    }
  }
  HandlePendingMessages();
}

bool TWin32UiDriver::ChooseMenuItem(ui::TMenuItem& item) {
  HWND window = OpenMenuWindow();
  if (open_menus_.empty() || window == nullptr || item.IsSeparator()) return false;
  const auto& items = open_menus_.back()->Items();
  // The search compares pointers in the innermost open menu only, so an item from elsewhere is
  // refused.
  const auto found = std::find(items.begin(), items.end(), &item);
  if (found == items.end()) return false;
  // Down moves over the items that are not separator lines.
  const auto index = std::count_if(items.begin(), found, [](const ui::TMenuItem* i) { return !i->IsSeparator(); });
  // The first Down selects the first item, so index + 1 presses are needed: in a menu of A, a
  // separator and B, B has index 1 and takes two.
  for (long i = 0; i <= index; ++i) PostKeyTo(window, VK_DOWN, 0x50);
  // The keys are only posted. Called from a step, this runs inside the menu's own loop, which
  // reads them after the step has returned.
  PostKeyTo(window, VK_RETURN, 0x1C);
  return true;
}

bool TWin32UiDriver::DismissMenu() {
  HWND window = OpenMenuWindow();
  if (window == nullptr) return false;
  PostKeyTo(window, VK_ESCAPE, 0x01);
  return true;
}

bool TWin32UiDriver::AnswerMessageBox(int answer) {
  HWND box = OpenMessageBox();
  if (box == nullptr) return false;
  // A box without that button is refused, so answering Cancel to a box with only OK returns false.
  HWND button = GetDlgItem(box, answer);
  if (button == nullptr || !IsWindowVisible(button)) return false;
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  return true;
}

void TWin32UiDriver::Wait(uint32_t ms) {
  // The condition never holds, so messages and timers are handled for the whole time.
  HandleMessagesUntil([] { return false; }, static_cast<int>(ms));
}

void TWin32UiDriver::FinishBackgroundWork() {
  const bool finished =
      HandleMessagesUntil([&] { return backend_->UnfinishedBackgroundWork() == 0; }, kSettleTimeoutMs);
  if (!finished) ADD_FAILURE() << "the background work did not finish in time";
}

std::string TWin32UiDriver::ShownText(const ui::TControl& control) {
  HWND window = HandleOf(control);
  if (window == nullptr) return {};
  const int length = GetWindowTextLengthW(window);
  // One unit more than the text, for the terminating zero.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), length + 1);
  // The length asked for beforehand may exceed the text really copied, so the count from the copy
  // decides.
  text.resize(static_cast<size_t>(std::max(copied, 0)));
  return platform::win32::WideToUtf8(text);
}

bool TWin32UiDriver::ShownChecked(const ui::TControl& control) {
  HWND window = HandleOf(control);
  // Only BST_CHECKED counts; an indeterminate box reads as not checked.
  return window != nullptr && SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool TWin32UiDriver::ShownEnabled(const ui::TControl& control) {
  HWND window = HandleOf(control);
  // This is the control's own state: one inside a disabled parent can still read as enabled,
  // unlike in Reachable.
  return window != nullptr && IsWindowEnabled(window);
}

bool TWin32UiDriver::ShownVisible(const ui::TForm& form) {
  HWND window = HandleOf(form);
  return window != nullptr && IsWindowVisible(window);
}

bool TWin32UiDriver::ShownEnabled(const ui::TForm& form) {
  HWND window = HandleOf(form);
  return window != nullptr && IsWindowEnabled(window);
}

const ui::TControl* TWin32UiDriver::ShownFocus(const ui::TForm& form) {
  HWND focus = GetFocus();
  if (focus == nullptr) return nullptr;
  for (const ui::TControl* control : form.AllControls()) {
    // Null is returned when the form itself or a window outside it has the focus.
    if (HandleOf(*control) == focus) return control;
  }
  return nullptr;
}

std::vector<ui::TSystemMenuItem> TWin32UiDriver::AppendedSystemMenu(const ui::TForm& form) {
  std::vector<ui::TSystemMenuItem> appended;
  HWND window = HandleOf(form);
  if (window == nullptr) return appended;
  // The standard items are those of a window of the same style that nothing
  // was appended to (Wine adds its own after Close).
  HWND plain = CreateWindowExW(static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)), L"Static", L"",
                               static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)) & ~WS_VISIBLE, 0, 0, 100, 100,
                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  // Items are appended at the end, so this count is the position of the first appended one: with 7
  // standard items out of 9, positions 7 and 8 are read.
  const int standard = GetMenuItemCount(GetSystemMenu(plain, FALSE));
  DestroyWindow(plain);
  HMENU menu = GetSystemMenu(window, FALSE);
  const int count = GetMenuItemCount(menu);
  for (int position = standard; position < count; ++position) {
    wchar_t text[256] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
    info.dwTypeData = text;
    // The call overwrites cch with the text's length, so the structure is filled afresh for each
    // item.
    info.cch = 256;
    GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info);
    if ((info.fType & MFT_SEPARATOR) != 0) {
      appended.push_back(ui::TSystemMenuItem{ui::TSystemMenuItemKind::Separator, 0, ""});
    } else {
      appended.push_back(ui::TSystemMenuItem{ui::TSystemMenuItemKind::String, info.wID,
                                             platform::win32::WideToUtf8(text)});
    }
  }
  return appended;
}

TUiDriverFactory Win32DriverFactory() {
  // Each call of the factory makes a new driver with its own backend and an empty queue of steps.
  return TUiDriverFactory{"Win32", [] { return std::make_unique<TWin32UiDriver>(); }};
}

}  // namespace horalink::testing
