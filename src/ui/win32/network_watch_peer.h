// The peer of a TNetworkWatch: NotifyIpInterfaceChange, whose callback comes
// on a thread of the system's and is posted to the application window.
#pragma once

#include "ui/win32/windows_api.h"

#include "ui/backend.h"
#include "ui/network_watch.h"

namespace horalink::ui::win32 {

class TWin32Backend;

class TNetworkWatchPeer : public INetworkWatchPeer {
 public:
  // The message posted to the application window for each change; wParam
  // is the peer's id.
  static constexpr UINT kNetworkChangedMessage = WM_APP + 5;

  TNetworkWatchPeer(TWin32Backend& backend, TNetworkWatch& watch);
  ~TNetworkWatchPeer() override;
  TNetworkWatchPeer(const TNetworkWatchPeer&) = delete;
  TNetworkWatchPeer& operator=(const TNetworkWatchPeer&) = delete;

  void SetActive(bool active) override;

  // A change reached the window's thread.
  void Changed() { watch_.UserNetworkChanged(); }

 private:
  TWin32Backend& backend_;
  TNetworkWatch& watch_;
  UINT_PTR id_;
  HANDLE notification_ = nullptr;
};

}  // namespace horalink::ui::win32
