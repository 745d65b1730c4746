// TApplication: the program's forms, its message loop and its error handler.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/backend.h"
#include "ui/types.h"

namespace horalink::ui {

class TForm;

// The text of the error box for an exception's message: the message, with
// a full stop appended when it is not empty and its last character sorts
// after "." in character-code order.
std::string ErrorBoxText(std::string_view message);

class TApplication {
 public:
  // The application runs on the given backend, which must outlive it; it
  // attaches itself to the backend here and detaches when destroyed.
  explicit TApplication(IBackend& backend);
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;
  // Destroys the forms that still exist, running their destruction handlers.
  ~TApplication();

  IBackend& Backend() const { return backend_; }

  // The title: taskbar text, caption of the error boxes, tray tooltip by default.
  const std::string& Title() const { return title_; }
  void SetTitle(std::string title);

  // Whether Run shows the main form when the loop starts (default true).
  bool ShowMainForm() const { return show_main_form_; }
  void SetShowMainForm(bool show) { show_main_form_ = show; }

  // The first form created, until it is destroyed.
  TForm* MainForm() const { return main_form_; }
  // The forms that exist, in the order they were made.
  std::vector<TForm*> Forms() const;

  // Makes a form of class T (constructed as T(application, args...)), which
  // the application owns, then runs its creation handler. An exception in
  // the handler is shown and does not stop the creation.
  template <class T, class... Args>
  T& CreateForm(Args&&... args) {
    auto form = std::make_unique<T>(*this, std::forward<Args>(args)...);
    T& created = *form;
    AdoptForm(std::move(form));
    return created;
  }

  // Shows the main form (unless ShowMainForm is off), runs the message loop
  // until Terminate, then destroys every form.
  void Run();
  // Ends the message loop once the running handler has returned.
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }

  // A message box modal to the program, owned by BoxOwner(): while it is
  // open none of the program's windows takes input. Returns the kId... of
  // the button pressed.
  int MessageBox(const std::string& text, const std::string& caption, uint32_t flags);
  // The hidden application window.
  TNativeHandle Handle() const { return backend_.ApplicationHandle(); }

  // The form the user is in, or nullptr when no form is shown. Preferred in
  // this order, each only when shown: the form last activated (shown, or
  // given the focus), the main form, the form made last; those that take
  // input (not disabled by a modal form) before those that do not.
  TForm* ActiveForm() const;
  // The owner of the program's message boxes: the window of ActiveForm(),
  // or the hidden application window when no form is shown (a program
  // that lives in the notification area).
  TNativeHandle BoxOwner();
  // A shown form became the one the user is in (TForm tells: it was shown,
  // brought to the front, or one of its controls got the focus).
  void FormActivated(TForm& form);

  // The error handler: one error box with the message, the title, the
  // error icon and an OK button.
  void ShowException(const std::exception& error);
  // When on, an error raised while an error box is open opens no second box
  // (a program whose timers fail every few seconds piles none up). Default off.
  bool OneErrorBoxAtATime() const { return one_error_box_at_a_time_; }
  void SetOneErrorBoxAtATime(bool one) { one_error_box_at_a_time_ = one; }

  // Runs one event: the handlers inside it, with every exception that
  // escapes them shown by the error handler. Forms released during the event
  // are destroyed when the outermost event ends.
  void RunEvent(const std::function<void()>& event);

  // The user logs off or Windows shuts down: the loop ends and the forms are
  // destroyed now, with their destruction handlers.
  void UserEndSession();

  // Destroys the form once no handler is running any more (TForm::Release).
  void ReleaseForm(TForm& form);

 private:
  void AdoptForm(std::unique_ptr<TForm> form);
  void DestroyForm(TForm& form);
  void DestroyAllForms();
  void DestroyReleasedForms();

  IBackend& backend_;
  std::string title_;
  bool show_main_form_ = true;
  bool terminated_ = false;
  bool one_error_box_at_a_time_ = false;
  bool error_box_open_ = false;
  int event_depth_ = 0;
  bool destroying_released_ = false;
  TForm* main_form_ = nullptr;
  TForm* activated_form_ = nullptr;
  std::vector<std::unique_ptr<TForm>> forms_;
  std::vector<TForm*> released_;
};

}  // namespace horalink::ui
