// The Win32 backend of the component layer: real windows, common controls
// version 6, the notification area, popup menus, message boxes and timers.
// Texts are UTF-8 inside and UTF-16 at the API; layout is scaled from 96 DPI
// to each window's DPI.
#pragma once

#include "ui/win32/windows_api.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/backend.h"
#include "ui/win32/font_cache.h"
#include "ui/win32/icon_cache.h"
#include "ui/win32/message_target.h"
#include "ui/win32/popup_menu_tracker.h"
#include "ui/worker_threads.h"

namespace horalink::ui::win32 {

class TNetworkWatchPeer;
class TTimerPeer;
class TTrayIconPeer;

class TWin32Backend : public IBackend, private TMessageTarget {
 public:
  // Window class of the forms.
  static constexpr wchar_t kFormClass[] = L"HoralinkForm";

  // Registers the window classes and makes the hidden application window.
  TWin32Backend();
  ~TWin32Backend() override;
  TWin32Backend(const TWin32Backend&) = delete;
  TWin32Backend& operator=(const TWin32Backend&) = delete;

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
  void AttachApplication(TApplication* application) override { application_ = application; }
  TNativeHandle ApplicationHandle() override { return reinterpret_cast<TNativeHandle>(application_window_); }
  void SetApplicationTitle(const std::string& title) override;
  void BringApplicationToForeground() override;
  TRect WorkArea() override;
  uint64_t TickCount() override { return GetTickCount64(); }

  HINSTANCE Instance() const { return instance_; }
  // The window class a form's window is made with: kFormClass, or the form's
  // own class name, registered like kFormClass on first use.
  std::wstring FormWindowClass(const TForm& form);
  HWND ApplicationWindow() const { return application_window_; }
  TFontCache& Fonts() { return fonts_; }
  TIconCache& Icons() { return icons_; }

  // Timers run on the application window, each with its own id.
  UINT_PTR AddTimer(TTimerPeer& timer);
  void RemoveTimer(UINT_PTR id);
  // Network watches hear of changes on the application window, each by its own id.
  UINT_PTR AddNetworkWatch(TNetworkWatchPeer& watch);
  void RemoveNetworkWatch(UINT_PTR id) { network_watches_.erase(id); }
  // Background works whose completion has not come yet.
  size_t UnfinishedBackgroundWork() const { return workers_.Unfinished().size(); }
  // The tray icons, whose tip may follow the application title.
  void AddTrayIcon(TTrayIconPeer& icon) { tray_icons_.push_back(&icon); }
  void RemoveTrayIcon(TTrayIconPeer& icon) { std::erase(tray_icons_, &icon); }

 private:
  // The application window's messages.
  void Bind(HWND window) override { application_window_ = window; }
  LRESULT HandleMessage(UINT message, WPARAM w_param, LPARAM l_param) override;

  HINSTANCE instance_;
  HWND application_window_ = nullptr;
  TApplication* application_ = nullptr;
  TFontCache fonts_;
  TIconCache icons_;
  TPopupMenuTracker popup_menus_;
  std::map<UINT_PTR, TTimerPeer*> timers_;
  std::map<UINT_PTR, TNetworkWatchPeer*> network_watches_;
  UINT_PTR next_network_watch_id_ = 1;
  std::vector<TTrayIconPeer*> tray_icons_;
  UINT_PTR next_timer_id_ = 1;
  int loop_depth_ = 0;
  // A worker announces its end with kWorkEndedMessage (id in wParam) to the
  // application window; the loop that handles it runs the completion.
  TWorkerThreads workers_;
};

}  // namespace horalink::ui::win32
