// Windows' own time service (W32Time) as the service manager and its
// parameters show it: whether it may also set this PC's clock, and from where.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace horalink::platform {

// How the service manager starts a service.
enum class TServiceStart {
  Automatic,  // at boot (delayed or not)
  Manual,     // on demand: by a trigger, a scheduled task or a program
  Disabled,   // never
};

// What can be read of W32Time without any right beyond a standard user's.
struct TWindowsTimeState {
  bool Installed = false;             // the service manager knows the service
  TServiceStart Start = TServiceStart::Manual;
  bool TriggerStart = false;          // started by a trigger (a network, a domain join)
  bool Running = false;
  // Parameters\Type: "NTP", "NT5DS", "AllSync", "NoSync"; nothing when the
  // value is missing or unreadable.
  std::optional<std::string> Type;
  // Parameters\NtpServer, for telling where it syncs from; nothing when missing.
  std::optional<std::string> NtpServer;
};

class IWindowsTime {
 public:
  virtual ~IWindowsTime() = default;
  virtual TWindowsTimeState Read() = 0;
};

// W32Time of this machine; on systems without it, never installed.
std::unique_ptr<IWindowsTime> CreateWindowsTime();

}  // namespace horalink::platform
