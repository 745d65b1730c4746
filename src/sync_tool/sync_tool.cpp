// horalink-sync: argument handling and the report of one synchronisation.
#include "sync_tool/sync_tool.h"

#include <charconv>
#include <chrono>
#include <thread>
#include <cstdio>
#include <optional>
#include <ostream>

#include "platform/exception.h"
#include "platform/seconds_text.h"
#include "sync/direct_server_sync.h"
#include "sync/sample_plan.h"
#include "sync/server_list.h"
#include "sync/synchroniser.h"
#include "time_service_link/program_sync.h"

namespace horalink::sync_tool {
namespace {

// Runs one synchronisation from the command line and reports it. RunSyncTool lays the settings'
// defaults into TOptions, lets ParseArguments overwrite them, sets the limits and starts a
// TSynchroniser over a TDirectServerSync. The outcome that comes back gives the exit code through
// its row, and decides between the figures on out and DescribeFailure's line on err. Bad arguments
// and --help return before any server is asked. The usage text spells out limits defined
// elsewhere, such as 10 minutes for the 600 of kDefaultMaxUnconfirmedCorrectionSeconds, and has to
// change with them.
constexpr const char* kUsage =
    "Usage: horalink-sync [--server HOST]... [--port N] [--timeout MS] [--samples N] [--set]\n"
    "                     [--allow-large-step]\n"
    "  --server HOST  time server: a name, an IPv4 address or an IPv6 address\n"
    "                 (::1 or [::1]); repeat it, or give a list separated by\n"
    "                 ';' or blanks, to try several servers in order\n"
    "  --port N       UDP port of the servers\n"
    "  --timeout MS   how long to wait for each reply, in milliseconds\n"
    "  --samples N    exchanges with a server, 1 to 8, two seconds apart, from\n"
    "                 which the offset is estimated (default 8, as the Agent's\n"
    "                 daily sync; fewer once they pin the offset within 0.1 ms)\n"
    "  --set          set this computer's clock from the reply; a correction of\n"
    "                 more than 10 minutes only when another server of the list\n"
    "                 (not another address of the same name) agrees within a\n"
    "                 second, or the clock reads before this program was built;\n"
    "                 none of more than 48 hours unless the clock reads before\n"
    "                 this program was built\n"
    "  --allow-large-step\n"
    "                 with --set: let one server correct the clock by any amount\n"
    "  --help         show this text\n"
    "Servers, port and timeout not given here come from Settings.ini beside\n"
    "this program, as the Agent reads them.\n";

struct TOptions {
  std::string Servers;
  int Port = 0;
  int TimeoutMs = 0;
  // Starts at the top of the range ParseArguments accepts, so leaving --samples out asks for the
  // most.
  int Samples = sync::kMaxSamples;
  bool Set = false;
  bool AllowLargeStep = false;
  bool Help = false;
};

// Accepts a whole decimal number and nothing around it: "10x" stops short of the end, and a value
// too large for int sets ec. A minus sign is read, a plus sign or a leading blank is not.
std::optional<int> ParseInt(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

// Fills options from args; returns an error text, empty on success.
std::string ParseArguments(const std::vector<std::string>& args, TOptions& options) {
  bool servers_given = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      options.Help = true;
    } else if (arg == "--set") {
      options.Set = true;
    } else if (arg == "--allow-large-step") {
      options.AllowLargeStep = true;
    } else if (arg == "--server" || arg == "--port" || arg == "--timeout" || arg == "--samples") {
      if (i + 1 >= args.size()) return arg + " needs a value";
      // Moves i onto the value, so the loop does not read it again as an option.
      const std::string& value = args[++i];
      if (arg == "--server") {
        // Checked before the value is stored, so a --server that names nothing cannot replace the
        // settings' list.
        if (sync::ParseServerList(value).empty()) return "--server needs a host name or address";
        // The first --server replaces the settings' list; further ones add to it.
        options.Servers = servers_given ? options.Servers + ";" + value : value;
        // With x in the settings, "--server a --server b" gives "a" first and then "a;b".
        servers_given = true;
        continue;
      }
      const auto number = ParseInt(value);
      if (!number) return arg + " takes a whole number, not '" + value + "'";
      if (arg == "--samples") {
        if (*number < 1 || *number > sync::kMaxSamples) return "--samples takes 1 to " + std::to_string(sync::kMaxSamples) + ", not '" + value + "'";
        options.Samples = *number;
      } else {
        (arg == "--port" ? options.Port : options.TimeoutMs) = *number;
      }
    } else {
      return "unknown argument '" + arg + "'";
    }
  }
  // Checked after the loop, so the two options may come in either order.
  if (options.AllowLargeStep && !options.Set) return "--allow-large-step goes with --set";
  return {};
}

std::string FormatDateTime(TLocalDateTime value) {
  const TSystemTime f = DecodeDateTime(value);
  char text[64];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", f.Year, f.Month, f.Day, f.Hour, f.Minute,
                f.Second, f.Milliseconds);
  return text;
}

