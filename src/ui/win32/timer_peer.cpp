// The peer of a TTimer.
#include "ui/win32/timer_peer.h"

#include "ui/win32/win32_backend.h"

namespace horalink::ui::win32 {

TTimerPeer::TTimerPeer(TWin32Backend& backend, TTimer& timer)
    : backend_(backend), timer_(timer), id_(backend.AddTimer(*this)) {}

TTimerPeer::~TTimerPeer() {
  Stop();
  backend_.RemoveTimer(id_);
}

void TTimerPeer::Start(uint32_t interval_ms) {
  // SetTimer with the same id replaces the running timer: a new full period.
  // Windows keeps periods up to USER_TIMER_MAXIMUM (about 24.8 days).
  const UINT period = interval_ms > USER_TIMER_MAXIMUM ? USER_TIMER_MAXIMUM : interval_ms;
  SetTimer(backend_.ApplicationWindow(), id_, period, nullptr);
}

void TTimerPeer::Stop() { KillTimer(backend_.ApplicationWindow(), id_); }

}  // namespace horalink::ui::win32
