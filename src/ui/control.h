// TControl: a visual control on a form, with bounds, visibility, enabled
// state, font and tab order, mirrored to its backend peer.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ui/backend.h"
#include "ui/component.h"
#include "ui/container.h"
#include "ui/property.h"
#include "ui/types.h"

namespace horalink::ui {

class TControl : public TComponent {
 public:
  ~TControl() override;

  TContainer& Parent() const { return parent_; }
  TForm& ParentForm() const { return parent_.ContainerForm(); }

  // Position and size relative to the parent, 96-DPI pixels.
  const TRect& BoundsRect() const { return bounds_; }
  int Left() const { return bounds_.Left; }
  int Top() const { return bounds_.Top; }
  int Width() const { return bounds_.Width; }
  int Height() const { return bounds_.Height; }
  void SetBounds(int left, int top, int width, int height);

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // On the screen: this control, its parents and its form visible.
  bool Showing() const { return visible_ && parent_.Showing(); }
  // Whether the user can reach it: showing, and enabled along with its parents and form.
  bool AcceptsInput() const { return Showing() && enabled_ && parent_.InputEnabled(); }

  // Its own font if it has one, else its parent's.
  TFont Font() const { return own_font_ ? *own_font_ : parent_.Font(); }
  void SetFont(const TFont& font);
  bool ParentFont() const { return !own_font_.has_value(); }

  // Place among its siblings in the tab order, counted from 0; setting it
  // moves the control there and shifts the others.
  int TabOrder() const;
  void SetTabOrder(int position);
  // Whether the control can hold the keyboard focus at all: buttons, check
  // boxes, radio buttons and text fields can; labels, images, group boxes
  // and status bars cannot.
  virtual bool TakesFocus() const { return false; }
  // Whether Tab stops at it, when it takes the focus and can take input.
  virtual bool TabStop() const { return tab_stop_; }
  void SetTabStop(bool tab_stop) { tab_stop_ = tab_stop; }

  // Gives it the keyboard focus.
  void SetFocus();
  bool Focused() const;

  // The character that, with Alt, activates it; 0 for none.
  virtual char32_t AccessKey() const { return 0; }
  // What Alt with its access key does (buttons press, boxes toggle); runs in an event.
  virtual void AccessKeyPressed() {}

  // The dialog keys. Enter presses the focused control when it takes Enter
  // itself (a button), else the form's default control; Esc presses the
  // form's cancel control. Only buttons play these parts.
  virtual bool TakesEnter() const { return false; }
  virtual bool Default() const { return false; }
  virtual bool Cancel() const { return false; }
  // What Enter or Esc does to the control it presses; runs in an event.
  virtual void DialogKeyPressed() {}

  // The backend reports that the control received the keyboard focus.
  void UserFocused();

  IControlPeer* Peer() const { return peer_.get(); }
  // The container this control is, if it holds controls.
  virtual TContainer* AsContainer() { return nullptr; }

  // Makes the peer (and those of the controls inside); used when the form's window is made.
  void CreatePeer();
  // A font this control follows changed (its parent's, when it has none of its own).
  virtual void ParentFontChanged();

 protected:
  TControl(TContainer& parent, std::string name);

  // Asks the backend for a peer of this control's kind.
  virtual std::unique_ptr<IControlPeer> MakePeer(IBackend& backend) = 0;
  // The last step of every control class's constructor: a control made on
  // a form whose window exists gets its peer at once.
  void AttachToExistingWindow();
  // A style property changed: the peer reads them again.
  void StyleChanged();
  // Sets a style property; on a real change the peer reads the style again.
  template <class T, class U>
  void SetStyleProperty(T& field, U&& value) {
    if (SetIfChanged(field, std::forward<U>(value))) {
      StyleChanged();
    }
  }

  // The caption or text, which every control kind shows in its own way.
  const std::string& StoredText() const { return text_; }

 public:
  // The text its window shows: caption, edit text, the memo's lines each
  // followed by CR LF, the status bar's simple text.
  const std::string& WindowText() const { return text_; }

 protected:
  // Sets the caption or text and mirrors it.
  void ChangeText(std::string text);
  // Sets the text the user already changed in the native control, without mirroring it back.
  void TakeUserText(std::string text) { text_ = std::move(text); }
  // Takes the size the peer gave its own window, without mirroring it back.
  void SetMeasuredSize(const TSize& size) {
    bounds_.Width = size.Width;
    bounds_.Height = size.Height;
  }

 private:
  TContainer& parent_;
  TRect bounds_;
  bool visible_ = true;
  bool enabled_ = true;
  bool tab_stop_ = false;
  std::optional<TFont> own_font_;
  std::string text_;
  std::unique_ptr<IControlPeer> peer_;
};

}  // namespace horalink::ui
