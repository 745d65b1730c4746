// TGroupBox: a container control.
#include "ui/group_box.h"

namespace horalink::ui {

TGroupBox::TGroupBox(TContainer& parent, std::string name) : TControl(parent, std::move(name)) {
  AttachToExistingWindow();
}

}  // namespace horalink::ui
