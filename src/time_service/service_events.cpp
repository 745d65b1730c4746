// The time service's event texts: who asked, what was asked, what happened.
#include "time_service/service_events.h"

#include <cstdio>
#include <string>

#include "platform/date_time.h"
#include "product/event_catalogue.h"
#include "sync/windows_time_verdict.h"

namespace horalink::time_service {
namespace {

namespace events = product::events;

// The value of Win32's ERROR_ACCESS_DENIED, which StartFailureReason compares with the code it is
// given.
constexpr uint32_t kErrorAccessDenied = 5;

// Process id 0 stands for a caller whose process is not known and is written as "-"; 4312 is
// written as "4312".
std::string ProcessText(uint32_t process_id) {
  return process_id == 0 ? std::string("-") : std::to_string(process_id);
}

// The event with the caller's user in its user field.
platform::TEvent ForCaller(const TCaller& caller, platform::TEvent event) {
  // The event is a copy of its own, so it can be changed and handed back. The builders also put
  // the SID among the texts; this sets the separate user field.
  event.UserSid = caller.UserSid;
  return event;
}

}  // namespace

std::string EventDateTime(TLocalDateTime value) {
  // Tested before decoding, since 0 would otherwise be shown as if it were a real date.
  if (value == 0) return "-";
  const TSystemTime f = DecodeDateTime(value);
  // The usual text takes 23 characters and its terminator; snprintf cuts anything longer at the
  // buffer's size.
  char text[64];
  // The braces give each field the type %u expects and do not compile if a field's type could lose
  // its value. The zeros keep the widths fixed: month 3 is "03", 7 milliseconds "007".
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", unsigned {f.Year}, unsigned {f.Month},
                unsigned {f.Day}, unsigned {f.Hour}, unsigned {f.Minute}, unsigned {f.Second},
                unsigned {f.Milliseconds});
  return text;
}

// The texts are told apart by position alone, so a change of their order changes what each one
// means in the event.
platform::TEvent ClockSetEvent(const TCaller& caller, const sync::TSyncResult& result) {
  return ForCaller(caller, events::MakeEvent(events::kServiceClockSet,
                           {events::EventText(caller.UserSid), ProcessText(caller.ProcessId),
                            events::EventText(result.Server), std::to_string(result.Port),
                            events::EventText(result.Address), events::EventSeconds(result.OffsetSeconds, true),
                            events::EventSeconds(result.DelaySeconds, false), EventDateTime(result.ClockBefore),
                            EventDateTime(result.ClockAfter)}));
}

platform::TEvent RefusalEvent(const TCaller& caller, std::string_view host, int port, const time_service_link::TSyncReply& reply,
                              uint64_t left_out) {
  // The host decides for the port too: Answer passes an empty host and port 0 for a request it
  // could not parse, and both then show as "-", not as a blank and "0".
  const bool known = !host.empty();
  return ForCaller(caller, events::MakeEvent(events::kServiceRequestRefused,
                                             {events::EventText(caller.UserSid), ProcessText(caller.ProcessId),
                                              known ? std::string(host) : std::string("-"),
                                              known ? std::to_string(port) : "-",
                                              std::string(time_service_link::RefusalWord(reply.Reason)),
                                              events::EventText(reply.Detail), std::to_string(left_out)}));
}

// The bound comes from the caller because the result does not supply it here: RunExchange passes
// the MaxCorrectionSeconds that the exchange ran with.
platform::TEvent StepBudgetEvent(const TCaller& caller, const sync::TSyncResult& result, uint32_t max_seconds) {
  return ForCaller(caller, events::MakeEvent(events::kServiceStepBudgetExceeded,
                                             {events::EventText(caller.UserSid), ProcessText(caller.ProcessId),
                                              events::EventText(result.Server), std::to_string(result.Port),
                                              events::EventText(result.Address),
                                              events::EventSeconds(result.OffsetSeconds, true),
                                              std::to_string(max_seconds)}));
}

// No caller is involved in a start, so this event does not go through ForCaller and its user field
// is not set here.
platform::TEvent StartFailedEvent(const std::string& why) {
  return events::MakeEvent(events::kServiceStartFailed, {events::EventText(why)});
}

std::string StartFailureReason(TStartStep step, uint32_t error, const std::string& system_text) {
  // Code 5 with the text "Access is denied." gives "error 5: Access is denied."; without a text it
  // gives just "error 5".
  const std::string code = "error " + std::to_string(error) + (system_text.empty() ? "" : ": " + system_text);
  // Decided before the code is looked at, so that access denied while making the stop event is not
  // put down to the pipe's name.
  if (step == TStartStep::StopEvent) return "its stop event could not be made (" + code + ")";
  const std::string pipe = time_service_link::kTimeServicePipeName;
  if (error == kErrorAccessDenied) {
    return "another program holds the name of its pipe " + pipe + " (" + code + ")";
  }
  return "its pipe " + pipe + " could not be made (" + code + ")";
}

// The state is read once per call, and WindowsTimeEvent decides whether it deserves a warning; an
// empty optional writes nothing.
void ReportWindowsTime(platform::IWindowsTime& windows_time, platform::IEventLog& events) {
  if (const std::optional<platform::TEvent> event = sync::WindowsTimeEvent(windows_time.Read())) events.Report(*event);
}

}  // namespace horalink::time_service
