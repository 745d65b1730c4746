// One instance of the time service's pipe: overlapped I/O, so every wait also sees the stop request.
#include "time_service/win32/pipe_instance.h"

#include "time_service_link/time_service_protocol.h"
#include "time_service/pipe_callers.h"
#include "time_service/win32/pipe_client_identity.h"

namespace horalink::time_service {
namespace {

// Milliseconds left until deadline (a GetTickCount64 reading); 0 when past.
DWORD MillisecondsUntil(ULONGLONG deadline) {
  const ULONGLONG now = GetTickCount64();
  return now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
}

}  // namespace

TPipeInstance::TPipeInstance(HANDLE pipe, TRequestHandler& handler, HANDLE stop_event, TCallersInFlight& users)
    : pipe_(pipe), handler_(handler), stop_event_(stop_event), users_(users) {}

TPipeInstance::~TPipeInstance() {
  if (pipe_ != INVALID_HANDLE_VALUE) CloseHandle(pipe_);
  if (io_event_ != nullptr) CloseHandle(io_event_);
}

DWORD TPipeInstance::Prepare() {
  io_event_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return io_event_ == nullptr ? GetLastError() : ERROR_SUCCESS;
}

void TPipeInstance::Run() {
  while (true) {
    const TIo connected = WaitForClient();
    if (connected == TIo::Stopped) return;
    if (connected == TIo::Done) ServeClient();
    // A failed connect (a client that came and went) leaves the instance to
    // be disconnected and offered again, after a pause so that a pipe that
    // keeps failing does not spin.
    DisconnectNamedPipe(pipe_);
    const DWORD pause_ms = connected == TIo::Done ? 0 : 100;
    if (WaitForSingleObject(stop_event_, pause_ms) == WAIT_OBJECT_0) return;
  }
}

TPipeInstance::TIo TPipeInstance::Finish(OVERLAPPED& io, BOOL started, DWORD& bytes, DWORD timeout_ms) {
  bytes = 0;
  if (!started && GetLastError() != ERROR_IO_PENDING) return TIo::Failed;
  const HANDLE waits[] = {stop_event_, io.hEvent};
  const DWORD woken = WaitForMultipleObjects(2, waits, FALSE, timeout_ms);
  if (woken == WAIT_OBJECT_0 + 1) {
    return GetOverlappedResult(pipe_, &io, &bytes, FALSE) ? TIo::Done : TIo::Failed;
  }
  CancelIoEx(pipe_, &io);
  GetOverlappedResult(pipe_, &io, &bytes, TRUE);  // the call has ended before its buffer goes
  return woken == WAIT_OBJECT_0 ? TIo::Stopped : TIo::TimedOut;
}

TPipeInstance::TIo TPipeInstance::WaitForClient() {
  OVERLAPPED io {};
  io.hEvent = io_event_;
  ResetEvent(io_event_);
  if (!ConnectNamedPipe(pipe_, &io) && GetLastError() == ERROR_PIPE_CONNECTED) {
    return TIo::Done;  // the client came between the last disconnect and this call
  }
  DWORD unused = 0;
  // ConnectNamedPipe on an overlapped pipe always ends pending or failed.
  return Finish(io, FALSE, unused, INFINITE);
}

void TPipeInstance::ServeClient() {
  const ULONGLONG deadline = GetTickCount64() + kRequestDeadlineMs;
  std::string received;
  // Who asks, for the places each user's clients hold and for the event
  // log: read at connect where the system lets a pipe server impersonate
  // its client before reading from it, or else once the client has written.
  TCaller caller = IdentifyPipeClient(pipe_);
  if (caller.UserSid.empty()) {
    // Not named yet (Windows names a client once it has written): its first
    // bytes, within the request's deadline, then named, or refused.
    if (!ReadRequest(received, deadline, /*first_bytes_only=*/true)) return;
    caller = IdentifyPipeClient(pipe_);
    if (caller.UserSid.empty()) {
      WriteReplyAndWaitForClose(AnswerPipeRequest(handler_, received, caller));
      return;
    }
  }
  const TCallersInFlight::TPlace place = users_.Enter(caller.UserSid);
  if (!place.Held()) return;
  if (received.find('\n') == std::string::npos && !ReadRequest(received, deadline, /*first_bytes_only=*/false)) {
    return;
  }
  // The handler's own waits are bounded: a synchronisation waits at most
  // time_service_link::kServiceMaxReplyWaitMs for each reply, for a bounded count of them.
  WriteReplyAndWaitForClose(AnswerPipeRequest(handler_, received, caller));
}

bool TPipeInstance::ReadRequest(std::string& received, ULONGLONG deadline, bool first_bytes_only) {
  char buffer[time_service_link::kMaxRequestBytes + 1];
  while (received.size() <= time_service_link::kMaxRequestBytes) {
    OVERLAPPED io {};
    io.hEvent = io_event_;
    const DWORD wanted = static_cast<DWORD>(sizeof buffer - received.size());
    const BOOL started = ReadFile(pipe_, buffer, wanted, nullptr, &io);
    DWORD got = 0;
    if (Finish(io, started, got, MillisecondsUntil(deadline)) != TIo::Done) return false;
    received.append(buffer, got);
    if (received.find('\n') != std::string::npos || (first_bytes_only && !received.empty())) return true;
    if (MillisecondsUntil(deadline) == 0) return false;
  }
  return true;  // longer than any request: refused as too long, the rest never read as one
}

void TPipeInstance::WriteReplyAndWaitForClose(const std::string& reply) {
  const ULONGLONG deadline = GetTickCount64() + kReplyDeadlineMs;
  OVERLAPPED io {};
  io.hEvent = io_event_;
  const BOOL started = WriteFile(pipe_, reply.data(), static_cast<DWORD>(reply.size()), nullptr, &io);
  DWORD written = 0;
  if (Finish(io, started, written, MillisecondsUntil(deadline)) != TIo::Done) return;
  // FlushFileBuffers would wait without bound for a client that never reads;
  // instead wait, within the same deadline, for the client to close its end
  // (a read that fails), since DisconnectNamedPipe throws away what it has
  // not read. Whatever the client still sends meanwhile is read and ignored.
  char ignored[64];
  while (MillisecondsUntil(deadline) > 0) {
    OVERLAPPED close_io {};
    close_io.hEvent = io_event_;
    const BOOL reading = ReadFile(pipe_, ignored, sizeof ignored, nullptr, &close_io);
    DWORD got = 0;
    if (Finish(close_io, reading, got, MillisecondsUntil(deadline)) != TIo::Done) return;
  }
}

}  // namespace horalink::time_service
