// The peer of a TTimer: a Win32 timer (SetTimer) of the application window.
#pragma once

#include "ui/win32/windows_api.h"

#include "ui/backend.h"
#include "ui/timer.h"

namespace horalink::ui::win32 {

class TWin32Backend;

class TTimerPeer : public ITimerPeer {
 public:
  TTimerPeer(TWin32Backend& backend, TTimer& timer);
  ~TTimerPeer() override;
  TTimerPeer(const TTimerPeer&) = delete;
  TTimerPeer& operator=(const TTimerPeer&) = delete;

  void Start(uint32_t interval_ms) override;
  void Stop() override;

  // The Win32 timer came due.
  void Due() { timer_.UserTimerDue(); }

 private:
  TWin32Backend& backend_;
  TTimer& timer_;
  UINT_PTR id_;
};

}  // namespace horalink::ui::win32
