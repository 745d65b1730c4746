// TTimer: the restart rule.
#include "ui/timer.h"

#include "ui/application.h"
#include "ui/property.h"

namespace horalink::ui {

TTimer::TTimer(TComponent& owner, std::string name)
    : TComponent(owner.Application(), &owner, std::move(name)),
      peer_(owner.Application().Backend().CreateTimerPeer(*this)) {
  Restart();
}

TTimer::~TTimer() { peer_->Stop(); }

void TTimer::SetInterval(uint32_t interval) {
  if (SetIfChanged(interval_, interval)) {
    Restart();
  }
}

void TTimer::SetEnabled(bool enabled) {
  if (SetIfChanged(enabled_, enabled)) {
    Restart();
  }
}

void TTimer::Restart() {
  peer_->Stop();
  if (enabled_ && interval_ != 0) {
    peer_->Start(interval_);
  }
}

void TTimer::UserTimerDue() {
  // A tick that the native timer delivered late, after a stop, is dropped.
  if (!enabled_ || interval_ == 0) {
    return;
  }
  Application().RunEvent([&] {
    if (OnTimer) {
      OnTimer(*this);
    }
  });
}

}  // namespace horalink::ui
