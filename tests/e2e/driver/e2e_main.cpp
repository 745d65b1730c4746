// The entry point of the end-to-end test programs: GoogleTest, with the
// exit code written where run-e2e.sh reads it.
#include <gtest/gtest.h>

#include <cstdio>

#include "driver/runner_protocol.h"

int main(int argc, char** argv) {
  horalink::e2e::BecomeDpiAware();
  testing::InitGoogleTest(&argc, argv);
  const int code = RUN_ALL_TESTS();
  fflush(stdout);
  horalink::e2e::WriteExitCode(code);
  return code;
}
