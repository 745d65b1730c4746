// One bundle of the operating-system services a program's forms reach the
// system through. A program's entry point owns the real ones in a
// TSystemServices and hands its bundle to its forms; tests hand the fakes'
// bundle (tests/support/fake_services.h).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/known_folders.h"
#include "platform/local_service.h"
#include "platform/network.h"
#include "platform/process.h"
#include "platform/regional_formats.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/single_instance.h"
#include "platform/system_clock.h"
#include "platform/window_closer.h"
#include "platform/windows_time.h"

namespace horalink::platform {

// The services, borrowed: whoever made the bundle keeps them alive while it is used.
struct TServices {
  ISystemClock& Clock;
  // The right to set the clock, used only where the clock is set directly.
  IClockPrivilege& Privilege;
  INetwork& Network;
  IFileSystem& Files;
  IProcessService& Process;
  // A new registry access, one per operation, each with its own open key.
  std::function<std::unique_ptr<IRegistry>()> NewRegistry;
  IShell& Shell;
  IRegionalFormats& Formats;
  IWindowCloser& Windows;
  // The time service, which sets the clock for a process that may not.
  ILocalService& TimeService;
  // Where machine-wide and this user's data belong.
  IKnownFolders& Folders;
  // One running copy of a program per session.
  ISingleInstance& Instances;
  // Windows' own time service, which may set the clock as well.
  IWindowsTime& WindowsTime;
  // The earliest time a correct clock can read (UTC): the program's build
  // time, which its entry point hands in; 0 for none.
  TUtcTicks ClockFloor = 0;
};

// The real services of the system this program is built for, owned together.
class TSystemServices {
 public:
  // The time service is the one of this name answering on this pipe;
  // clock_floor is the bundle's ClockFloor.
  TSystemServices(const std::string& time_service_name, const std::string& time_service_pipe,
                  TUtcTicks clock_floor);
  TSystemServices(const TSystemServices&) = delete;
  TSystemServices& operator=(const TSystemServices&) = delete;

  // The bundle over these services; valid while this object lives.
  TServices Bundle();

 private:
  std::unique_ptr<ISystemClock> clock_;
  std::unique_ptr<IClockPrivilege> privilege_;
  std::unique_ptr<INetwork> network_;
  std::unique_ptr<IFileSystem> files_;
  std::unique_ptr<IProcessService> process_;
  std::unique_ptr<IShell> shell_;
  std::unique_ptr<IRegionalFormats> formats_;
  std::unique_ptr<IWindowCloser> windows_;
  std::unique_ptr<ILocalService> time_service_;
  std::unique_ptr<IKnownFolders> folders_;
  std::unique_ptr<ISingleInstance> instances_;
  std::unique_ptr<IWindowsTime> windows_time_;
  TUtcTicks clock_floor_;
};

}  // namespace horalink::platform
