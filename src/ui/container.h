// TContainer: what forms and group boxes share as parents of controls.
#pragma once

#include <functional>
#include <vector>

#include "ui/types.h"

namespace horalink::ui {

class TControl;
class TForm;

class TContainer {
 public:
  virtual ~TContainer() = default;

  // The controls placed directly in this container, in tab order.
  const std::vector<TControl*>& Controls() const { return controls_; }
  // Every control inside, through the containers inside, in tab order.
  std::vector<TControl*> AllControls() const;
  // The first control inside (in tab order) that matches, or nullptr.
  TControl* FindControl(const std::function<bool(const TControl&)>& matches) const;

  // The form this container is, or lies on.
  virtual TForm& ContainerForm() = 0;
  // The font that controls without a font of their own use.
  virtual TFont Font() const = 0;
  // Whether the container is on the screen: visible, and its parents too.
  virtual bool Showing() const = 0;
  // Whether the user can reach controls inside: enabled, and its parents too.
  virtual bool InputEnabled() const = 0;
  // Whether the native window exists, so that new controls need peers at once.
  virtual bool PeerExists() const = 0;

  // A control inside received the keyboard focus (a group box passes it up to its form).
  virtual void ControlFocused(TControl& control) = 0;
  // A control inside is going away (a group box passes it up to its form).
  virtual void ControlRemoved(const TControl& control) = 0;

 protected:
  TContainer() = default;
  // Makes the peers of the controls inside, in tab order.
  void CreateControlPeers();
  // Tells the controls inside whose font follows this one that it changed.
  void FontChanged();

 private:
  // A control enters and leaves its parent's list itself, and moves in it
  // when its tab order is set.
  friend class TControl;
  std::vector<TControl*> controls_;
};

}  // namespace horalink::ui
