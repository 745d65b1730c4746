// TGroupBox: a framed, captioned box that holds controls; radio buttons in
// it form one group.
#pragma once

#include "ui/control.h"

namespace horalink::ui {

// Stands in the tree as a control to its parent and as a container to the controls in it.
// Questions about input climb from parent to parent, so one disabled box shuts off all that is
// nested in it. News of focus and removal goes up to the parent unchanged.
class TGroupBox : public TControl, public TContainer {
 public:
  TGroupBox(TContainer& parent, std::string name);

  const std::string& Caption() const { return StoredText(); }
  void SetCaption(std::string caption) { ChangeText(std::move(caption)); }

  TContainer* AsContainer() override { return this; }

  // TContainer.
  TForm& ContainerForm() override { return ParentForm(); }
  // Without the qualifier this override would call itself without end.
  TFont Font() const override { return TControl::Font(); }
  bool Showing() const override { return TControl::Showing(); }
  bool InputEnabled() const override { return Enabled() && Parent().InputEnabled(); }
  bool PeerExists() const override { return Peer() != nullptr; }
  void ControlFocused(TControl& control) override { Parent().ControlFocused(control); }
  void ControlRemoved(const TControl& control) override { Parent().ControlRemoved(control); }

 protected:
  std::unique_ptr<IControlPeer> MakePeer(IBackend& backend) override { return backend.CreateGroupBoxPeer(*this); }
};

}  // namespace horalink::ui
