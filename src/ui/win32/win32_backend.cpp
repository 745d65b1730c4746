// The Win32 backend of the component layer.
#include "ui/win32/win32_backend.h"

#include <commctrl.h>

#include "platform/win32/text_win32.h"
#include "ui/application.h"
#include "ui/form.h"
#include "ui/timer.h"
#include "ui/tray_icon.h"
#include "ui/win32/automation_name.h"
#include "ui/win32/button_peer.h"
#include "ui/win32/checkable_peer.h"
#include "ui/win32/dialog_keys.h"
#include "ui/win32/disabled_forms.h"
#include "ui/win32/dpi.h"
#include "ui/win32/edit_peer.h"
#include "ui/win32/form_peer.h"
#include "ui/win32/group_box_peer.h"
#include "ui/win32/image_peer.h"
#include "ui/win32/label_peer.h"
#include "ui/win32/memo_peer.h"
#include "ui/win32/message_box.h"
#include "ui/win32/network_watch_peer.h"
#include "ui/win32/static_text_peer.h"
#include "ui/win32/status_bar_peer.h"
#include "ui/win32/timer_peer.h"
#include "ui/win32/tray_icon_peer.h"

namespace horalink::ui::win32 {
namespace {

// Connects the component layer to Win32: it makes the native peers, runs the message loop and owns
// a hidden application window. Timers, network changes and finished background work arrive at that
// window as messages carrying an id, and HandleMessage uses the id to find the receiver on the
// window's thread. The same window owns popup menus, so their picture messages come here as well.
// The constructor registers the window classes before making the window; the destructor waits for
// the workers before destroying it.
constexpr wchar_t kApplicationClass[] = L"HoralinkApplication";
// A background work ended (WM_APP + 3); wParam its id.
constexpr UINT kWorkEndedMessage = WM_APP + 3;

void RegisterWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure, HICON icon, HBRUSH background) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  // Without CS_DBLCLKS, windows of the class would get no double-click messages.
  window_class.style = CS_DBLCLKS;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  window_class.hIcon = icon;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = background;
  window_class.lpszClassName = name;
  // A second backend in the same process finds its classes registered.
  RegisterClassExW(&window_class);
}

// The program's icon: the resource MAINICON if it has one.
HICON ProgramIcon(HINSTANCE instance) {
  HICON icon = LoadIconW(instance, L"MAINICON");
  return icon != nullptr ? icon : LoadIconW(nullptr, IDI_APPLICATION);
}

}  // namespace

TWin32Backend::TWin32Backend()
    : instance_(GetModuleHandleW(nullptr)),
      icons_(instance_),
      popup_menus_(icons_),
      workers_([this](uint64_t id) {
        // From the worker's thread; the window exists until every worker was waited for.
        PostMessageW(application_window_, kWorkEndedMessage, static_cast<WPARAM>(id), 0);
      }) {
  // Loads the common control classes, among them the status bar's, before a peer can ask for one.
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_WIN95_CLASSES;
  InitCommonControlsEx(&controls);

  const HICON icon = ProgramIcon(instance_);
  RegisterWindowClass(instance_, kApplicationClass, &TMessageTarget::WindowProc, icon, nullptr);
  // A class background may be a system colour index plus one cast to a brush; the one added keeps
  // colour 0 distinct from no brush.
  RegisterWindowClass(instance_, kFormClass, &TMessageTarget::WindowProc, icon,
                      reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
  RegisterWindowClass(instance_, kTrayWindowClass, &TMessageTarget::WindowProc, icon, nullptr);

  // A top-level window of no size that is never shown here; the tool window style keeps it off the
  // taskbar.
  application_window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kApplicationClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                        nullptr, instance_, CreationParameter());
}

