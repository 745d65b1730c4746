// The static-control style of a text's alignment, shared by labels and static texts.
#pragma once

#include "ui/types.h"
#include "ui/win32/windows_api.h"

namespace horalink::ui::win32 {

// SS_CENTER and SS_RIGHT always wrap; a left-aligned text wraps only when asked.
inline DWORD StaticAlignmentStyle(TAlignment alignment, bool word_wrap) {
  switch (alignment) {
    case TAlignment::Center:
      return SS_CENTER;
    case TAlignment::RightJustify:
      return SS_RIGHT;
    case TAlignment::LeftJustify:
      break;
  }
  return word_wrap ? SS_LEFT : SS_LEFTNOWORDWRAP;
}

}  // namespace horalink::ui::win32
