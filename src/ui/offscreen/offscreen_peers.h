// Peers of the offscreen backend: no windows, only a mirror of what the
// model last told each peer, for tests to read as "what the screen shows".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/backend.h"
#include "ui/form.h"

namespace horalink::ui {
class TControl;
class TTimer;
class TTrayIcon;
}  // namespace horalink::ui

namespace horalink::ui::offscreen {

class TOffscreenBackend;

// What a control's window would show.
struct TControlMirror {
  std::string Text;
  TRect Bounds;
  bool Visible = true;
  bool Enabled = true;
  bool Checked = false;
  int MaxLength = 0;
  // A memo's caret, as a byte offset into Text: 0 once its text was set
  // (the first line at the top), the end of Text after ShowEnd (the last
  // line shown).
  size_t Caret = 0;
  int StyleChanges = 0;  // how often the model asked it to read its style again
  bool ElevationShield = false;  // a button's shield for an administrator's action
};

// What a form's window would show.
struct TFormMirror {
  TNativeHandle Handle = 0;
  std::string Caption;
  TPoint Position;
  TSize ClientSize;
  bool Visible = false;
  bool Enabled = true;
  bool Minimized = false;
  int StyleChanges = 0;
  std::vector<TSystemMenuItem> SystemMenu;  // the appended items, in order
  std::vector<uint32_t> DefaultSysCommands;  // commands given to the default handling
};

// What the notification area would show.
struct TTrayMirror {
  bool Visible = false;
  TIcon Icon;
  std::string Tip;
};

// The mirror of any control peer.
class IControlMirror {
 public:
  virtual ~IControlMirror() = default;
  virtual TControlMirror& Mirror() = 0;
};

// A control peer for every kind: it copies what it is told; the backend
// notes which control was last given the focus.
template <class Interface>
class TMirroringPeer : public Interface, public IControlMirror {
 public:
  TMirroringPeer(TOffscreenBackend& backend, const TControl& control);
  ~TMirroringPeer() override;
  TMirroringPeer(const TMirroringPeer&) = delete;
  TMirroringPeer& operator=(const TMirroringPeer&) = delete;

  TControlMirror& Mirror() override { return mirror_; }

  void SetVisible(bool visible) override { mirror_.Visible = visible; }
  void SetEnabled(bool enabled) override { mirror_.Enabled = enabled; }
  void SetText(const std::string& text) override { mirror_.Text = text; }
  void SetFocus() override;
  void StyleChanged() override { ++mirror_.StyleChanges; }
  void SetBounds(const TRect& bounds) override { mirror_.Bounds = bounds; }
  void PlaceAfter(IControlPeer*) override {}

 protected:
  TControlMirror mirror_;

 private:
  TOffscreenBackend& backend_;
  const TControl& control_;
};

class TOffscreenEditPeer : public TMirroringPeer<IEditPeer> {
 public:
  TOffscreenEditPeer(TOffscreenBackend& backend, const TControl& control, int max_length);
  void SetMaxLength(int max_length) override { mirror_.MaxLength = max_length; }
};

class TOffscreenMemoPeer : public TMirroringPeer<IMemoPeer> {
 public:
  using TMirroringPeer<IMemoPeer>::TMirroringPeer;
  void SetText(const std::string& text) override {
    mirror_.Text = text;
    mirror_.Caret = 0;
  }
  void ShowEnd() override { mirror_.Caret = mirror_.Text.size(); }
};

class TOffscreenButtonPeer : public TMirroringPeer<IButtonPeer> {
 public:
  TOffscreenButtonPeer(TOffscreenBackend& backend, const TControl& control, bool shield);
  void SetElevationShield(bool shield) override { mirror_.ElevationShield = shield; }
};

class TOffscreenCheckablePeer : public TMirroringPeer<ICheckablePeer> {
 public:
  TOffscreenCheckablePeer(TOffscreenBackend& backend, const TControl& control, bool checked);
  void SetChecked(bool checked) override { mirror_.Checked = checked; }
};

class TOffscreenFormPeer : public IFormPeer {
 public:
  TOffscreenFormPeer(TOffscreenBackend& backend, TForm& form, TNativeHandle handle);
  ~TOffscreenFormPeer() override;
  TOffscreenFormPeer(const TOffscreenFormPeer&) = delete;
  TOffscreenFormPeer& operator=(const TOffscreenFormPeer&) = delete;

