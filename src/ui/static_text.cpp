// TStaticText: style properties.
#include "ui/static_text.h"

namespace horalink::ui {

TStaticText::TStaticText(TContainer& parent, std::string name) : TControl(parent, std::move(name)) {
  // This call belongs in this constructor: during TControl's, virtual calls would not yet reach
  // this class's MakePeer.
  AttachToExistingWindow();
}

void TStaticText::SetAlignment(TAlignment alignment) { SetStyleProperty(alignment_, alignment); }

}  // namespace horalink::ui
