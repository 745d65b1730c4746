// TStatusBar: a control whose text is the simple text.
#include "ui/status_bar.h"

namespace horalink::ui {

TStatusBar::TStatusBar(TContainer& parent, std::string name) : TControl(parent, std::move(name)) {
  AttachToExistingWindow();
}

}  // namespace horalink::ui
