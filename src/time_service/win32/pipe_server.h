// The time service's local named pipe: one instance, one client at a time,
// one request and one reply per connection.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "time_service/request_handler.h"

namespace horalink::time_service {

// Who may use the pipe: SYSTEM and administrators everything; interactive
// users read and write (0x12019b is FILE_GENERIC_READ | FILE_GENERIC_WRITE
// without FILE_CREATE_PIPE_INSTANCE, 0x4), so no user can create an instance
// of the pipe and answer in the service's place.
inline constexpr wchar_t kPipeSecurity[] = L"D:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x12019b;;;IU)";

// A client has this long to send its whole request; a silent one is dropped.
inline constexpr DWORD kRequestDeadlineMs = 2000;
// How long a reply may take to be written, and the client to read it and close.
inline constexpr DWORD kReplyDeadlineMs = 2000;

class TPipeServer {
 public:
  TPipeServer(TRequestHandler& handler, HANDLE stop_event);
  ~TPipeServer();
  TPipeServer(const TPipeServer&) = delete;
  TPipeServer& operator=(const TPipeServer&) = delete;

  // Creates the pipe's one instance; ERROR_SUCCESS, or the system's error
  // (ERROR_ACCESS_DENIED when another process already holds the name).
  DWORD Open();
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
  void WriteReply(const std::string& reply);
  // Gives the client the time to read the reply and close its end, so that
  // the disconnect that follows does not throw the reply away.
  void WaitForClientToClose();

  TRequestHandler& handler_;
  HANDLE stop_event_;
  HANDLE io_event_ = nullptr;
  HANDLE pipe_ = INVALID_HANDLE_VALUE;
};

}  // namespace horalink::time_service
