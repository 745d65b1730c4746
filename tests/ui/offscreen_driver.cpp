// The behaviour tests' driver over the offscreen backend.
#include "offscreen_driver.h"

#include "ui/control.h"

namespace horalink::testing {

// Copies the backend's message box records into the tests' own type and narrows its single focused
// control to the form asked about.
std::vector<TShownMessageBox> TOffscreenDriver::MessageBoxes() {
  std::vector<TShownMessageBox> shown;
  for (const auto& box : backend_.MessageBoxes()) {
    shown.push_back(TShownMessageBox{box.Owner, box.Text, box.Caption, box.Flags});
  }
  return shown;
}

const ui::TControl* TOffscreenDriver::ShownFocus(const ui::TForm& form) {
  const ui::TControl* focused = backend_.FocusedControl();
  // With focus in another form's control the answer is nullptr, just as with no focus.
  return focused != nullptr && &focused->ParentForm() == &form ? focused : nullptr;
}

TUiDriverFactory OffscreenDriverFactory() {
  return TUiDriverFactory{"Offscreen", [] { return std::make_unique<TOffscreenDriver>(); }};
}

}  // namespace horalink::testing
