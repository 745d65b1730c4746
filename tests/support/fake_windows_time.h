// Windows' time service as a test sets it up: the state every read returns, and how often it was read.
#pragma once

#include "platform/windows_time.h"

namespace horalink::testing {

class FakeWindowsTime final : public platform::IWindowsTime {
 public:
  platform::TWindowsTimeState Read() override {
    ++Reads;
    return State;
  }

  // What the service manager and the parameters' key show; by default no service.
  platform::TWindowsTimeState State;
  int Reads = 0;
};

}  // namespace horalink::testing
