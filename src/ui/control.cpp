// TControl: state of a visual control and its mirroring to the peer.
#include "ui/control.h"

#include <algorithm>

#include "ui/application.h"
#include "ui/form.h"

namespace horalink::ui {

TControl::TControl(TContainer& parent, std::string name)
    : TComponent(parent.ContainerForm().Application(), &parent.ContainerForm(), std::move(name)),
      parent_(parent) {
  parent_.controls_.push_back(this);
}

TControl::~TControl() {
  // The order matters: the native side goes first, then the control leaves its parent's list, and
  // last the form is told, so that it drops an active-control pointer that would otherwise dangle.
  peer_.reset();
  std::erase(parent_.controls_, this);
  parent_.ControlRemoved(*this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  if (SetIfChanged(bounds_, TRect{left, top, width, height}) && peer_) {
    peer_->SetBounds(bounds_);
  }
}

void TControl::SetVisible(bool visible) {
  if (SetIfChanged(visible_, visible) && peer_) {
    peer_->SetVisible(visible_);
  }
}

void TControl::SetEnabled(bool enabled) {
  if (SetIfChanged(enabled_, enabled) && peer_) {
    peer_->SetEnabled(enabled_);
  }
}

void TControl::SetFont(const TFont& font) {
  if (!SetIfChanged(own_font_, font)) {
    return;
  }
  StyleChanged();
  if (TContainer* container = AsContainer()) {
    container->FontChanged();
  }
}

void TControl::ParentFontChanged() {
  // A control with a font of its own ends the walk, because whatever inside it follows its font
  // sees no change.
  if (!own_font_) {
    StyleChanged();
    if (TContainer* container = AsContainer()) {
      container->FontChanged();
    }
  }
}

int TControl::TabOrder() const {
  const auto& siblings = parent_.controls_;
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void TControl::SetTabOrder(int position) {
  auto& siblings = parent_.controls_;
  // Erasing first makes position an index among the remaining siblings. With A, B, C, moving A to
  // 2 leaves B, C and gives B, C, A; a position of 9 is clamped to the same place, and a negative
  // one goes to the front.
  std::erase(siblings, this);
  position = std::clamp(position, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + position, this);
  // Mirror the whole order: the native tab order is the siblings' z-order.
  IControlPeer* previous = nullptr;
  for (TControl* sibling : siblings) {
    // Siblings without a peer are skipped, so a window is placed after the nearest earlier one
    // that exists; the first gets nullptr.
    if (sibling->peer_) {
      sibling->peer_->PlaceAfter(previous);
      previous = sibling->peer_.get();
    }
  }
}

void TControl::SetFocus() {
  // Recorded before the native focus moves, so ActiveControl names this control even when it has
  // no peer yet.
  parent_.ControlFocused(*this);
  if (peer_) {
    peer_->SetFocus();
  }
}

bool TControl::Focused() const { return ParentForm().ActiveControl() == this; }

void TControl::UserFocused() { parent_.ControlFocused(*this); }

void TControl::CreatePeer() {
  if (!peer_) {
    peer_ = MakePeer(Application().Backend());
  }
  // This runs even when the peer already existed, so controls inside that still lack a peer get
  // one.
  if (TContainer* container = AsContainer()) {
    container->CreateControlPeers();
  }
}

void TControl::AttachToExistingWindow() {
  if (parent_.PeerExists()) {
    CreatePeer();
    SetTabOrder(TabOrder());  // place the new window among its siblings
  }
}

void TControl::StyleChanged() {
  if (peer_) {
    peer_->StyleChanged();
  }
}

void TControl::ChangeText(std::string text) {
  if (SetIfChanged(text_, std::move(text)) && peer_) {
    peer_->SetText(text_);
  }
}

}  // namespace horalink::ui
