// TForm: window state, showing, closing, modal loop, keyboard and system menu.
#include "ui/form.h"

#include "platform/exception.h"
#include "ui/application.h"
#include "ui/button.h"
#include "ui/control.h"
#include "ui/text.h"

namespace horalink::ui {

namespace {

// Every control of a container and of the containers inside, in tab order.
void CollectControls(const TContainer& container, std::vector<TControl*>& out) {
  for (TControl* control : container.Controls()) {
    out.push_back(control);
    if (TContainer* inner = control->AsContainer()) {
      CollectControls(*inner, out);
    }
  }
}

void CollectTabStops(const TContainer& container, std::vector<TControl*>& out) {
  for (TControl* control : container.Controls()) {
    if (!control->AcceptsInput()) {
      continue;
    }
    if (TContainer* inner = control->AsContainer()) {
      CollectTabStops(*inner, out);
    } else if (control->TabStop()) {
      out.push_back(control);
    }
  }
}

}  // namespace

TForm::TForm(TApplication& application, std::string name) : TComponent(application, nullptr, std::move(name)) {}

TForm::~TForm() { peer_.reset(); }

void TForm::SetCaption(std::string caption) {
  if (caption == caption_) {
    return;
  }
  caption_ = std::move(caption);
  if (peer_) {
    peer_->SetText(caption_);
  }
}

void TForm::SetClientSize(int width, int height) {
  const TSize size{width, height};
  if (size == client_size_) {
    return;
  }
  client_size_ = size;
  if (peer_) {
    peer_->SetClientSize(client_size_);
  }
}

void TForm::SetBorderStyle(TFormBorderStyle style) {
  if (style != border_style_) {
    border_style_ = style;
    StyleChanged();
  }
}

void TForm::SetBorderIcons(const TBorderIcons& icons) {
  if (icons != border_icons_) {
    border_icons_ = icons;
    StyleChanged();
  }
}

void TForm::SetFont(const TFont& font) {
  if (font != font_) {
    font_ = font;
    StyleChanged();
    FontChanged();
  }
}

void TForm::SetLeftTop(int left, int top) {
  const TPoint position{left, top};
  if (position == left_top_) {
    return;
  }
  left_top_ = position;
  if (peer_) {
    peer_->SetPosition(left_top_);
  }
}

void TForm::StyleChanged() {
  if (peer_) {
    peer_->StyleChanged();
  }
}

void TForm::SetEnabled(bool enabled) {
  if (enabled == enabled_) {
    return;
  }
  enabled_ = enabled;
  if (peer_) {
    peer_->SetEnabled(enabled_);
  }
}

void TForm::HandleNeeded() {
  if (peer_) {
    return;
  }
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
  if (position_ == TFormPosition::MainFormCenter && main != nullptr && main != this && main->HandleAllocated()) {
    const TSize main_outer = main->peer_->OuterSize();
    area = TRect{main->Left(), main->Top(), main_outer.Width, main_outer.Height};
  } else {
    area = Application().Backend().WorkArea();
  }
  const TSize outer = peer_->OuterSize();
  SetLeftTop(area.Left + (area.Width - outer.Width) / 2, area.Top + (area.Height - outer.Height) / 2);
}

void TForm::Show() {
  HandleNeeded();
  if (visible_) {
    peer_->BringToFront();
    return;
  }
  PlaceForShowing();
  visible_ = true;
  peer_->SetVisible(true);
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
  const int result = modal_result_;
  if (action == TCloseAction::Free) {
    Release();
  }
  return result;
}

void TForm::Close() {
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
  CollectTabStops(*this, sequence);
  return sequence;
}

TButton* TForm::DefaultButton() const {
  std::vector<TControl*> controls;
  CollectControls(*this, controls);
  for (TControl* control : controls) {
    auto* button = dynamic_cast<TButton*>(control);
    if (button != nullptr && button->Default() && button->AcceptsInput()) {
      return button;
    }
  }
  return nullptr;
}

TButton* TForm::CancelButton() const {
  std::vector<TControl*> controls;
  CollectControls(*this, controls);
  for (TControl* control : controls) {
    auto* button = dynamic_cast<TButton*>(control);
    if (button != nullptr && button->Cancel() && button->AcceptsInput()) {
      return button;
    }
  }
  return nullptr;
}

void TForm::ForgetControl(const TControl& control) {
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
    // Enter presses the focused button, else the default button.
    auto* target = dynamic_cast<TButton*>(active_control_);
    if (target == nullptr || !target->AcceptsInput()) {
      target = DefaultButton();
    }
    if (target != nullptr) {
      target->Click();
    }
  });
}

void TForm::UserEscape() {
  Application().RunEvent([&] {
    if (TButton* target = CancelButton()) {
      target->Click();
    }
  });
}

void TForm::UserAccessKey(char32_t key) {
  Application().RunEvent([&] {
    std::vector<TControl*> controls;
    CollectControls(*this, controls);
    for (TControl* control : controls) {
      if (control->AccessKey() != 0 && FoldCase(control->AccessKey()) == FoldCase(key) && control->AcceptsInput()) {
        control->AccessKeyPressed();
        return;
      }
    }
  });
}

}  // namespace horalink::ui
