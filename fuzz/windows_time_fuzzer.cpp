// Fuzzes what is read of Windows' time service from the registry: its Type
// and NtpServer values. No input may crash or hang; the servers read hold
// no blank and no flags' comma, and only a verdict with something to tell
// gives a notice and an event, whose strings are never empty.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "sync/windows_time_verdict.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace horalink;
  const std::string input(reinterpret_cast<const char*>(data), size);
  // The first line is Type, the rest NtpServer.
  const size_t newline = input.find('\n');
  platform::TWindowsTimeState state;
  state.Installed = true;
  state.Type = input.substr(0, newline);
  if (newline != std::string::npos) state.NtpServer = input.substr(newline + 1);

  const std::string servers = sync::WindowsTimeServers(state);
  for (size_t at = 0; at < servers.size(); ++at) {
    if (servers[at] == ' ' && (at == 0 || servers[at - 1] != ',')) std::abort();
  }
  if (!servers.empty() && (servers.front() == ',' || servers.back() == ',' || servers.back() == ' ')) std::abort();

  const sync::TWindowsTimeVerdict verdict = sync::JudgeWindowsTime(state);
  const bool tells = verdict == sync::TWindowsTimeVerdict::Syncs || verdict == sync::TWindowsTimeVerdict::Domain;
  if (sync::WindowsTimeNotice(verdict, servers).empty() == tells) std::abort();
  const std::optional<platform::TEvent> event = sync::WindowsTimeEvent(state);
  if (event.has_value() != tells) std::abort();
  if (event) {
    for (const std::string& text : event->Strings) {
      if (text.empty()) std::abort();
    }
  }
  return 0;
}
