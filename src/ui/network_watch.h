// TNetworkWatch: an event on the window's thread whenever a network
// interface comes up, goes down or changes its addresses.
#pragma once

#include <memory>
#include <string>

#include "ui/backend.h"
#include "ui/component.h"

namespace horalink::ui {

class TNetworkWatch : public TComponent {
 public:
  TNetworkWatch(TComponent& owner, std::string name);
  ~TNetworkWatch() override;

  // Listening; default false, so that a program asks for it.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  // The news may come in bursts (one per interface and address family);
  // a handler that acts on it limits itself.
  TNotifyEvent OnChange;

  // The system reported a change (on the window's thread).
  void UserNetworkChanged();

 private:
  bool enabled_ = false;
  std::unique_ptr<INetworkWatchPeer> peer_;
};

}  // namespace horalink::ui
