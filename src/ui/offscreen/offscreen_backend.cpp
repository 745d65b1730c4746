// The offscreen backend: peers, loops, boxes, menus and virtual time.
#include "ui/offscreen/offscreen_backend.h"

#include <algorithm>
#include <stdexcept>

#include "ui/button.h"
#include "ui/check_box.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/group_box.h"
#include "ui/image.h"
#include "ui/label.h"
#include "ui/memo.h"
#include "ui/menu_item.h"
#include "ui/popup_menu.h"
#include "ui/radio_button.h"
#include "ui/static_text.h"
#include "ui/status_bar.h"
#include "ui/timer.h"
#include "ui/tray_icon.h"

namespace horalink::ui::offscreen {

// Makes the peers and plays the loops and the clock. Loops that wait (RunLoop, MessageBox,
// TrackPopupMenu) take queued steps through RunNextStep, which marks the program idle; timer ticks
// and completions go through Dispatch, which marks it busy. When the outermost Dispatch ends,
// background work is finished if so set, and then the timers due by now_ fire. Both save the flags
// and put them back, so that loops and events can nest.
std::unique_ptr<IFormPeer> TOffscreenBackend::CreateFormPeer(TForm& form) {
  // Counts up from 0x1000, so the first form gets 0x1004, well clear of kApplicationHandle.
  next_handle_ += 4;
  return std::make_unique<TOffscreenFormPeer>(*this, form, next_handle_);
}

std::unique_ptr<IControlPeer> TOffscreenBackend::CreateLabelPeer(TLabel& label) {
  return std::make_unique<TMirroringPeer<IControlPeer>>(*this, label);
}

std::unique_ptr<IControlPeer> TOffscreenBackend::CreateStaticTextPeer(TStaticText& text) {
  return std::make_unique<TMirroringPeer<IControlPeer>>(*this, text);
}

std::unique_ptr<IEditPeer> TOffscreenBackend::CreateEditPeer(TEdit& edit) {
  return std::make_unique<TOffscreenEditPeer>(*this, edit, edit.MaxLength());
}

std::unique_ptr<IMemoPeer> TOffscreenBackend::CreateMemoPeer(TMemo& memo) {
  return std::make_unique<TOffscreenMemoPeer>(*this, memo);
}

std::unique_ptr<ICheckablePeer> TOffscreenBackend::CreateCheckBoxPeer(TCheckBox& box) {
  return std::make_unique<TOffscreenCheckablePeer>(*this, box, box.Checked());
}

std::unique_ptr<ICheckablePeer> TOffscreenBackend::CreateRadioButtonPeer(TRadioButton& button) {
  return std::make_unique<TOffscreenCheckablePeer>(*this, button, button.Checked());
}

std::unique_ptr<IButtonPeer> TOffscreenBackend::CreateButtonPeer(TButton& button) {
  return std::make_unique<TOffscreenButtonPeer>(*this, button, button.ElevationShield());
}

std::unique_ptr<IControlPeer> TOffscreenBackend::CreateGroupBoxPeer(TGroupBox& box) {
  return std::make_unique<TMirroringPeer<IControlPeer>>(*this, box);
}

std::unique_ptr<IControlPeer> TOffscreenBackend::CreateStatusBarPeer(TStatusBar& bar) {
  return std::make_unique<TMirroringPeer<IControlPeer>>(*this, bar);
}

std::unique_ptr<IControlPeer> TOffscreenBackend::CreateImagePeer(TImage& image) {
  return std::make_unique<TMirroringPeer<IControlPeer>>(*this, image);
}

std::unique_ptr<ITimerPeer> TOffscreenBackend::CreateTimerPeer(TTimer& timer) {
  return std::make_unique<TOffscreenTimerPeer>(*this, timer);
}

std::unique_ptr<ITrayIconPeer> TOffscreenBackend::CreateTrayIconPeer(TTrayIcon& icon) {
  return std::make_unique<TOffscreenTrayIconPeer>(*this, icon);
}

std::unique_ptr<INetworkWatchPeer> TOffscreenBackend::CreateNetworkWatchPeer(TNetworkWatch& watch) {
  return std::make_unique<TOffscreenNetworkWatchPeer>(*this, watch);
}

std::unique_ptr<IBackgroundTaskPeer> TOffscreenBackend::CreateBackgroundTaskPeer(TBackgroundTask& task) {
  return std::make_unique<TWorkerTaskPeer>(workers_, task);
}

void TOffscreenBackend::FinishBackgroundWork() {
  const bool was_finishing = finishing_;
  // Keeps the Dispatch calls below from starting this function again when finish_at_once_ is set.
  finishing_ = true;
  // The list is read again after each round, since a completion may have started more work; the
  // loop ends when a round leaves none.
  for (std::vector<uint64_t> ids = workers_.Unfinished(); !ids.empty(); ids = workers_.Unfinished()) {
    for (const uint64_t id : ids) {
      Dispatch([&] { workers_.Finish(id); });
    }
  }
  finishing_ = was_finishing;
}

void TOffscreenBackend::SetApplicationTitle(const std::string& title) {
  application_title_ = title;
  for (TOffscreenTrayIconPeer* icon : tray_icons_) {
    icon->TipChanged();
  }
}

void TOffscreenBackend::RunNextStep() {
  // Taken off the queue before it runs: the step may open a box or menu whose own loop takes the
  // next steps, and would otherwise run this one again.
  std::function<void()> step = std::move(steps_.front());
  steps_.pop_front();
  const bool was_busy = busy_;
  const bool was_finishing = finishing_;
  // With busy_ left set, a step that advances the clock while a handler waits in a message box
  // would fire no timers.
  busy_ = false;  // the program waits in a loop while the user acts
  finishing_ = false;
  step();
  busy_ = was_busy;
  finishing_ = was_finishing;
}

void TOffscreenBackend::RunLoop(const std::function<bool()>& keep_running) {
  // The condition is asked again before each step, so steps left over when it turns false stay
  // queued for a later loop.
  while (keep_running() && !steps_.empty()) {
    RunNextStep();
  }
}

int TOffscreenBackend::MessageBox(TNativeHandle owner, const std::string& text, const std::string& caption,
                                  uint32_t flags) {
  message_boxes_.push_back(TMessageBoxRecord{owner, text, caption, flags, 0, now_});
  // An index, not a reference: a step may open another box, and the growing vector may then move
  // its records.
  const size_t record = message_boxes_.size() - 1;
  // Modal to the program: its forms on the screen take no input while the
  // box is open, its owner among them.
  std::vector<TOffscreenFormPeer*> disabled;
  for (TOffscreenFormPeer* form : form_peers_) {
    // A form that an outer box has disabled already is passed over here, so closing an inner box
    // does not enable it too early.
    if (form->Mirror().Visible && form->Mirror().Enabled) {
      form->Mirror().Enabled = false;
      disabled.push_back(form);
    }
  }
  open_boxes_.push_back(record);
  // An Answer of 0 means still open, so 0 cannot serve as an answer.
  while (message_boxes_[record].Answer == 0 && !steps_.empty()) {
    RunNextStep();
  }
  open_boxes_.pop_back();
  for (TOffscreenFormPeer* form : disabled) {
    // Unless the form went meanwhile, or the program disabled it itself.
    const bool exists = std::find(form_peers_.begin(), form_peers_.end(), form) != form_peers_.end();
    // The pointer is followed only after it was found among the live peers. The form's own Enabled
    // is asked because the box changed just the mirror.
    if (exists && form->Form().Enabled()) {
      form->Mirror().Enabled = true;
    }
  }
  if (message_boxes_[record].Answer == 0) {
    // Nobody answered: the default button, as Enter would (the first
    // unless the second is made the default).
    const bool yes_no = (flags & 0xF) == kMbYesNo;
    // A box with a single OK button has no second one, so the flag is ignored there. With it,
    // Yes/No gives kIdNo and OK/Cancel gives kIdCancel; without it, kIdYes and kIdOk.
    const bool second = (flags & kMbDefButton2) != 0 && (yes_no || (flags & 0xF) == kMbOkCancel);
    if (second) {
      message_boxes_[record].Answer = yes_no ? kIdNo : kIdCancel;
    } else {
      message_boxes_[record].Answer = yes_no ? kIdYes : kIdOk;
    }
  }
  return message_boxes_[record].Answer;
}

TMenuItem* TOffscreenBackend::TrackPopupMenu(TPopupMenu& menu, const TPoint& at) {
  popups_.push_back(TPopupRecord{menu.Name(), at, "", now_});
  open_menus_.push_back(TOpenMenu{&menu, popups_.size() - 1});
  // A menu opened inside a step is popped before that step returns, so back() is this menu again
  // at each test. If the steps run out, Chosen is still nullptr.
  while (!open_menus_.back().Closed && !steps_.empty()) {
    RunNextStep();
  }
  TMenuItem* chosen = open_menus_.back().Chosen;
  open_menus_.pop_back();
  return chosen;
}

void TOffscreenBackend::Dispatch(const std::function<void()>& action) {
  const bool was_busy = busy_;
  busy_ = true;
  action();
  busy_ = was_busy;
  // Only the outermost call gets here with busy_ false. A nested one leaves the due timers to it,
  // so no timer handler cuts into a running event.
  if (!busy_) {
    if (finish_at_once_ && !finishing_) FinishBackgroundWork();
    FireDueTimers(now_);
  }
}

TOffscreenTimerPeer* TOffscreenBackend::NextDueTimer(uint64_t until) const {
  TOffscreenTimerPeer* next = nullptr;
  for (TOffscreenTimerPeer* timer : timers_) {
    if (!timer->Running() || timer->Due() > until) {
      continue;
    }
    // Of timers due at the same moment the one started first wins: with A due at 100, B at 50 and
    // C at 100 but started before A, the order is B, C, A.
    if (next == nullptr || timer->Due() < next->Due() ||
        (timer->Due() == next->Due() && timer->StartOrder() < next->StartOrder())) {
      next = timer;
    }
  }
  return next;
}

void TOffscreenBackend::FireDueTimers(uint64_t until) {
  while (TOffscreenTimerPeer* timer = NextDueTimer(until)) {
    // A timer that fell due while the program was busy fires late, at the present time; the clock
    // is never turned back to its due time.
    if (timer->Due() > now_) {
      now_ = timer->Due();
    }
    // Must come before the handler: Dispatch looks for due timers when it ends and would find this
    // one due again. The timer is not touched after the handler either, which may have destroyed
    // it.
    timer->Ticked(now_);
    TTimer& model = timer->Timer();
    Dispatch([&] { model.UserTimerDue(); });
    // A handler that kept the program busy moved the clock on.
    until = std::max(until, now_);
  }
}

void TOffscreenBackend::AdvanceTime(uint64_t ms) {
  const uint64_t target = now_ + ms;
  if (busy_) {
    now_ = target;
    return;
  }
  // From 0, advancing by 250 with a 100 ms timer fires it with the clock at 100 and at 200; the
  // line below then sets 250.
  FireDueTimers(target);
  // A handler that advanced the clock itself may have passed the target already.
  now_ = std::max(now_, target);
}

TControlMirror& TOffscreenBackend::MirrorOf(const TControl& control) const {
  // The cast gives nullptr for a missing peer as well as for one of another kind, so one test
  // covers both.
  auto* mirror = dynamic_cast<IControlMirror*>(control.Peer());
  if (mirror == nullptr) {
    throw std::logic_error("control " + control.Name() + " has no offscreen peer (its form has no window yet)");
  }
  return mirror->Mirror();
}

TFormMirror& TOffscreenBackend::MirrorOf(const TForm& form) const {
  auto* peer = dynamic_cast<TOffscreenFormPeer*>(form.Peer());
  if (peer == nullptr) {
    throw std::logic_error("form " + form.Name() + " has no offscreen window");
  }
  return peer->Mirror();
}

TTrayMirror& TOffscreenBackend::MirrorOf(const TTrayIcon& icon) const {
  auto* peer = dynamic_cast<TOffscreenTrayIconPeer*>(icon.Peer());
  if (peer == nullptr) {
    throw std::logic_error("tray icon " + icon.Name() + " has no offscreen peer");
  }
  return peer->Mirror();
}

}  // namespace horalink::ui::offscreen
