// TApplication: forms, loop, events and the error handler.
#include "ui/application.h"

#include <algorithm>

#include "platform/exception.h"
#include "ui/form.h"

namespace horalink::ui {

// Owns the program's forms, keeps the message loop going and turns exceptions from handlers into
// error boxes. Handlers run through RunEvent, which counts nesting in event_depth_, since a nested
// message loop can enter it again. A released form waits in released_ until that count is back at
// zero, so a running handler does not lose its form. Forms leave through DestroyForm, which clears
// the raw pointers to a form before freeing it.
std::string ErrorBoxText(std::string_view message) {
  std::string text(message);
  // Compared as unsigned so that UTF-8 bytes from 0x80 up sort after the stop too; "Done!" ends in
  // 33, below 46, and stays as it is.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) {
    text += '.';
  }
  return text;
}

TApplication::TApplication(IBackend& backend) : backend_(backend) { backend_.AttachApplication(this); }

TApplication::~TApplication() {
  DestroyAllForms();
  backend_.AttachApplication(nullptr);
}

void TApplication::SetTitle(std::string title) {
  title_ = std::move(title);
  backend_.SetApplicationTitle(title_);
}

std::vector<TForm*> TApplication::Forms() const {
  std::vector<TForm*> forms;
  for (const auto& form : forms_) {
    forms.push_back(form.get());
  }
  return forms;
}

void TApplication::AdoptForm(std::unique_ptr<TForm> form) {
  TForm& adopted = *form;
  forms_.push_back(std::move(form));
  if (main_form_ == nullptr) {
    main_form_ = &adopted;
  }
  // The form is listed, and is the main one if there was none, before this runs, so its handler
  // already finds it through Forms and MainForm.
  RunEvent([&] { adopted.DoCreate(); });
}

void TApplication::Run() {
  if (main_form_ != nullptr && show_main_form_) {
    RunEvent([&] { main_form_->Show(); });
  }
  backend_.RunLoop([this] { return !terminated_; });
  DestroyAllForms();
}

TForm* TApplication::ActiveForm() const {
  std::vector<TForm*> candidates{activated_form_, main_form_};
  for (auto form = forms_.rbegin(); form != forms_.rend(); ++form) candidates.push_back(form->get());
  // The first pass skips disabled forms: with a modal form open over a disabled main form, the
  // modal one wins even if the main one was activated last.
  for (const bool need_input : {true, false}) {
    for (TForm* form : candidates) {
      if (form != nullptr && form->Visible() && (form->Enabled() || !need_input)) return form;
    }
  }
  return nullptr;
}

TNativeHandle TApplication::BoxOwner() {
  TForm* form = ActiveForm();
  return form != nullptr ? form->Handle() : Handle();
}

void TApplication::FormActivated(TForm& form) { activated_form_ = &form; }

int TApplication::MessageBox(const std::string& text, const std::string& caption, uint32_t flags) {
  return backend_.MessageBox(BoxOwner(), text, caption, flags);
}

void TApplication::ShowException(const std::exception& error) {
  const auto* own = dynamic_cast<const Exception*>(&error);
  const std::string message = own != nullptr ? own->Message() : std::string(error.what());
  if (one_error_box_at_a_time_ && error_box_open_) return;
  // A nested box puts back true when it closes, so the outer box still counts as open.
  const bool outer_box_open = error_box_open_;
  error_box_open_ = true;
  try {
    MessageBox(ErrorBoxText(message), title_, kMbOk | kMbIconError);
  } catch (...) {
    error_box_open_ = outer_box_open;
    throw;
  }
  error_box_open_ = outer_box_open;
}

void TApplication::RunEvent(const std::function<void()>& event) {
  ++event_depth_;
  try {
    event();
  } catch (const std::exception& error) {
    // The box opens before the depth drops, so events in its nested loop do not yet destroy
    // released forms.
    ShowException(error);
  }
  --event_depth_;
  if (event_depth_ == 0) {
    DestroyReleasedForms();
  }
}

void TApplication::UserEndSession() {
  Terminate();
  // Windows ends the process soon after this event, so the forms go now;
  // inside a running handler they cannot, and the loop's end destroys them.
  if (event_depth_ == 0) {
    DestroyAllForms();
  }
}

void TApplication::ReleaseForm(TForm& form) {
  if (std::find(released_.begin(), released_.end(), &form) == released_.end()) {
    released_.push_back(&form);
  }
  if (event_depth_ == 0) {
    DestroyReleasedForms();
  }
}

void TApplication::DestroyForm(TForm& form) {
  // Taken off the list first, because DestroyReleasedForms loops until the list is empty.
  std::erase(released_, &form);
  RunEvent([&] { form.DoDestroy(); });
  if (main_form_ == &form) {
    main_form_ = nullptr;
  }
  if (activated_form_ == &form) {
    activated_form_ = nullptr;
  }
  auto owned = std::find_if(forms_.begin(), forms_.end(), [&](const auto& f) { return f.get() == &form; });
  if (owned != forms_.end()) {
    // Moved out and unlisted before it is freed, so its destructor meets no emptied entry in
    // forms_.
    std::unique_ptr<TForm> doomed = std::move(*owned);
    forms_.erase(owned);
    doomed.reset();
  }
}

void TApplication::DestroyAllForms() {
  // The latest first, so the main form goes last.
  while (!forms_.empty()) {
    DestroyForm(*forms_.back());
  }
}

void TApplication::DestroyReleasedForms() {
  // A destruction handler runs as an event of its own; the forms it
  // releases join this loop instead of starting another.
  if (destroying_released_) {
    return;
  }
  destroying_released_ = true;
  while (!released_.empty()) {
    DestroyForm(*released_.front());
  }
  destroying_released_ = false;
}

}  // namespace horalink::ui
