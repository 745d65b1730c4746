// What a program run by run-e2e.sh owes the runner: real pixels whatever the
// screen's DPI, and its exit code written where the runner reads it.
#pragma once

namespace horalink::e2e {

// Makes the process read positions and sizes in real pixels.
void BecomeDpiAware();
// Writes the exit code to HORALINK_E2E_EXIT_FILE (Wine's explorer, which
// runs the program on its own desktop, does not pass the exit code on).
void WriteExitCode(int code);

}  // namespace horalink::e2e
