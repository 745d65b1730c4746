// The one step of every property setter: store the value only when it differs.
#pragma once

#include <utility>

namespace horalink::ui {

// Sets field to value when they differ; returns whether it changed, so that
// the setter mirrors or runs handlers only on a real change.
template <class T, class U>
bool SetIfChanged(T& field, U&& value) {
  if (field == value) {
    return false;
  }
  field = std::forward<U>(value);
  return true;
}

}  // namespace horalink::ui