// An empty class name selects the shared form class. Otherwise the class is registered on first
// use, and later forms with the same name find it through GetClassInfoExW.
std::wstring TWin32Backend::FormWindowClass(const TForm& form) {
  if (form.WindowClassName().empty()) return kFormClass;
  const std::wstring name = platform::win32::Utf8ToWide(form.WindowClassName());
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  if (!GetClassInfoExW(instance_, name.c_str(), &existing)) {
    RegisterWindowClass(instance_, name.c_str(), &TMessageTarget::WindowProc, ProgramIcon(instance_),
                        reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
  }
  return name;
}

TWin32Backend::~TWin32Backend() {
  // Before the window goes: a worker still running posts to it when it ends.
  workers_.WaitForAll();
  if (application_window_ != nullptr) {
    // Messages sent during DestroyWindow then get the default handling and do not reach this
    // object.
    Unbind(application_window_);
    DestroyWindow(application_window_);
  }
}

// In this and the following factories the caller owns the peer. Peers such as the timer's keep
// references to the backend and the model, so both must outlive the peer.
std::unique_ptr<IFormPeer> TWin32Backend::CreateFormPeer(TForm& form) {
  return std::make_unique<TFormPeer>(*this, form);
}

std::unique_ptr<IControlPeer> TWin32Backend::CreateLabelPeer(TLabel& label) {
  return std::make_unique<TLabelPeer>(*this, label);
}

std::unique_ptr<IControlPeer> TWin32Backend::CreateStaticTextPeer(TStaticText& text) {
  return std::make_unique<TStaticTextPeer>(*this, text);
}

std::unique_ptr<IEditPeer> TWin32Backend::CreateEditPeer(TEdit& edit) {
  return std::make_unique<TEditPeer>(*this, edit);
}

std::unique_ptr<IMemoPeer> TWin32Backend::CreateMemoPeer(TMemo& memo) {
  return std::make_unique<TMemoPeer>(*this, memo);
}

std::unique_ptr<ICheckablePeer> TWin32Backend::CreateCheckBoxPeer(TCheckBox& box) {
  return std::make_unique<TCheckBoxPeer>(*this, box);
}

std::unique_ptr<ICheckablePeer> TWin32Backend::CreateRadioButtonPeer(TRadioButton& button) {
  return std::make_unique<TRadioButtonPeer>(*this, button);
}

std::unique_ptr<IButtonPeer> TWin32Backend::CreateButtonPeer(TButton& button) {
  return std::make_unique<TButtonPeer>(*this, button);
}

std::unique_ptr<IControlPeer> TWin32Backend::CreateGroupBoxPeer(TGroupBox& box) {
  return std::make_unique<TGroupBoxPeer>(*this, box);
}

std::unique_ptr<IControlPeer> TWin32Backend::CreateStatusBarPeer(TStatusBar& bar) {
  return std::make_unique<TStatusBarPeer>(*this, bar);
}

std::unique_ptr<IControlPeer> TWin32Backend::CreateImagePeer(TImage& image) {
  return std::make_unique<TImagePeer>(*this, image);
}

std::unique_ptr<ITimerPeer> TWin32Backend::CreateTimerPeer(TTimer& timer) {
  return std::make_unique<TTimerPeer>(*this, timer);
}

std::unique_ptr<ITrayIconPeer> TWin32Backend::CreateTrayIconPeer(TTrayIcon& icon) {
  return std::make_unique<TTrayIconPeer>(*this, icon);
}

std::unique_ptr<IBackgroundTaskPeer> TWin32Backend::CreateBackgroundTaskPeer(TBackgroundTask& task) {
  // This peer works with the worker pool instead of the backend; the pool reports the end through
  // kWorkEndedMessage.
  return std::make_unique<TWorkerTaskPeer>(workers_, task);
}

TMenuItem* TWin32Backend::TrackPopupMenu(TPopupMenu& menu, const TPoint& at) {
  const unsigned dpi = SystemDpi();
  // The model's point is in unscaled units, while the tracker expects screen pixels. The
  // application window is the owner, so Measure and Draw are reached from HandleMessage.
  return popup_menus_.Track(menu, POINT{Scale(at.X, dpi), Scale(at.Y, dpi)}, application_window_);
}

int TWin32Backend::MessageBox(TNativeHandle owner, const std::string& text, const std::string& caption,
                              uint32_t flags) {
  const HWND owner_window = reinterpret_cast<HWND>(owner);
  // The owner is disabled by the box itself; the other forms here.
  const TDisabledForms others(owner_window);
  return ShowMessageBox(owner_window, text, caption, flags);
}

// Loops can nest, and loop_depth_ counts them. The condition is tested only between messages: a
// change made while GetMessageW waits takes effect after the next message arrives.
void TWin32Backend::RunLoop(const std::function<bool()>& keep_running) {
  ++loop_depth_;
  while (keep_running()) {
    MSG message{};
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      // WM_QUIT: no event can come any more; the loop outside sees it too.
      if (loop_depth_ > 1) PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    if (got == -1) break;
    // A key handled as dialog navigation must not be dispatched to the control as well.
    if (HandleDialogKey(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  --loop_depth_;
}

void TWin32Backend::SetApplicationTitle(const std::string& title) {
  SetWindowTextW(application_window_, platform::win32::Utf8ToWide(title).c_str());
  // Each tray peer reads its tip from the model again, since the shown hint may depend on the
  // title.
  for (TTrayIconPeer* icon : tray_icons_) icon->TipChanged();
}

void TWin32Backend::BringApplicationToForeground() { SetForegroundWindow(application_window_); }

// The primary monitor's area without the taskbar, in the model's unscaled units. The RECT holds
// right and bottom edges, so width and height are computed first: edges 100 and 1100 give a width
// of 1000 pixels before unscaling.
TRect TWin32Backend::WorkArea() {
  RECT area{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  const unsigned dpi = SystemDpi();
  return TRect{Unscale(area.left, dpi), Unscale(area.top, dpi), Unscale(area.right - area.left, dpi),
               Unscale(area.bottom - area.top, dpi)};
}

// The map does not own the peer, so the peer's destructor must call RemoveTimer. Ids come from a
// counter and are not handed out again on removal, so a late message cannot reach a newer timer.
UINT_PTR TWin32Backend::AddTimer(TTimerPeer& timer) {
  const UINT_PTR id = next_timer_id_++;
  timers_[id] = &timer;
  return id;
}

void TWin32Backend::RemoveTimer(UINT_PTR id) { timers_.erase(id); }

UINT_PTR TWin32Backend::AddNetworkWatch(TNetworkWatchPeer& watch) {
  const UINT_PTR id = next_network_watch_id_++;
  network_watches_[id] = &watch;
  return id;
}

std::unique_ptr<INetworkWatchPeer> TWin32Backend::CreateNetworkWatchPeer(TNetworkWatch& watch) {
  return std::make_unique<TNetworkWatchPeer>(*this, watch);
}

LRESULT TWin32Backend::HandleMessage(UINT message, WPARAM w_param, LPARAM l_param) {
  switch (message) {
    case WM_TIMER: {
      const auto found = timers_.find(w_param);
      // KillTimer does not remove a WM_TIMER already in the queue, so an id without a peer is
      // ignored.
      if (found != timers_.end()) found->second->Due();
      return 0;
    }
    case WM_MEASUREITEM:
      // Messages not about the open menu's pictures fall through to the default handling.
      if (popup_menus_.Measure(*reinterpret_cast<MEASUREITEMSTRUCT*>(l_param))) return TRUE;
      break;
    case WM_DRAWITEM:
      if (popup_menus_.Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(l_param))) return TRUE;
      break;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      // FALSE means that the session is not ending after all, so nothing is closed.
      if (w_param == FALSE || application_ == nullptr) return 0;
      // An installer's request to close (ENDSESSION_CLOSEAPP) leaves the
      // process running: the program ends as by its exit command once this
      // is answered; at the real end of the session the forms go at once.
      if ((static_cast<DWORD>(l_param) & ENDSESSION_CLOSEAPP) != 0) {
        application_->Terminate();
        // Wakes GetMessageW so that RunLoop tests its condition again; without a message the loop
        // could stay waiting.
        PostMessageW(application_window_, WM_NULL, 0, 0);
      } else {
        application_->UserEndSession();
      }
      return 0;
    case TNetworkWatchPeer::kNetworkChangedMessage: {
      // The change was posted from a system thread, and its peer may have gone since; the lookup
      // then finds nothing.
      const auto found = network_watches_.find(w_param);
      if (found != network_watches_.end()) found->second->Changed();
      return 0;
    }
    case kWorkEndedMessage:
      // Posted by the worker's thread, so the work is finished here on the window's thread.
      workers_.Finish(static_cast<uint64_t>(w_param));
      return 0;
    case kSyncMessage:
      SetPropW(application_window_, kSyncProperty, reinterpret_cast<HANDLE>(w_param));
      return 0;
    default:
      break;
  }
  return DefWindowProcW(application_window_, message, w_param, l_param);
}

}  // namespace horalink::ui::win32
