// The offscreen backend's user: the actions a test performs on the program.
#include <algorithm>

#include "platform/utf8.h"
#include "ui/application.h"
#include "ui/button.h"
#include "ui/check_box.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/image.h"
#include "ui/label.h"
#include "ui/menu_item.h"
#include "ui/network_watch.h"
#include "ui/offscreen/offscreen_backend.h"
#include "ui/popup_menu.h"
#include "ui/radio_button.h"
#include "ui/text.h"
#include "ui/tray_icon.h"

namespace horalink::ui::offscreen {

namespace {

// Whether the system menu of a form with these boxes offers the command.
bool StandardCommandOffered(const TBorderIcons& icons, uint32_t command) {
  switch (command) {
    case kScMove:
    // These three are offered whatever the border icons say, while minimise and maximise depend on
    // their boxes. An unknown command gives false, so it can only come from an appended item.
    case kScClose:
    case kScRestore:
      return true;
    case kScMinimize:
      return icons.Minimize;
    case kScMaximize:
      return icons.Maximize;
    default:
      return false;
  }
}

}  // namespace

bool TOffscreenBackend::WindowTakesInput(const TForm& form) const {
  // form.Enabled() is the model's own flag, and the mirror holds what the peer was last told. Both
  // must be true, so a window disabled only at its peer refuses input as well.
  return form.Visible() && form.Enabled() && form.Peer() != nullptr && MirrorOf(form).Enabled;
}

bool TOffscreenBackend::ControlTakesInput(const TControl& control) const {
  return control.AcceptsInput() && WindowTakesInput(control.ParentForm());
}

void TOffscreenBackend::TakeFocus(TControl& control) {
  // The focus is recorded first, so code that UserFocused runs already finds this control as the
  // focused one.
  focused_ = &control;
  control.UserFocused();
}

bool TOffscreenBackend::Focus(TControl& control) {
  if (!ControlTakesInput(control) || !control.TakesFocus()) {
    return false;
  }
  Dispatch([&] { TakeFocus(control); });
  return true;
}

bool TOffscreenBackend::Click(TControl& control) {
  if (!ControlTakesInput(control)) {
    return false;
  }
  // The focus moves before the click is delivered, as with a real mouse press, so the click
  // handler finds it already on this control.
  if (control.TakesFocus()) {
    TakeFocus(control);
  }
  if (auto* button = dynamic_cast<TButton*>(&control)) {
    Dispatch([&] { button->UserClick(); });
  } else if (auto* box = dynamic_cast<TCheckBox*>(&control)) {
    Dispatch([&] { box->UserClick(); });
  } else if (auto* radio = dynamic_cast<TRadioButton*>(&control)) {
    Dispatch([&] { radio->UserClick(); });
  } else if (auto* image = dynamic_cast<TImage*>(&control)) {
    Dispatch([&] { image->UserClick(); });
  } else if (auto* label = dynamic_cast<TLabel*>(&control); label != nullptr && label->Cursor() != TCursor::Default) {
    // A label reacts only when its cursor is not the default one. A plain label falls through to
    // the last branch instead.
    Dispatch([&] { label->UserClick(); });
  } else if (!control.TakesFocus()) {
    // A control of another kind still counts as clicked if it took the focus above. Only one that
    // neither reacts nor takes the focus reports false.
    return false;
  }
  return true;
}

bool TOffscreenBackend::TypeChar(TEdit& edit, char32_t key) {
  if (!ControlTakesInput(edit)) {
    return false;
  }
  TakeFocus(edit);
  Dispatch([&] {
    // The edit sees the key first and may replace it or swallow it by returning 0. Everything
    // below works with the returned key, not the typed one.
    key = edit.UserKeyPress(key);
    if (key == 0) {
      return;
    }
    // What a one-line edit control does with the character, the caret at the end.
    std::string text = edit.Text();
    // Backspace has to be tested before the range below 0x20, which would otherwise drop it.
    if (key == 8) {
      RemoveLastCharacter(text);
    } else if (key < 0x20) {
      return;  // other control characters insert nothing
    } else if (edit.MaxLength() > 0 && CharacterCount(text) >= static_cast<size_t>(edit.MaxLength())) {
      // The limit counts characters, not bytes: with MaxLength 2, two Cyrillic letters (four
      // bytes) fill the edit. A MaxLength of 0 means no limit.
      return;  // the limit: the control refuses the character
    } else {
      platform::AppendUtf8(text, key);
    }
    if (text != edit.Text()) {
      // The mirror changes before the model is told, because in a real edit control the screen is
      // already updated when the change is reported. Backspace in an empty edit changes nothing
      // and so reports nothing.
      MirrorOf(edit).Text = text;
      edit.UserTextChanged(text);
    }
  });
  // True means that the edit could take the key, not that text was inserted: a swallowed or
  // refused character also returns true.
  return true;
}

bool TOffscreenBackend::TypeText(TEdit& edit, std::string_view text) {
  bool typed = true;
  for (char32_t key : DecodeUtf8(text)) {
    // TypeChar stands left of && so that it runs even after an earlier character failed. One
    // failure makes the whole result false but does not stop the typing.
    typed = TypeChar(edit, key) && typed;
  }
  return typed;
}

bool TOffscreenBackend::PressEnter(TForm& form) {
  if (!WindowTakesInput(form)) {
    return false;
  }
  Dispatch([&] { form.UserEnter(); });
  return true;
}

bool TOffscreenBackend::PressEscape(TForm& form) {
  if (!WindowTakesInput(form)) {
    return false;
  }
  Dispatch([&] { form.UserEscape(); });
  return true;
}

bool TOffscreenBackend::PressAccessKey(TForm& form, char32_t key) {
  if (!WindowTakesInput(form)) {
    return false;
  }
  Dispatch([&] { form.UserAccessKey(key); });
  return true;
}

bool TOffscreenBackend::PressTab(TForm& form, bool backwards) {
  if (!WindowTakesInput(form)) {
    return false;
  }
  Dispatch([&] { form.UserTab(backwards); });
  return true;
}

bool TOffscreenBackend::PressCloseBox(TForm& form) {
  // The close box belongs to the system menu, so a form without that menu has nothing to press.
  if (!WindowTakesInput(form) || !form.BorderIcons().SystemMenu) {
    return false;
  }
  Dispatch([&] { form.UserClose(); });
  return true;
}

bool TOffscreenBackend::ChooseSystemCommand(TForm& form, uint32_t command) {
  if (!WindowTakesInput(form) || !form.BorderIcons().SystemMenu) {
    return false;
  }
  const auto& appended = form.SystemMenuItems();
  // An appended item counts only if it is a String item, so a separator with the same id cannot be
  // chosen. The search ends before Dispatch, whose handlers might change the list.
  const bool offered = StandardCommandOffered(form.BorderIcons(), command) ||
                       std::any_of(appended.begin(), appended.end(), [&](const TSystemMenuItem& item) {
                         return item.Kind == TSystemMenuItemKind::String && item.Id == command;
                       });
  if (!offered) {
    return false;
  }
  Dispatch([&] { form.UserSysCommand(command); });
  return true;
}

bool TOffscreenBackend::DoubleClickTrayIcon(TTrayIcon& icon) {
  // Visibility is the only condition here: the icon belongs to no window, so disabled forms do not
  // block it.
  if (!icon.Visible()) {
    return false;
  }
  Dispatch([&] { icon.UserDoubleClick(); });
  return true;
}

bool TOffscreenBackend::RightClickTrayIcon(TTrayIcon& icon, const TPoint& at) {
  if (!icon.Visible()) {
    return false;
  }
  Dispatch([&] { icon.UserRightButtonUp(at); });
  return true;
}

bool TOffscreenBackend::ChooseMenuItem(TMenuItem& item) {
  // Only the menu opened last can be answered, and only once: a closed entry that is still on the
  // list refuses a second choice.
  if (open_menus_.empty() || open_menus_.back().Closed) {
    return false;
  }
  TOpenMenu& open = open_menus_.back();
  const auto& items = open.Menu->Items();
  if (item.IsSeparator() || std::find(items.begin(), items.end(), &item) == items.end()) {
    return false;
  }
  // The choice is only recorded here. The handler runs later, when TPopupMenu::Popup clicks the
  // item that TrackPopupMenu returns.
  open.Closed = true;
  open.Chosen = &item;
  popups_[open.Record].Chosen = item.Name();
  return true;
}

bool TOffscreenBackend::DismissMenu() {
  if (open_menus_.empty() || open_menus_.back().Closed) {
    return false;
  }
  // Chosen is left untouched, unlike in ChooseMenuItem, so closing the menu this way picks no
  // item.
  open_menus_.back().Closed = true;
  return true;
}

bool TOffscreenBackend::AnswerMessageBox(int answer) {
  // open_boxes_ holds indexes into message_boxes_, and the last one is the box on top. An Answer
  // of 0 marks a box still waiting, so callers must pass a nonzero answer.
  if (open_boxes_.empty() || message_boxes_[open_boxes_.back()].Answer != 0) {
    return false;
  }
  message_boxes_[open_boxes_.back()].Answer = answer;
  return true;
}

void TOffscreenBackend::EndSession(TApplication& application) {
  Dispatch([&] { application.UserEndSession(); });
}

void TOffscreenBackend::PowerResume(TApplication& application) {
  for (TForm* form : application.Forms()) {
    // A form without a native window is skipped, since the system tells windows about a resume.
    if (form->HandleAllocated()) Dispatch([&] { form->UserPowerResume(); });
  }
}

void TOffscreenBackend::NetworkChanged() {
  // Copied: a handler may add or remove watches.
  const std::vector<TOffscreenNetworkWatchPeer*> watches = network_watches_;
  for (TOffscreenNetworkWatchPeer* peer : watches) {
    // An earlier handler in this loop may have removed this peer, so its pointer is looked up
    // before it is used. Watches added meanwhile are not in the copy and wait for the next change.
    if (std::find(network_watches_.begin(), network_watches_.end(), peer) == network_watches_.end()) continue;
    if (peer->Active()) Dispatch([&] { peer->Watch().UserNetworkChanged(); });
  }
}

}  // namespace horalink::ui::offscreen
