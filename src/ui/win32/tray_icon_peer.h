// The peer of a TTrayIcon: the icon in the notification area
// (Shell_NotifyIconW) and the hidden window that receives its mouse
// messages and Explorer's TaskbarCreated.
#pragma once

#include "ui/win32/windows_api.h"
#include <shellapi.h>

#include <string>

#include "ui/backend.h"
#include "ui/tray_icon.h"
#include "ui/win32/message_target.h"

namespace horalink::ui::win32 {

class TWin32Backend;

class TTrayIconPeer : public ITrayIconPeer, private TMessageTarget {
 public:
  TTrayIconPeer(TWin32Backend& backend, TTrayIcon& icon);
  ~TTrayIconPeer() override;
  TTrayIconPeer(const TTrayIconPeer&) = delete;
  TTrayIconPeer& operator=(const TTrayIconPeer&) = delete;

  void SetVisible(bool visible) override;
  void SetIcon(const TIcon& icon) override;
  void TipChanged() override;
  void ShowBalloon(const std::string& title, const std::string& text, TBalloonFlags flags,
                   uint32_t timeout_ms) override;

  // The hidden window that receives the icon's mouse messages.
  HWND Window() const { return window_; }

 private:
  void Bind(HWND window) override { window_ = window; }
  LRESULT HandleMessage(UINT message, WPARAM w_param, LPARAM l_param) override;
  // The icon's data with the fields every call carries.
  NOTIFYICONDATAW IconData(UINT flags) const;
  void Add();
  void Remove();

  TWin32Backend& backend_;
  TTrayIcon& icon_;
  HWND window_ = nullptr;
  UINT taskbar_created_ = 0;
  bool added_ = false;
  HICON picture_ = nullptr;
};

}  // namespace horalink::ui::win32
