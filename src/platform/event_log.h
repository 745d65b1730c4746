// The system's event log as the programs write to it: one source, events of three levels with insertion strings.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace horalink::platform {

enum class TEventLevel { Information, Warning, Error };

// One event: its level, its id in the source's message table and the texts
// the message inserts (%1 is Strings[0]). The strings carry everything the
// event says, so nothing is lost where the message table is not registered.
struct TEvent {
  TEventLevel Level = TEventLevel::Information;
  uint32_t Id = 0;
  std::vector<std::string> Strings;
  // The user the event is about, as SID text ("S-1-5-21-..."), shown in the
  // event's user field; empty for none. Text that is no SID is left out.
  std::string UserSid;

  bool operator==(const TEvent&) const = default;
};

class IEventLog {
 public:
  virtual ~IEventLog() = default;
  // Writes the event under this log's source. Never throws and never
  // blocks for long: an event the system refuses is dropped, as a log that
  // cannot be written must not stop the program. Safe from several threads.
  virtual void Report(const TEvent& event) = 0;
};

// The system's log under the named source (Windows: the log the source is
// registered in, the Application log for a source the system does not know,
// which is written all the same). On systems without such a log, events go
// nowhere.
std::unique_ptr<IEventLog> CreateEventLog(const std::string& source);

}  // namespace horalink::platform