  TFormMirror& Mirror() { return mirror_; }
  TForm& Form() const { return form_; }

  void SetVisible(bool visible) override { mirror_.Visible = visible; }
  void SetEnabled(bool enabled) override { mirror_.Enabled = enabled; }
  void SetText(const std::string& text) override { mirror_.Caption = text; }
  void SetFocus() override {}
  void StyleChanged() override { ++mirror_.StyleChanges; }
  TNativeHandle NativeHandle() override { return mirror_.Handle; }
  void SetPosition(const TPoint& position) override { mirror_.Position = position; }
  void SetClientSize(const TSize& size) override { mirror_.ClientSize = size; }
  // Offscreen windows have no frame: the outer size is the client size.
  TSize OuterSize() override { return mirror_.ClientSize; }
  void AppendSystemMenuItem(TSystemMenuItemKind kind, uint32_t id, const std::string& text) override;
  // Close closes the form (as a real window's WM_CLOSE); minimise and
  // restore change Minimized; the rest only move or size a real window.
  void DefaultSysCommand(uint32_t command) override;
  void BringToFront() override {}

 private:
  TOffscreenBackend& backend_;
  TForm& form_;
  TFormMirror mirror_;
};

// A timer counting virtual time; the backend fires it.
class TOffscreenTimerPeer : public ITimerPeer {
 public:
  TOffscreenTimerPeer(TOffscreenBackend& backend, TTimer& timer);
  ~TOffscreenTimerPeer() override;

  void Start(uint32_t interval_ms) override;
  void Stop() override { running_ = false; }

  TTimer& Timer() const { return timer_; }
  bool Running() const { return running_; }
  uint32_t Interval() const { return interval_; }
  // The virtual time of the next tick.
  uint64_t Due() const { return due_; }
  // The order of starts, which breaks ties between timers due together.
  uint64_t StartOrder() const { return start_order_; }
  // After a tick delivered at now: the next due time on the timer's own
  // period, later than now (ticks missed while the program was busy merge
  // into the one delivered, as WM_TIMER does).
  void Ticked(uint64_t now);

 private:
  TOffscreenBackend& backend_;
  TTimer& timer_;
  bool running_ = false;
  uint32_t interval_ = 0;
  uint64_t due_ = 0;
  uint64_t start_order_ = 0;
};

class TOffscreenTrayIconPeer : public ITrayIconPeer {
 public:
  TOffscreenTrayIconPeer(TOffscreenBackend& backend, TTrayIcon& icon);
  ~TOffscreenTrayIconPeer() override;
  TOffscreenTrayIconPeer(const TOffscreenTrayIconPeer&) = delete;
  TOffscreenTrayIconPeer& operator=(const TOffscreenTrayIconPeer&) = delete;

  TTrayMirror& Mirror() { return mirror_; }

  void SetVisible(bool visible) override;
  void SetIcon(const TIcon& icon) override;
  void TipChanged() override;
  void ShowBalloon(const std::string& title, const std::string& text, TBalloonFlags flags,
                   uint32_t timeout_ms) override;

 private:
  TOffscreenBackend& backend_;
  TTrayIcon& icon_;
  TTrayMirror mirror_;
};

// Listens while active: TOffscreenBackend::NetworkChanged reaches it then.
class TOffscreenNetworkWatchPeer : public INetworkWatchPeer {
 public:
  TOffscreenNetworkWatchPeer(TOffscreenBackend& backend, TNetworkWatch& watch);
  ~TOffscreenNetworkWatchPeer() override;
  TOffscreenNetworkWatchPeer(const TOffscreenNetworkWatchPeer&) = delete;
  TOffscreenNetworkWatchPeer& operator=(const TOffscreenNetworkWatchPeer&) = delete;

  void SetActive(bool active) override { active_ = active; }
  bool Active() const { return active_; }
  TNetworkWatch& Watch() const { return watch_; }

 private:
  TOffscreenBackend& backend_;
  TNetworkWatch& watch_;
  bool active_ = false;
};

}  // namespace horalink::ui::offscreen