// Seconds to the microsecond.
std::string FormatSeconds(double seconds, bool with_sign) { return platform::SecondsText(seconds, with_sign) + " s"; }

// Adds what DescribeResult cannot know: the timeout this run was given, and the option that lifts
// a refused correction. A step refused by the budget gets no such hint.
std::string DescribeFailure(const sync::TSyncResult& result, int timeout_ms) {
  if (result.Outcome == sync::TSyncOutcome::NoReply) {
    return result.Server + " (" + result.Address + "): no reply within the timeout (" +
           std::to_string(timeout_ms > 0 ? timeout_ms : 1000) + " ms)";
  }
  if (result.Outcome == sync::TSyncOutcome::CorrectionRefused) {
    return sync::DescribeResult(result) + " (--allow-large-step lets one server make it)";
  }
  return sync::DescribeResult(result);
}

}  // namespace

// The sample count is not read here; its default stays the one in TOptions.
TServerDefaults ReadServerDefaults(const settings::TIniFile& ini) {
  TServerDefaults defaults;
  defaults.Server = settings::Read(ini, settings::agent::LastServer);
  defaults.Port = settings::Read(ini, settings::agent::LastPort);
  defaults.TimeoutMs = settings::Read(ini, settings::agent::LastTimeOut);
  return defaults;
}

int RunSyncTool(const std::vector<std::string>& args, const TServerDefaults& defaults, platform::INetwork& network,
                platform::ISystemClock& clock, platform::IClockPrivilege& privilege, platform::TUtcTicks clock_floor,
                std::ostream& out, std::ostream& err) {
  TOptions options;
  // Copied in before parsing, so an option on the command line overwrites its own field and the
  // rest keep the settings' values.
  options.Servers = defaults.Server;
  options.Port = defaults.Port;
  options.TimeoutMs = defaults.TimeoutMs;
  const std::string error = ParseArguments(args, options);
  // Errors come before help: "--help" together with an unknown argument prints the error and the
  // usage on err.
  if (!error.empty()) {
    err << "horalink-sync: " << error << "\n" << kUsage;
    return kExitBadUsage;
  }
  if (options.Help) {
    out << kUsage;
    return kExitUsable;
  }

  // One run makes at most one step: its budget is the bound on one correction.
  sync::TProcessStepBudget budget = time_service_link::OwnStepBudget(network);
  sync::TDirectLimits limits = time_service_link::OwnClockLimits(clock_floor, budget);
  // A person who means it may let one server make any correction; replies
  // sent before the build time stay unusable all the same.
  if (options.AllowLargeStep) {
    // Each limit can refuse a step by itself, so all three are lifted. With only this one at 0, a
    // correction of three days would still meet the 48-hour bound.
    limits.Steps.MaxUnconfirmedSeconds = 0;
    limits.MaxCorrectionSeconds = 0;
    limits.StepBudget = nullptr;
  }
  sync::TDirectServerSync server_sync(
      network, clock, privilege, [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }, limits);
  // Starts afresh with each run, so a kiss holds a server back only for the rest of this run.
  sync::TKissMemory kisses;
  // A steady count, because this run may step the clock itself. The synchroniser keeps references
  // to server_sync and kisses, so both are declared before it and outlive it.
  sync::TSynchroniser synchroniser(server_sync, kisses, [&network] { return network.MonotonicMilliseconds(); });
  sync::TSyncResult result;
  try {
    result = synchroniser.Synchronise({options.Servers, options.Port, options.TimeoutMs, options.Samples, options.Set});
  } catch (const Exception& e) {
    err << "horalink-sync: " << e.Message() << "\n";
    return kExitBadUsage;
  }

  // Set and Measured give 0, NetworkError gives 2 and the other outcomes 1.
  const int exit_code = static_cast<int>(sync::RowOf(result.Outcome).ToolExit);
  // ClockNotSet is let through although Usable() is false for it: the reply was good, so its
  // figures are printed, and the failure is told on err after them.
  if (!result.Usable() && result.Outcome != sync::TSyncOutcome::ClockNotSet) {
    err << "horalink-sync: no usable reply: " << DescribeFailure(result, options.TimeoutMs) << "\n";
    return exit_code;
  }
  out << "Server:      " << result.Server << " (" << result.Address << ") port " << result.Port << "\n"
      << "Server time: " << FormatDateTime(result.ServerTime) << " (local)\n"
      << "Offset:      " << FormatSeconds(result.OffsetSeconds, true) << "\n"
      << "Round trip:  " << FormatSeconds(result.DelaySeconds, false) << "\n"
      << "Samples:     " << result.Samples << "\n";
  // Without --set a good reply is Measured, not Set, and this line stays out.
  if (result.ClockSet()) out << "Clock set.\n";
  if (result.Outcome == sync::TSyncOutcome::ClockNotSet) {
    err << "horalink-sync: the clock was not set: this program may not change the system time\n";
  }
  return exit_code;
}

}  // namespace horalink::sync_tool
