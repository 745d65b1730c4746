// TContainer: what forms and group boxes share as parents of controls.
#pragma once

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

 protected:
  TContainer() = default;
  // Makes the peers of the controls inside, in tab order.
  void CreateControlPeers();
  // Tells the controls inside whose font follows this one that it changed.
  void FontChanged();

 private:
  friend class TControl;
  std::vector<TControl*> controls_;
};

}  // namespace horalink::ui
