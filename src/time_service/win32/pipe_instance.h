// One instance of the time service's local named pipe: one client at a
// time, one request and one reply per connection, every wait bounded and
// also ended by the stop request, and the instance held only within the
// places its client's user has (pipe_callers.h).
#pragma once

#include <windows.h>

#include <string>

#include "time_service/callers_in_flight.h"
#include "time_service/request_handler.h"

namespace horalink::time_service {

// A client has this long from its connect to send its whole request; a silent one is dropped.
inline constexpr DWORD kRequestDeadlineMs = 2000;
// How long the reply may take to be written, and the client to read it and close.
inline constexpr DWORD kReplyDeadlineMs = 2000;

class TPipeInstance {
 public:
  // Takes the instance's handle (made overlapped) and closes it when it
  // goes. users: the places of the clients of every instance, by user.
  TPipeInstance(HANDLE pipe, TRequestHandler& handler, HANDLE stop_event, TCallersInFlight& users);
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
  // Names the client, at connect where the system can or else once it has
  // written, and serves it within its user's places; a client beyond them
  // is dropped at once.
  void ServeClient();
  // Reads more of the request into received, until its line end or one byte
  // past the longest request (or, first_bytes_only, until anything came);
  // false when the client went or said nothing by deadline.
  bool ReadRequest(std::string& received, ULONGLONG deadline, bool first_bytes_only);
  // Writes the reply and gives the client the time to read it and close its
  // end, so that the disconnect that follows does not throw the reply away.
  void WriteReplyAndWaitForClose(const std::string& reply);

  HANDLE pipe_;
  TRequestHandler& handler_;
  HANDLE stop_event_;
  TCallersInFlight& users_;
  HANDLE io_event_ = nullptr;
};

}  // namespace horalink::time_service
