// Peers of the offscreen backend.
#include "ui/offscreen/offscreen_peers.h"

#include <algorithm>

#include "ui/control.h"
#include "ui/offscreen/offscreen_backend.h"
#include "ui/timer.h"
#include "ui/tray_icon.h"

namespace horalink::ui::offscreen {

// Holds the screen side of each component as a plain mirror that tests read. A peer copies its
// component's state when it is made. Form, timer, tray icon and network watch peers also enter
// themselves in the backend's lists and leave them when destroyed, so those raw pointers stay
// valid for the loops that walk them. Balloons and icon changes go into the backend's records,
// stamped with virtual time.
template <class Interface>
TMirroringPeer<Interface>::TMirroringPeer(TOffscreenBackend& backend, const TControl& control)
    : backend_(backend), control_(control) {
  mirror_.Text = control.WindowText();
  mirror_.Bounds = control.BoundsRect();
  mirror_.Visible = control.Visible();
  mirror_.Enabled = control.Enabled();
}

template <class Interface>
TMirroringPeer<Interface>::~TMirroringPeer() {
  // Clears the focus only if it is still here, so that FocusedControl never returns a control
  // whose peer is gone and a later holder keeps it.
  if (backend_.focused_ == &control_) {
    backend_.focused_ = nullptr;
  }
}

template <class Interface>
void TMirroringPeer<Interface>::SetFocus() {
  backend_.focused_ = &control_;
}

// The template's members are defined in this file alone, so other files can link only to the
// instantiations made here.
template class TMirroringPeer<IControlPeer>;
template class TMirroringPeer<IEditPeer>;
template class TMirroringPeer<ICheckablePeer>;
template class TMirroringPeer<IMemoPeer>;

TOffscreenEditPeer::TOffscreenEditPeer(TOffscreenBackend& backend, const TControl& control, int max_length)
    : TMirroringPeer(backend, control) {
  mirror_.MaxLength = max_length;
}

TOffscreenButtonPeer::TOffscreenButtonPeer(TOffscreenBackend& backend, const TControl& control, bool shield)
    : TMirroringPeer(backend, control) {
  mirror_.ElevationShield = shield;
}

TOffscreenCheckablePeer::TOffscreenCheckablePeer(TOffscreenBackend& backend, const TControl& control, bool checked)
    : TMirroringPeer(backend, control) {
  mirror_.Checked = checked;
}

TOffscreenFormPeer::TOffscreenFormPeer(TOffscreenBackend& backend, TForm& form, TNativeHandle handle)
    : backend_(backend), form_(form) {
  backend_.form_peers_.push_back(this);
  mirror_.Handle = handle;
  mirror_.Caption = form.Caption();
  mirror_.Position = TPoint{form.Left(), form.Top()};
  mirror_.ClientSize = TSize{form.ClientWidth(), form.ClientHeight()};
  mirror_.Visible = form.Visible();
  mirror_.Enabled = form.Enabled();
  // Items the form has by now come with the copy; later ones arrive through AppendSystemMenuItem.
  mirror_.SystemMenu = form.SystemMenuItems();
}

TOffscreenFormPeer::~TOffscreenFormPeer() { std::erase(backend_.form_peers_, this); }

void TOffscreenFormPeer::AppendSystemMenuItem(TSystemMenuItemKind kind, uint32_t id, const std::string& text) {
  mirror_.SystemMenu.push_back(TSystemMenuItem{kind, id, text});
}

void TOffscreenFormPeer::DefaultSysCommand(uint32_t command) {
  // Logged before the switch, so commands without an effect here are on record too.
  mirror_.DefaultSysCommands.push_back(command);
  switch (command) {
    case kScClose:
      // Closing is handed to the form; the mirror itself is left unchanged.
      form_.UserClose();
      break;
    case kScMinimize:
      mirror_.Minimized = true;
      break;
    case kScRestore:
      mirror_.Minimized = false;
      break;
    default:
      break;
  }
}

TOffscreenTimerPeer::TOffscreenTimerPeer(TOffscreenBackend& backend, TTimer& timer)
    : backend_(backend), timer_(timer) {
  backend_.timers_.push_back(this);
}

TOffscreenTimerPeer::~TOffscreenTimerPeer() { std::erase(backend_.timers_, this); }

void TOffscreenTimerPeer::Start(uint32_t interval_ms) {
  running_ = true;
  interval_ = interval_ms;
  // Starting a running timer again counts the full interval from now and drops the old due time.
  due_ = backend_.Now() + interval_ms;
  // A new number at each start puts a restarted timer behind others due at the same moment.
  start_order_ = ++backend_.start_counter_;
}

void TOffscreenTimerPeer::Ticked(uint64_t now) {
  // Ticks missed while the program was busy become one. With interval 100, due at 100 and now 350,
  // missed is 2 and the next due time 400; on time, missed is 0 and it is 200. The caller sees to
  // it that now is not before due_, as the unsigned difference would wrap; the interval must not
  // be 0.
  const uint64_t missed = (now - due_) / interval_;
  due_ += (missed + 1) * interval_;
}

TOffscreenNetworkWatchPeer::TOffscreenNetworkWatchPeer(TOffscreenBackend& backend, TNetworkWatch& watch)
    : backend_(backend), watch_(watch) {
  backend_.network_watches_.push_back(this);
}

TOffscreenNetworkWatchPeer::~TOffscreenNetworkWatchPeer() { std::erase(backend_.network_watches_, this); }

TOffscreenTrayIconPeer::TOffscreenTrayIconPeer(TOffscreenBackend& backend, TTrayIcon& icon)
    : backend_(backend), icon_(icon) {
  backend_.tray_icons_.push_back(this);
}

TOffscreenTrayIconPeer::~TOffscreenTrayIconPeer() { std::erase(backend_.tray_icons_, this); }

void TOffscreenTrayIconPeer::SetVisible(bool visible) {
  mirror_.Visible = visible;
  // Hiding keeps the last tip in the mirror; showing reads it afresh.
  if (visible) {
    mirror_.Tip = icon_.ShownHint();
  }
}

void TOffscreenTrayIconPeer::TipChanged() { mirror_.Tip = icon_.ShownHint(); }

void TOffscreenTrayIconPeer::SetIcon(const TIcon& icon) {
  mirror_.Icon = icon;
  // Each call adds a record, even when the picture is the same as before.
  backend_.tray_icon_changes_.push_back(TTrayIconChange{icon_.Name(), icon, backend_.Now()});
}

void TOffscreenTrayIconPeer::ShowBalloon(const std::string& title, const std::string& text, TBalloonFlags flags,
                                         uint32_t timeout_ms) {
  // The timeout is only noted; nothing here takes the balloon down when it has passed.
  backend_.balloons_.push_back(TBalloonRecord{icon_.Name(), title, text, flags, timeout_ms, backend_.Now()});
}

}  // namespace horalink::ui::offscreen
