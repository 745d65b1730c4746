// TTrayIcon: visibility, pictures, animation, balloon and mouse events.
#include "ui/tray_icon.h"

#include "ui/application.h"
#include "ui/image_list.h"
#include "ui/popup_menu.h"
#include "ui/property.h"

namespace horalink::ui {

// Each setter passes a value on to the peer only when it really changed, and pictures all go
// through ShowCurrentIcon. Animation is a timer owned by the icon: a tick advances the index
// through SetIconIndex, so it takes the same path as an index set from outside.
TTrayIcon::TTrayIcon(TComponent& owner, std::string name)
    : TComponent(owner.Application(), &owner, std::move(name)),
      peer_(owner.Application().Backend().CreateTrayIconPeer(*this)),
      animation_timer_(*this, Name() + ".Animation") {
  // A TTimer starts enabled, so without this the icon would animate from construction.
  animation_timer_.SetEnabled(false);
  animation_timer_.OnTimer = [this](TComponent&) { ShowNextIcon(); };
}

TTrayIcon::~TTrayIcon() {
  if (visible_) {
    peer_->SetVisible(false);
  }
}

void TTrayIcon::SetVisible(bool visible) {
  if (SetIfChanged(visible_, visible)) {
    peer_->SetVisible(visible_);
  }
}

void TTrayIcon::SetHint(std::string hint) {
  if (SetIfChanged(hint_, std::move(hint))) {
    peer_->TipChanged();
  }
}

std::string TTrayIcon::ShownHint() const { return hint_.empty() ? Application().Title() : hint_; }

void TTrayIcon::SetIcons(TImageList* icons) {
  if (SetIfChanged(icons_, icons)) {
    ShowCurrentIcon();
  }
}

void TTrayIcon::SetIconIndex(int index) {
  if (SetIfChanged(icon_index_, index)) {
    ShowCurrentIcon();
  }
}

void TTrayIcon::ShowCurrentIcon() {
  if (icons_ == nullptr) {
    return;
  }
  // An index without a picture leaves the last picture in place.
  if (const TIcon* icon = icons_->Icon(icon_index_)) {
    peer_->SetIcon(*icon);
  }
}

void TTrayIcon::ShowNextIcon() {
  // An empty list must stop here, as the remainder below would divide by zero.
  if (icons_ == nullptr || icons_->Count() == 0) {
    return;
  }
  // With three pictures, index 2 gives (2 + 1) % 3 = 0, the first again.
  SetIconIndex((icon_index_ + 1) % icons_->Count());
}

void TTrayIcon::ShowBalloonHint() {
  if (visible_) {
    peer_->ShowBalloon(BalloonTitle, BalloonHint, BalloonFlags, BalloonTimeout);
  }
}

void TTrayIcon::UserDoubleClick() {
  Application().RunEvent([&] {
    if (OnDblClick) {
      OnDblClick(*this);
    }
  });
}

void TTrayIcon::UserRightButtonUp(const TPoint& at) {
  Application().RunEvent([&] {
    // Comes before the menu: on Windows, a popup menu of a background program does not close when
    // the user clicks elsewhere.
    Application().Backend().BringApplicationToForeground();
    if (popup_menu_ != nullptr) {
      popup_menu_->Popup(at);
    }
  });
}

}  // namespace horalink::ui
