// Every fake service in one object, and the bundle over them that the forms
// under test take. The network is the real one: tests talk to a scripted
// server on loopback.
#pragma once

#include <memory>

#include "platform/network.h"
#include "platform/russian_regional_formats.h"
#include "platform/services.h"
#include "support/fake_file_system.h"
#include "support/fake_known_folders.h"
#include "support/fake_process_service.h"
#include "support/fake_registry.h"
#include "support/fake_shell.h"
#include "support/fake_single_instance.h"
#include "support/fake_system_clock.h"
#include "support/fake_time_service_link.h"
#include "support/fake_window_closer.h"
#include "support/fake_windows_time.h"

namespace horalink::testing {

// 2026-01-01 00:00 UTC as a clock reading (100 ns since 1601).
inline constexpr platform::TUtcTicks kTestClockFloor = 13411699200LL * 10000000LL;

class FakeServices {
 public:
  FakeServices();
  FakeServices(const FakeServices&) = delete;
  FakeServices& operator=(const FakeServices&) = delete;

  FakeSystemClock Clock;
  FakeFileSystem Files;
  FakeProcessService Process;
  FakeRegistry Registry;
  FakeShell Shell;
  platform::RussianRegionalFormats Formats;
  FakeWindowCloser Windows;
  FakeTimeServiceLink TimeService;  // not installed unless a test says so
  FakeKnownFolders Folders;
  FakeSingleInstance Instances;
  FakeWindowsTime WindowsTime;  // not installed unless a test says so
  std::unique_ptr<platform::INetwork> Network;
  // The build time the programs are handed: 2026-01-01 00:00 UTC, fixed so
  // that no test depends on when it was built. The fake clocks that read
  // 2025 are then certainly wrong, as after a dead battery, and one server
  // with the real time (the scripted one) may correct them however far.
  platform::TUtcTicks ClockFloor = kTestClockFloor;

  // The bundle over the fakes above; valid while this object lives.
  platform::TServices Bundle();
};

}  // namespace horalink::testing
