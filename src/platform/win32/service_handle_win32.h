// A handle of the service manager or of a service, closed when it goes.
#pragma once

#include <windows.h>

namespace horalink::platform::win32 {

class TScopedServiceHandle {
 public:
  explicit TScopedServiceHandle(SC_HANDLE handle) : handle_(handle) {}
  ~TScopedServiceHandle() {
    if (handle_ != nullptr) CloseServiceHandle(handle_);
  }
  TScopedServiceHandle(const TScopedServiceHandle&) = delete;
  TScopedServiceHandle& operator=(const TScopedServiceHandle&) = delete;
  SC_HANDLE Get() const { return handle_; }

 private:
  SC_HANDLE handle_;
};

}  // namespace horalink::platform::win32
