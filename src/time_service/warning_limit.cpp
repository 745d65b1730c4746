// One warning a minute (or the spacing given) for each caller; the ones left out counted for the next.
#include "time_service/warning_limit.h"

#include <iterator>

namespace horalink::time_service {

std::optional<uint64_t> TWarningLimit::Admit(const std::string& caller) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const uint64_t now = clock_.Milliseconds();
  // Forget callers with nothing left out whose last warning no longer counts.
  std::erase_if(callers_, [this, now](const auto& entry) {
    return entry.second.LeftOut == 0 && now - entry.second.WrittenMs >= spacing_ms_;
  });
  const auto [found, added] = callers_.try_emplace(caller);
  TCallerWarnings& warnings = found->second;
  if (!added && now - warnings.WrittenMs < spacing_ms_) {
    ++warnings.LeftOut;
    return std::nullopt;
  }
  const uint64_t left_out = warnings.LeftOut;
  warnings.WrittenMs = now;
  warnings.LeftOut = 0;
  return left_out;
}

size_t TWarningLimit::CallerCount() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return callers_.size();
}

}  // namespace horalink::time_service
