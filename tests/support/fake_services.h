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
#include "support/fake_system_clock.h"
#include "support/fake_time_service_link.h"
#include "support/fake_window_closer.h"

namespace horalink::testing {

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
  std::unique_ptr<platform::INetwork> Network;

  // The bundle over the fakes above; valid while this object lives.
  platform::TServices Bundle();
};

}  // namespace horalink::testing
