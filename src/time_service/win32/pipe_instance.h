// One instance of the time service's local named pipe: one client at a
// time, one request and one reply per connection, every wait bounded and
// also ended by the stop request.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "time_service/request_handler.h"

namespace horalink::time_service {

// A client has this long to send its whole request; a silent one is dropped.
inline constexpr DWORD kRequestDeadlineMs = 2000;
// How long the reply may take to be written, and the client to read it and close.
inline constexpr DWORD kReplyDeadlineMs = 2000;

class TPipeInstance {
 public:
  // Takes the instance's handle (made overlapped) and closes it when it goes.
  TPipeInstance(HANDLE pipe, TRequestHandler& handler, HANDLE stop_event);
  ~TPipeInstance();
  TPipeInstance(const TPipeInstance&) = delete;
  TPipeInstance& operator=(const TPipeInstance&) = delete;

  // ERROR_SUCCESS, or the system's error when the instance's event cannot be made.
  DWORD Prepare();
  // Serves clients one after the other until the stop event is set. A
  // client that misbehaves is dropped; nothing a client does ends the loop.
  void Run();

 private:
  enum class TIo { Done, Failed, TimedOut, Stopped };

  // Waits for an overlapped call to end, at most timeout_ms, or until the
  // stop event; a call cut short is cancelled before this returns.
  TIo Finish(OVERLAPPED& io, BOOL started, DWORD& bytes, DWORD timeout_ms);
  TIo WaitForClient();
  void ServeClient();
  // The request's bytes, up to its line end or one byte past the longest
  // request; nothing when the client went or said nothing in time.
  std::optional<std::string> ReadRequest();
  // Writes the reply and gives the client the time to read it and close its
  // end, so that the disconnect that follows does not throw the reply away.
  void WriteReplyAndWaitForClose(const std::string& reply);

  HANDLE pipe_;
  TRequestHandler& handler_;
  HANDLE stop_event_;
  HANDLE io_event_ = nullptr;
};

}  // namespace horalink::time_service
