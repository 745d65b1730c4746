// TTimer: runs its handler every Interval ms while enabled. Setting a value
// it already has does nothing; a real change of Interval or Enabled starts
// a new full period from that moment (if enabled with a non-zero interval).
#pragma once

#include <cstdint>
#include <memory>

#include "ui/backend.h"
#include "ui/component.h"

namespace horalink::ui {

class TTimer : public TComponent {
 public:
  TTimer(TComponent& owner, std::string name);
  ~TTimer() override;

  // Milliseconds between ticks; 0 never ticks. Default 1000.
  uint32_t Interval() const { return interval_; }
  void SetInterval(uint32_t interval);
  // Default true.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  TNotifyEvent OnTimer;

  // A period elapsed (the backend's timer came due).
  void UserTimerDue();

  ITimerPeer* Peer() const { return peer_.get(); }

 private:
  // Stops the native timer and, when the timer should run, starts a new period.
  void Restart();

  uint32_t interval_ = 1000;
  bool enabled_ = true;
  std::unique_ptr<ITimerPeer> peer_;
};

}  // namespace horalink::ui
