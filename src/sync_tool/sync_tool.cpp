// horalink-sync: argument handling and the report of one exchange.
#include "sync_tool/sync_tool.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <ostream>

#include "platform/exception.h"
#include "sntp/sntp_client.h"

namespace horalink::sync_tool {
namespace {

constexpr const char* kUsage =
    "Usage: horalink-sync [--server HOST] [--port N] [--timeout MS] [--set]\n"
    "  --server HOST  time server name or IPv4 address\n"
    "  --port N       UDP port of the server\n"
    "  --timeout MS   how long to wait for the reply, in milliseconds\n"
    "  --set          set this computer's clock from the reply\n"
    "  --help         show this text\n"
    "Server, port and timeout not given here come from Settings.ini beside\n"
    "this program, as the Agent reads them.\n";

struct TOptions {
  std::string Server;
  int Port = 0;
  int TimeoutMs = 0;
  bool Set = false;
  bool Help = false;
};

std::optional<int> ParseInt(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

// Fills options from args; returns an error text, empty on success.
std::string ParseArguments(const std::vector<std::string>& args, TOptions& options) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      options.Help = true;
    } else if (arg == "--set") {
      options.Set = true;
    } else if (arg == "--server" || arg == "--port" || arg == "--timeout") {
      if (i + 1 >= args.size()) return arg + " needs a value";
      const std::string& value = args[++i];
      if (arg == "--server") {
        if (value.empty()) return "--server needs a host name or address";
        options.Server = value;
        continue;
      }
      const auto number = ParseInt(value);
      if (!number) return arg + " takes a whole number, not '" + value + "'";
      (arg == "--port" ? options.Port : options.TimeoutMs) = *number;
    } else {
      return "unknown argument '" + arg + "'";
    }
  }
  return {};
}

std::string FormatDateTime(TLocalDateTime value) {
  const TSystemTime f = DecodeDateTime(value);
  char text[64];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", f.Year, f.Month, f.Day, f.Hour, f.Minute,
                f.Second, f.Milliseconds);
  return text;
}

std::string FormatSeconds(double days, bool with_sign) {
  char text[40];
  std::snprintf(text, sizeof text, with_sign ? "%+.3f s" : "%.3f s", days * kSecondsPerDay);
  return text;
}

std::string DescribeFailure(const TIdSNTP& client, int timeout_ms) {
  switch (client.LastOutcome()) {
    case TQueryOutcome::NoReply:
      return "no reply within the timeout (" + std::to_string(timeout_ms > 0 ? timeout_ms : 1000) + " ms)";
    case TQueryOutcome::ShortReply: return "short reply: fewer than 48 bytes";
    case TQueryOutcome::Unusable: return std::string(DescribeVerdict(client.LastVerdict()));
    default: return "no usable reply";
  }
}

}  // namespace

TServerDefaults ReadServerDefaults(const settings::TIniFile& ini) {
  TServerDefaults defaults;
  defaults.Server = settings::Read(ini, settings::agent::LastServer);
  defaults.Port = settings::Read(ini, settings::agent::LastPort);
  defaults.TimeoutMs = settings::Read(ini, settings::agent::LastTimeOut);
  return defaults;
}

int RunSyncTool(const std::vector<std::string>& args, const TServerDefaults& defaults, platform::INetwork& network,
                platform::ISystemClock& clock, std::ostream& out, std::ostream& err) {
  TOptions options;
  options.Server = defaults.Server;
  options.Port = defaults.Port;
  options.TimeoutMs = defaults.TimeoutMs;
  const std::string error = ParseArguments(args, options);
  if (!error.empty()) {
    err << "horalink-sync: " << error << "\n" << kUsage;
    return kExitBadUsage;
  }
  if (options.Help) {
    out << kUsage;
    return kExitUsable;
  }

  TIdSNTP client(network, clock);
  client.Host = options.Server;
  client.Port = options.Port;
  client.ReceiveTimeout = options.TimeoutMs;
  bool clock_set = false;
  try {
    if (options.Set) {
      clock_set = client.SyncClock();
    } else {
      client.QueryTime();
    }
  } catch (const Exception& e) {
    err << "horalink-sync: " << e.Message() << "\n";
    return kExitBadUsage;
  }

  out << "Server:      " << options.Server << ":" << options.Port << "\n";
  if (client.LastOutcome() != TQueryOutcome::Usable) {
    err << "horalink-sync: no usable reply: " << DescribeFailure(client, options.TimeoutMs) << "\n";
    return kExitNoUsable;
  }
  out << "Server time: " << FormatDateTime(client.TransmitTimestamp) << " (local)\n"
      << "Offset:      " << FormatSeconds(client.ClockOffset, true) << "\n"
      << "Round trip:  " << FormatSeconds(client.RoundTripDelay, false) << "\n";
  if (!options.Set) return kExitUsable;
  if (clock_set) {
    out << "Clock set.\n";
    return kExitUsable;
  }
  err << "horalink-sync: the clock was not set: this program may not change the system time\n";
  return kExitNoUsable;
}

}  // namespace horalink::sync_tool
