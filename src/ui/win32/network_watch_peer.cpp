// TNetworkWatchPeer: interface changes from iphlpapi.dll, loaded by its full
// path in the system folder (it is no KnownDLL), posted to the window's thread.
#include "ui/win32/network_watch_peer.h"

#include <winsock2.h>
#include <ws2ipdef.h>
#include <iphlpapi.h>
#include <netioapi.h>

#include <atomic>
#include <string>

#include "ui/win32/win32_backend.h"

namespace horalink::ui::win32 {
namespace {

using TNotifyIpInterfaceChange = DWORD(WINAPI*)(ADDRESS_FAMILY, PIPINTERFACE_CHANGE_CALLBACK, PVOID, BOOLEAN,
                                                HANDLE*);
using TCancelMibChangeNotify2 = DWORD(WINAPI*)(HANDLE);

struct TIpHelper {
  TNotifyIpInterfaceChange Notify = nullptr;
  TCancelMibChangeNotify2 Cancel = nullptr;
};

// Looked up once; both null where the system has no such functions.
const TIpHelper& IpHelper() {
  static const TIpHelper helper = [] {
    TIpHelper found;
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return found;
    // Kept loaded for the program's life: callbacks may run until cancelled.
    const HMODULE module = LoadLibraryW((std::wstring(system, length) + L"\\iphlpapi.dll").c_str());
    if (module == nullptr) return found;
    found.Notify = reinterpret_cast<TNotifyIpInterfaceChange>(
        reinterpret_cast<void*>(GetProcAddress(module, "NotifyIpInterfaceChange")));
    found.Cancel = reinterpret_cast<TCancelMibChangeNotify2>(
        reinterpret_cast<void*>(GetProcAddress(module, "CancelMibChangeNotify2")));
    if (found.Notify == nullptr || found.Cancel == nullptr) found = {};
    return found;
  }();
  return helper;
}

// The window the callbacks post to: the one application window of the program.
std::atomic<HWND> news_window{nullptr};

void WINAPI InterfaceChanged(PVOID context, PMIB_IPINTERFACE_ROW, MIB_NOTIFICATION_TYPE type) {
  if (type == MibInitialNotification) return;
  // Only the id travels: a peer gone meanwhile is simply not found.
  PostMessageW(news_window.load(), TNetworkWatchPeer::kNetworkChangedMessage,
               reinterpret_cast<WPARAM>(context), 0);
}

}  // namespace

TNetworkWatchPeer::TNetworkWatchPeer(TWin32Backend& backend, TNetworkWatch& watch)
    : backend_(backend), watch_(watch), id_(backend.AddNetworkWatch(*this)) {
  news_window.store(backend.ApplicationWindow());
}

TNetworkWatchPeer::~TNetworkWatchPeer() {
  SetActive(false);
  backend_.RemoveNetworkWatch(id_);
}

void TNetworkWatchPeer::SetActive(bool active) {
  const TIpHelper& helper = IpHelper();
  if (active && notification_ == nullptr && helper.Notify != nullptr) {
    HANDLE handle = nullptr;
    if (helper.Notify(AF_UNSPEC, &InterfaceChanged, reinterpret_cast<PVOID>(id_), FALSE, &handle) == NO_ERROR) {
      notification_ = handle;
    }
  } else if (!active && notification_ != nullptr) {
    // Returns once no callback of this registration runs any more.
    helper.Cancel(notification_);
    notification_ = nullptr;
  }
}

}  // namespace horalink::ui::win32
