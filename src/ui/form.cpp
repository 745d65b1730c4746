// TForm: window state, showing, closing, modal loop, keyboard and system menu.
#include "ui/form.h"

#include <algorithm>

#include "platform/exception.h"
#include "ui/application.h"
#include "ui/control.h"
#include "ui/property.h"
#include "ui/text.h"

namespace horalink::ui {

namespace {

// Whether Tab can stop at the control now.
bool IsTabStop(const TControl& control) {
  return control.TakesFocus() && control.TabStop() && control.AcceptsInput();
}

}  // namespace

TForm::TForm(TApplication& application, std::string name) : TComponent(application, nullptr, std::move(name)) {}

// The peer was made from a reference to this form, so it goes while the form's other members still
// exist.
TForm::~TForm() { peer_.reset(); }

void TForm::SetCaption(std::string caption) {
  if (SetIfChanged(caption_, std::move(caption)) && peer_) {
    peer_->SetText(caption_);
  }
}

void TForm::SetClientSize(int width, int height) {
  if (SetIfChanged(client_size_, TSize{width, height}) && peer_) {
    peer_->SetClientSize(client_size_);
  }
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
  if (SetIfChanged(border_style_, style)) {
    StyleChanged();
  }
}

void TForm::SetBorderIcons(const TBorderIcons& icons) {
  if (SetIfChanged(border_icons_, icons)) {
    StyleChanged();
  }
}

void TForm::SetFont(const TFont& font) {
  if (SetIfChanged(font_, font)) {
    StyleChanged();
    FontChanged();
  }
}

void TForm::SetLeftTop(int left, int top) {
  if (SetIfChanged(left_top_, TPoint{left, top}) && peer_) {
    peer_->SetPosition(left_top_);
  }
}

void TForm::StyleChanged() {
  if (peer_) {
    peer_->StyleChanged();
  }
}

void TForm::SetEnabled(bool enabled) {
  if (SetIfChanged(enabled_, enabled) && peer_) {
    peer_->SetEnabled(enabled_);
  }
}

void TForm::HandleNeeded() {
  if (peer_) {
    return;
  }
  // The form's peer comes before those of its controls, which live in its window. Controls
  // constructed after this point get theirs through AttachToExistingWindow, since later calls
  // return early above.
  peer_ = Application().Backend().CreateFormPeer(*this);
  CreateControlPeers();
}

TNativeHandle TForm::Handle() {
  HandleNeeded();
  return peer_->NativeHandle();
}

void TForm::PlaceForShowing() {
  TRect area;
  TForm* main = Application().MainForm();
  if (position_ == TFormPosition::Designed) {
    return;
  }
  // The main form is the reference only when it is another form whose window exists. Otherwise,
  // and so for the main form itself, the window is centred in the work area.
  if (position_ == TFormPosition::MainFormCenter && main != nullptr && main != this && main->HandleAllocated()) {
    const TSize main_outer = main->peer_->OuterSize();
    area = TRect{main->Left(), main->Top(), main_outer.Width, main_outer.Height};
  } else {
    area = Application().Backend().WorkArea();
  }
  const TSize outer = peer_->OuterSize();
  // Half of the leftover space goes on each side: a window 400 wide in an area that starts at 100
  // and is 1000 wide lands at 100 + 600 / 2 = 400. A window larger than the area gets a negative
  // share and sticks out on both sides.
  SetLeftTop(area.Left + (area.Width - outer.Width) / 2, area.Top + (area.Height - outer.Height) / 2);
}

void TForm::Show() {
  HandleNeeded();
  // A form already on the screen is only raised and activated; its position and focused control
  // stay as they are.
  if (visible_) {
    peer_->BringToFront();
    Application().FormActivated(*this);
    return;
  }
  // Needs the peer for its outer size, and runs while the window is still hidden so that it does
  // not appear in one place and jump to another.
  PlaceForShowing();
  // Must be set before TabSequence below: a control accepts input only when its form is showing,
  // so with the flag still false the sequence would be empty and no control would get the focus.
  visible_ = true;
  peer_->SetVisible(true);
  Application().FormActivated(*this);
  if (active_control_ == nullptr) {
    const std::vector<TControl*> sequence = TabSequence();
    if (!sequence.empty()) {
      sequence.front()->SetFocus();
    }
  } else {
    active_control_->SetFocus();
  }
}

void TForm::Hide() {
  if (!visible_) {
    return;
  }
  visible_ = false;
  if (peer_) {
    peer_->SetVisible(false);
  }
}

TCloseAction TForm::CloseModal() {
  TCloseAction action = TCloseAction::Hide;
  if (OnClose) {
    OnClose(*this, action);
  }
  // None keeps the form open, so the result has to go back to kMrNone; otherwise the loop
  // condition in ShowModal would fail at once and OnClose would be asked over and over.
  if (action == TCloseAction::None) {
    modal_result_ = kMrNone;
  }
  return action;
}

int TForm::ShowModal() {
  if (visible_ || modal_) {
    throw Exception("Cannot make a visible window modal");
  }
  TCloseAction action = TCloseAction::Hide;
  {
    std::vector<TForm*> disabled;
    for (TForm* other : Application().Forms()) {
      // Only forms that are enabled now are recorded. With nested modal forms, the inner one
      // disables and later restores just the outer one, and the forms the outer one disabled stay
      // disabled until it ends too.
      if (other != this && other->visible_ && other->enabled_) {
        other->SetEnabled(false);
        disabled.push_back(other);
      }
    }
    // Whatever ends the modal showing, an exception included, the other
    // windows take input again and this one is hidden.
    struct TModalScope {
      TForm& form;
      std::vector<TForm*>& disabled;
      ~TModalScope() {
        // The other windows are enabled before this one hides, because Windows cannot activate a
        // disabled window and might bring another program's window to the front instead.
        for (TForm* other : disabled) {
          other->SetEnabled(true);
        }
        form.modal_ = false;
        form.Hide();
      }
    } scope{*this, disabled};

    modal_ = true;
    modal_result_ = kMrNone;
    Show();
    TApplication& application = Application();
    for (;;) {
      application.Backend().RunLoop(
          [&] { return modal_result_ == kMrNone && !application.Terminated(); });
      // This exit does not ask OnClose, so it never leads to the Release below; it also replaces a
      // result that was set while the application was terminating.
      if (modal_result_ == kMrNone || application.Terminated()) {
        // Ending the application, or no event can come any more.
        modal_result_ = kMrCancel;
        break;
      }
      action = CloseModal();
      if (action != TCloseAction::None) {
        break;
      }
    }
  }
  // Copied before Release, after which the form may be gone. The scope has ended by now, so the
  // other windows are enabled and this one is hidden.
  const int result = modal_result_;
  if (action == TCloseAction::Free) {
    Release();
  }
  return result;
}

void TForm::Close() {
  // OnClose is not asked here: the loop in ShowModal sees the result and asks it through
  // CloseModal, so it runs once per close.
  if (modal_) {
    modal_result_ = kMrCancel;
    return;
  }
  TCloseAction action = TCloseAction::Hide;
  if (OnClose) {
    OnClose(*this, action);
  }
  if (action == TCloseAction::None) {
    return;
  }
  // For the main form any answer other than None ends the application, whether the handler chose
  // to hide or to free it.
  if (Application().MainForm() == this) {
    Application().Terminate();
  } else if (action == TCloseAction::Hide) {
    Hide();
  } else {
    Release();  // last: the form may be gone when it returns
  }
}

void TForm::Release() {
  Hide();
  Application().ReleaseForm(*this);
}

void TForm::AppendToSystemMenu(TSystemMenuItemKind kind, uint32_t id, const std::string& text) {
  HandleNeeded();
  system_menu_items_.push_back(TSystemMenuItem{kind, id, text});
  peer_->AppendSystemMenuItem(kind, id, text);
}

void TForm::DefaultSysCommand(uint32_t command) {
  if (peer_) {
    peer_->DefaultSysCommand(command);
  }
}

std::vector<TControl*> TForm::TabSequence() const {
  std::vector<TControl*> sequence;
  for (TControl* control : AllControls()) {
    if (IsTabStop(*control)) {
      sequence.push_back(control);
    }
  }
  return sequence;
}

TControl* TForm::DefaultButton() const {
  // If several controls are marked as default, the first in tab order that can take input wins; a
  // disabled or hidden one is passed over.
  return FindControl([](const TControl& control) { return control.Default() && control.AcceptsInput(); });
}

TControl* TForm::CancelButton() const {
  return FindControl([](const TControl& control) { return control.Cancel() && control.AcceptsInput(); });
}

void TForm::ControlFocused(TControl& control) {
  // Recorded even while the form is hidden, so that Show can give the focus to this control
  // instead of the first tab stop.
  active_control_ = &control;
  // The focus in a shown form's control makes that form the active window.
  if (visible_) {
    Application().FormActivated(*this);
  }
}

void TForm::ControlRemoved(const TControl& control) {
  // Only the address is compared, because ~TControl makes this call when the derived part of the
  // control is already destroyed.
  if (active_control_ == &control) {
    active_control_ = nullptr;
  }
}

void TForm::DoCreate() {
  if (OnCreate) {
    OnCreate(*this);
  }
}

void TForm::DoDestroy() {
  if (OnDestroy) {
    OnDestroy(*this);
  }
}

void TForm::UserClose() {
  Application().RunEvent([&] { Close(); });
}

void TForm::UserPowerResume() {
  Application().RunEvent([&] {
    if (OnPowerResume) OnPowerResume(*this);
  });
}

void TForm::UserSysCommand(uint32_t command) {
  Application().RunEvent([&] {
    if (OnSysCommand) {
      OnSysCommand(command);
    } else {
      DefaultSysCommand(command);
    }
  });
}

void TForm::UserEnter() {
  Application().RunEvent([&] {
    TControl* target = active_control_;
    // The focused control gets Enter only if it takes the key itself and can be used now; a
    // focused text field, for example, leaves it to the default button.
    if (target == nullptr || !target->TakesEnter() || !target->AcceptsInput()) {
      target = DefaultButton();
    }
    if (target != nullptr) {
      target->DialogKeyPressed();
    }
  });
}

void TForm::UserEscape() {
  Application().RunEvent([&] {
    if (TControl* target = CancelButton()) {
      target->DialogKeyPressed();
    }
  });
}

void TForm::UserAccessKey(char32_t key) {
  Application().RunEvent([&] {
    TControl* target = FindControl([&](const TControl& control) {
      // The test for 0 keeps controls without an access key from matching a key of 0.
      return control.AccessKey() != 0 && FoldCase(control.AccessKey()) == FoldCase(key) && control.AcceptsInput();
    });
    if (target != nullptr) {
      target->AccessKeyPressed();
    }
  });
}

void TForm::UserTab(bool backwards) {
  Application().RunEvent([&] {
    // The next tab stop after the focused control, in the order of every
    // control: a focused control that is no tab stop (a radio button not
    // selected) still has its place in it.
    const std::vector<TControl*> controls = AllControls();
    const size_t count = controls.size();
    if (count == 0) {
      return;
    }
    const auto focused = std::find(controls.begin(), controls.end(), active_control_);
    // Without a focused control the search starts just outside the ends.
    size_t at = focused != controls.end() ? static_cast<size_t>(focused - controls.begin()) : (backwards ? 0 : count - 1);
    // Taking count steps visits each control once and ends on the starting one, so a sole tab stop
    // gets the focus again and a form without tab stops ends the search.
    for (size_t step = 0; step < count; ++step) {
      // Adding count before subtracting keeps the unsigned index from wrapping below 0: with 4
      // controls, going back from 0 gives (0 + 3) % 4 = 3. With nothing focused, going forwards
      // starts at 3 and tries (3 + 1) % 4 = 0 first.
      at = backwards ? (at + count - 1) % count : (at + 1) % count;
      TControl* candidate = controls[at];
      if (IsTabStop(*candidate)) {
        candidate->SetFocus();
        return;
      }
    }
  });
}

}  // namespace horalink::ui
