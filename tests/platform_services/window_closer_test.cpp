// Closing windows by class, natively: there is nothing to close. (The Win32
// one needs a display and is tested end to end, in configurator_test.cpp.)
#include <gtest/gtest.h>

#include <memory>

#include "platform/window_closer.h"

namespace horalink::platform {
namespace {

#ifndef _WIN32

TEST(WindowCloserTest, ClosesNothingOutsideWindows) {
  EXPECT_EQ(CreateWindowCloser()->CloseWindowsOfClass("HoralinkAgentTrayWindow"), 0);
}

#endif

}  // namespace
}  // namespace horalink::platform
