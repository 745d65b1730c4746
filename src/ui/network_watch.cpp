// TNetworkWatch: starts and stops its peer, runs its handler as an event.
#include "ui/network_watch.h"

#include "ui/application.h"
#include "ui/property.h"

namespace horalink::ui {

TNetworkWatch::TNetworkWatch(TComponent& owner, std::string name)
    : TComponent(owner.Application(), &owner, std::move(name)),
      peer_(owner.Application().Backend().CreateNetworkWatchPeer(*this)) {}

TNetworkWatch::~TNetworkWatch() { peer_->SetActive(false); }

void TNetworkWatch::SetEnabled(bool enabled) {
  if (SetIfChanged(enabled_, enabled)) peer_->SetActive(enabled_);
}

void TNetworkWatch::UserNetworkChanged() {
  // News that the peer had queued before it stopped is dropped.
  if (!enabled_) return;
  Application().RunEvent([&] {
    if (OnChange) OnChange(*this);
  });
}

}  // namespace horalink::ui
