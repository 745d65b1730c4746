// The time service's pipe server: overlapped I/O, so every wait also sees the stop request.
#include "time_service/win32/pipe_server.h"

#include <sddl.h>

#include "platform/time_service_protocol.h"
#include "platform/win32/text_win32.h"

namespace horalink::time_service {
namespace {

constexpr DWORD kPipeBufferBytes = 512;

// Milliseconds left until deadline (a GetTickCount64 reading); 0 when past.
DWORD MillisecondsUntil(ULONGLONG deadline) {
  const ULONGLONG now = GetTickCount64();
  return now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
}

}  // namespace

TPipeServer::TPipeServer(TRequestHandler& handler, HANDLE stop_event)
    : handler_(handler), stop_event_(stop_event) {}

TPipeServer::~TPipeServer() {
  if (pipe_ != INVALID_HANDLE_VALUE) CloseHandle(pipe_);
  if (io_event_ != nullptr) CloseHandle(io_event_);
}

DWORD TPipeServer::Open() {
  io_event_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (io_event_ == nullptr) return GetLastError();
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kPipeSecurity, SDDL_REVISION_1, &descriptor, nullptr)) {
    return GetLastError();
  }
  SECURITY_ATTRIBUTES attributes {sizeof attributes, descriptor, FALSE};
  // FILE_FLAG_FIRST_PIPE_INSTANCE: if someone else already made a pipe of
  // this name, the service fails to start rather than share it.
  pipe_ = CreateNamedPipeW(platform::win32::Utf8ToWide(platform::kTimeServicePipeName).c_str(),
                           PIPE_ACCESS_DUPLEX | FILE_FLAG_FIRST_PIPE_INSTANCE | FILE_FLAG_OVERLAPPED,
                           PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                           kPipeBufferBytes, kPipeBufferBytes, 0, &attributes);
  const DWORD error = pipe_ == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
  LocalFree(descriptor);
  if (error != ERROR_SUCCESS) return error;
  // The same guard read back: a system that let the pipe be made although
  // instances of another program's existed (Wine does) shows them here.
  DWORD instances = 0;
  if (!GetNamedPipeHandleStateW(pipe_, nullptr, &instances, nullptr, nullptr, nullptr, 0) || instances != 1) {
    CloseHandle(pipe_);
    pipe_ = INVALID_HANDLE_VALUE;
    return ERROR_ACCESS_DENIED;
  }
  return ERROR_SUCCESS;
}

void TPipeServer::Run() {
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

TPipeServer::TIo TPipeServer::Finish(OVERLAPPED& io, BOOL started, DWORD& bytes, DWORD timeout_ms) {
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

TPipeServer::TIo TPipeServer::WaitForClient() {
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

void TPipeServer::ServeClient() {
  const std::optional<std::string> request = ReadRequest();
  if (!request) return;
  WriteReply(handler_.Handle(*request));
  WaitForClientToClose();
}

std::optional<std::string> TPipeServer::ReadRequest() {
  const ULONGLONG deadline = GetTickCount64() + kRequestDeadlineMs;
  std::string received;
  char buffer[platform::kMaxRequestBytes + 1];
  while (received.size() <= platform::kMaxRequestBytes) {
    OVERLAPPED io {};
    io.hEvent = io_event_;
    const DWORD wanted = static_cast<DWORD>(sizeof buffer - received.size());
    const BOOL started = ReadFile(pipe_, buffer, wanted, nullptr, &io);
    DWORD got = 0;
    if (Finish(io, started, got, MillisecondsUntil(deadline)) != TIo::Done) return std::nullopt;
    received.append(buffer, got);
    if (received.find('\n') != std::string::npos) return received;
    if (MillisecondsUntil(deadline) == 0) return std::nullopt;
  }
  return received;  // longer than any request: refused as too long, the rest never read as one
}

void TPipeServer::WriteReply(const std::string& reply) {
  OVERLAPPED io {};
  io.hEvent = io_event_;
  const BOOL started = WriteFile(pipe_, reply.data(), static_cast<DWORD>(reply.size()), nullptr, &io);
  DWORD written = 0;
  Finish(io, started, written, kReplyDeadlineMs);
}

void TPipeServer::WaitForClientToClose() {
  // FlushFileBuffers would wait without bound for a client that never reads;
  // instead wait, bounded, for the client to close its end (a read that
  // fails), since DisconnectNamedPipe throws away what it has not read.
  // Whatever the client still sends meanwhile is read and ignored.
  const ULONGLONG deadline = GetTickCount64() + kReplyDeadlineMs;
  char ignored[64];
  while (MillisecondsUntil(deadline) > 0) {
    OVERLAPPED io {};
    io.hEvent = io_event_;
    const BOOL started = ReadFile(pipe_, ignored, sizeof ignored, nullptr, &io);
    DWORD got = 0;
    if (Finish(io, started, got, MillisecondsUntil(deadline)) != TIo::Done) return;
  }
}

}  // namespace horalink::time_service
