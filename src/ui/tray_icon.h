// TTrayIcon: the program's icon in the notification area, with tooltip,
// balloon, animation through an image list, popup menu and double click.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/backend.h"
#include "ui/component.h"
#include "ui/timer.h"
#include "ui/types.h"

namespace horalink::ui {

class TImageList;
class TPopupMenu;

class TTrayIcon : public TComponent {
 public:
  TTrayIcon(TComponent& owner, std::string name);
  // Removes the icon from the notification area.
  ~TTrayIcon() override;

  // In the notification area or not. Default false.
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);

  // The tooltip; empty means the application title.
  const std::string& Hint() const { return hint_; }
  void SetHint(std::string hint);
  // The tooltip as shown: the hint, else the application's title as it is now.
  std::string ShownHint() const;

  // The pictures, and the index of the one shown.
  TImageList* Icons() const { return icons_; }
  void SetIcons(TImageList* icons);
  int IconIndex() const { return icon_index_; }
  void SetIconIndex(int index);

  // While Animate is on, the icon shows the next picture of Icons every
  // AnimateInterval ms (the first after the last); turning it off leaves the
  // picture shown at that moment. Setting a value it has changes nothing.
  bool Animate() const { return animation_timer_.Enabled(); }
  void SetAnimate(bool animate) { animation_timer_.SetEnabled(animate); }
  uint32_t AnimateInterval() const { return animation_timer_.Interval(); }
  void SetAnimateInterval(uint32_t interval) { animation_timer_.SetInterval(interval); }

  // The balloon's title, text, icon and display time (default 3000 ms).
  std::string BalloonTitle;
  std::string BalloonHint;
  TBalloonFlags BalloonFlags = TBalloonFlags::None;
  uint32_t BalloonTimeout = 3000;
  // Shows the balloon with the values above; nothing when the icon is not visible.
  void ShowBalloonHint();

  // Opened by a right click on the icon.
  TPopupMenu* PopupMenu() const { return popup_menu_; }
  void SetPopupMenu(TPopupMenu* menu) { popup_menu_ = menu; }

  TNotifyEvent OnDblClick;

  // A left double click on the icon.
  void UserDoubleClick();
  // The right button released on the icon: the program comes to the
  // foreground and the popup menu opens at the mouse.
  void UserRightButtonUp(const TPoint& at);

  ITrayIconPeer* Peer() const { return peer_.get(); }

 private:
  void ShowCurrentIcon();
  void ShowNextIcon();

  std::unique_ptr<ITrayIconPeer> peer_;
  TTimer animation_timer_;
  bool visible_ = false;
  std::string hint_;
  TImageList* icons_ = nullptr;
  int icon_index_ = 0;
  TPopupMenu* popup_menu_ = nullptr;
};

}  // namespace horalink::ui
