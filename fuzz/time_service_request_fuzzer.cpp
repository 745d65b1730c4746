// Fuzzes the time service's answer to a request from its pipe, under any
// machine list of allowed servers and limits, and the programs' reading of
// a reply. No input may crash or hang; a server the list does not allow
// never reaches an exchange, and one that does gets the machine's limits;
// a second request for the same server within the interval starts none;
// every reply fits the longest reply and reads back as a reply of the protocol;
// the first refusal writes one event, a second one within the minute at most
// one, and a reply of OK at most one, each of its kind's level with its count
// of strings, none empty.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/event_log.h"
#include "platform/network.h"
#include "product/event_catalogue.h"
#include "time_service_link/time_service_policy.h"
#include "time_service_link/time_service_protocol.h"
#include "time_service/request_handler.h"

namespace {

using namespace horalink;

class FuzzSettings final : public time_service::IMachineSettingsSource {
 public:
  time_service::TMachineSettings Settings;
  time_service::TMachineSettings Read() override { return Settings; }
};

class FuzzClock final : public time_service::IMonotonicClock {
 public:
  uint64_t Now = 0;
  uint64_t Milliseconds() override { return Now; }
};

// Checks every event it is handed against the catalogue and counts them.
class FuzzEventLog final : public platform::IEventLog {
 public:
  std::vector<platform::TEvent> Events;

  void Report(const platform::TEvent& event) override {
    const product::events::TEventKind* kind = nullptr;
    for (const auto& known : product::events::kAllEventKinds) {
      if (known.Id == event.Id) kind = &known;
    }
    if (kind == nullptr || kind->Level != event.Level || event.Strings.size() != kind->StringCount) std::abort();
    for (const std::string& text : event.Strings) {
      if (text.empty()) std::abort();
    }
    Events.push_back(event);
  }
};

// Checks every request it is handed and answers by the input's flags.
class FuzzExchanger final : public time_service::ISyncExchanger {
 public:
  explicit FuzzExchanger(const time_service::TMachineSettings& settings) : settings_(settings) {}
  int Calls = 0;
  uint8_t Flags = 0;

  // A literal is itself; a name gives none when the flags say so, else an
  // address of its own, so that two names may share one.
  time_service::TLookup Resolve(const std::string& server, const std::string& /*caller*/) override {
    time_service::TLookup lookup;
    if (const auto literal = platform::ParseAddressLiteral(server)) {
      lookup.Addresses.push_back(*literal);
    } else if (Flags & 2) {
      lookup.ErrorText = "Host not found";
    } else {
      lookup.Addresses.push_back(platform::IPv4Address(0xC0000200u + static_cast<uint32_t>(server.size() % 4)));
    }
    return lookup;
  }

  // The result's text fields, from the request's host, so that any text reaches the reply.
  sync::TSyncResult Exchange(const sync::TServerJob& job, const std::vector<platform::TIpAddress>& addresses,
                             const time_service::TExchangeLimits& limits) override {
    ++Calls;
    if (addresses.empty()) std::abort();
    const time_service_link::TSyncRequest request {job.Server, job.Port, job.TimeoutMs, job.MaxSamples};
    if (!time_service_link::IsServerAllowed(settings_.AllowedServers, job.Server, job.Port) || !time_service_link::FormatRequest(request) ||
        !job.SetClock || limits.AllowLocalServers != settings_.Limits.AllowLocalServers ||
        limits.MaxCorrectionSeconds != settings_.Limits.MaxCorrectionSeconds) {
      std::abort();
    }
    if (Flags & 1) throw std::runtime_error("transport");
    sync::TSyncResult result;
    result.Outcome = static_cast<sync::TSyncOutcome>((Flags >> 1) % 13);
    result.OffsetSeconds = static_cast<int8_t>(Flags) * 1e9;
    result.DelaySeconds = -1.5;
    result.Address = job.Server;
    result.Samples = job.MaxSamples;
    result.KissCode = job.Server;
    result.RefusalWord = job.Server;
    return result;
  }

 private:
  const time_service::TMachineSettings& settings_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.empty()) return 0;
  // First byte: the exchanger's behaviour and the limits (bit 2: local
  // servers allowed, bits 3-7: the bound); then the list's length; the list; the request.
  const uint8_t flags = static_cast<uint8_t>(input[0]);
  const size_t list_length = input.size() > 1 ? static_cast<uint8_t>(input[1]) : 0;
  const std::string_view rest = input.size() > 2 ? input.substr(2) : std::string_view();
  FuzzSettings settings;
  settings.Settings.AllowedServers = std::string(rest.substr(0, list_length));
  settings.Settings.Limits.AllowLocalServers = (flags & 4) != 0;
  settings.Settings.Limits.MaxCorrectionSeconds = static_cast<uint32_t>(flags >> 3) * 3600u;
  const std::string_view request = rest.size() > list_length ? rest.substr(list_length) : std::string_view();

  FuzzExchanger exchanger(settings.Settings);
  exchanger.Flags = flags;
  FuzzClock clock;
  FuzzEventLog events;
  time_service::TRequestHandler handler(settings, exchanger, clock, events);
  // Twice, the second time within the interval: at most one exchange.
  for (int round = 0; round < 2; ++round) {
    const size_t events_before = events.Events.size();
    const std::string reply = handler.Handle(request, {"S-1-5-21-1-2-3-1001", 4242});
    const auto parsed_reply = time_service_link::ParseReply(reply);
    if (reply.size() > time_service_link::kMaxReplyBytes || !parsed_reply) std::abort();
    const size_t written = events.Events.size() - events_before;
    // A refusal is written the first time; the same caller's next one
    // within the minute is left out, unless it is the day's budget's.
    if (written > 1 || (!parsed_reply->Ok && round == 0 && written != 1)) std::abort();
    if (!parsed_reply->Ok && written == 1 && events.Events.back().Level != platform::TEventLevel::Warning) std::abort();
    clock.Now += 1000;
  }
  if (exchanger.Calls > 1) std::abort();

  // The programs' side: any reply text reads without harm, and what reads
  // as a reply is written back the same.
  if (const auto reply = time_service_link::ParseReply(request)) {
    const std::string again = time_service_link::FormatReply(*reply);
    if (!reply->Ok && again != request) std::abort();
  }
  // A request that reads as good writes back as one that reads the same.
  const time_service_link::TParsedRequest parsed = time_service_link::ParseRequest(request);
  if (parsed.Status == time_service_link::TRequestStatus::Good) {
    const auto again = time_service_link::FormatRequest(parsed.Request);
    if (!again) std::abort();
    const time_service_link::TParsedRequest back = time_service_link::ParseRequest(*again);
    if (back.Status != time_service_link::TRequestStatus::Good || back.Request.Host != parsed.Request.Host ||
        back.Request.Port != parsed.Request.Port || back.Request.TimeoutMs != parsed.Request.TimeoutMs ||
        back.Request.Samples != parsed.Request.Samples) {
      std::abort();
    }
  }
  return 0;
}
