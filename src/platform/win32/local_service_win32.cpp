// A local service on Windows: the service manager says whether it is
// installed and which process runs it; one request and its reply go over
// the service's named pipe with overlapped I/O, so every wait has a bound.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/line_reader.h"
#include "platform/local_service.h"
#include "platform/win32/service_handle_win32.h"
#include "platform/win32/text_win32.h"

namespace horalink::platform {
namespace {

using win32::TScopedServiceHandle;

// Closes a handle of CreateFile or CreateEvent when it goes.
class TScopedHandle {
 public:
  explicit TScopedHandle(HANDLE handle) : handle_(handle) {}
  ~TScopedHandle() {
    if (Valid()) CloseHandle(handle_);
  }
  TScopedHandle(const TScopedHandle&) = delete;
  TScopedHandle& operator=(const TScopedHandle&) = delete;
  bool Valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

// Milliseconds left until deadline (a GetTickCount64 reading), for a wait.
DWORD MsLeft(ULONGLONG deadline) {
  const ULONGLONG now = GetTickCount64();
  if (now >= deadline) return 0;
  return static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, INFINITE - 1));
}

// Opens the pipe's client end, waiting while every instance is busy; an
// invalid handle when it is missing or still busy at the deadline.
HANDLE ConnectToPipe(const std::wstring& pipe_name, ULONGLONG deadline) {
  for (;;) {
    // SECURITY_IDENTIFICATION: the server may learn who asks, never act as the caller.
    const HANDLE pipe = CreateFileW(pipe_name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
    if (pipe != INVALID_HANDLE_VALUE || GetLastError() != ERROR_PIPE_BUSY) return pipe;
    const DWORD left = MsLeft(deadline);
    if (left == 0) return INVALID_HANDLE_VALUE;
    // Fails at once when the pipe went away, and at the end of the wait;
    // the next open tells which.
    WaitNamedPipeW(pipe_name.c_str(), std::max<DWORD>(left, 1));
  }
}

// Ends one overlapped read or write, waiting until the deadline; a transfer
// still pending then is cancelled, and its buffer is free again on return.
// False when it failed, was cancelled or found the pipe closed.
bool FinishIo(HANDLE pipe, OVERLAPPED& io, BOOL started, ULONGLONG deadline, DWORD& transferred,
              bool& more_data) {
  more_data = false;
  transferred = 0;
  if (!started && GetLastError() != ERROR_IO_PENDING) {
    more_data = GetLastError() == ERROR_MORE_DATA;
    if (!more_data) return false;
  } else if (WaitForSingleObject(io.hEvent, MsLeft(deadline)) != WAIT_OBJECT_0) {
    CancelIoEx(pipe, &io);
    GetOverlappedResult(pipe, &io, &transferred, TRUE);
    return false;
  }
  if (GetOverlappedResult(pipe, &io, &transferred, FALSE)) return true;
  more_data = GetLastError() == ERROR_MORE_DATA;  // a message longer than the buffer
  return more_data;
}

// Writes the request on the connected pipe and reads the one reply line, all before the deadline.
std::optional<std::string> Exchange(HANDLE pipe, const std::string& request_text, size_t max_reply_bytes,
                                    ULONGLONG deadline) {
  TScopedHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!event.Valid()) return std::nullopt;
  OVERLAPPED io {};
  io.hEvent = event.Get();
  DWORD transferred = 0;
  bool more_data = false;

  const BOOL written = WriteFile(pipe, request_text.data(), static_cast<DWORD>(request_text.size()), nullptr, &io);
  if (!FinishIo(pipe, io, written, deadline, transferred, more_data) || transferred != request_text.size()) {
    return std::nullopt;
  }

  TLineReader reader(max_reply_bytes);
  char buffer[512];
  while (reader.State() == TLineReader::TState::NeedMore) {
    // A read that completes at once skips the wait, so the deadline is looked at here too.
    if (MsLeft(deadline) == 0) return std::nullopt;
    ResetEvent(io.hEvent);
    io = OVERLAPPED {};
    io.hEvent = event.Get();
    const BOOL read = ReadFile(pipe, buffer, sizeof buffer, nullptr, &io);
    if (!FinishIo(pipe, io, read, deadline, transferred, more_data)) return std::nullopt;  // closed or late
    if (transferred == 0 && !more_data) continue;  // an empty message
    reader.Add(std::string_view(buffer, transferred));
  }
  return reader.Line();
}

class Win32LocalService final : public ILocalService {
 public:
  Win32LocalService(std::string service_name, std::string pipe_name)
      : service_name_(win32::Utf8ToWide(service_name)), pipe_name_(std::move(pipe_name)) {}

  bool IsInstalled() override {
    TScopedServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (manager.Get() == nullptr) return false;
    TScopedServiceHandle service(OpenServiceW(manager.Get(), service_name_.c_str(), SERVICE_QUERY_STATUS));
    return service.Get() != nullptr;
  }

  std::optional<std::string> Ask(const std::string& request, size_t max_reply_bytes, int64_t deadline_ms) override {
    const DWORD server = ServiceProcessId();
    if (server == 0) return std::nullopt;
    return AskPipe(pipe_name_, server, request, max_reply_bytes, deadline_ms);
  }

 private:
  // The process the service runs in; 0 when it is not installed or not running.
  DWORD ServiceProcessId() {
    TScopedServiceHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (manager.Get() == nullptr) return 0;
    TScopedServiceHandle service(OpenServiceW(manager.Get(), service_name_.c_str(), SERVICE_QUERY_STATUS));
    if (service.Get() == nullptr) return 0;
    SERVICE_STATUS_PROCESS status {};
    DWORD needed = 0;
    if (!QueryServiceStatusEx(service.Get(), SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status),
                              sizeof status, &needed)) {
      return 0;
    }
    return status.dwCurrentState == SERVICE_RUNNING ? status.dwProcessId : 0;
  }

  std::wstring service_name_;
  std::string pipe_name_;
};

}  // namespace

std::optional<std::string> AskPipe(const std::string& pipe_name, uint32_t server_process_id, const std::string& request,
                                   size_t max_reply_bytes, int64_t deadline_ms) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(std::max<int64_t>(deadline_ms, 0));
  TScopedHandle pipe(ConnectToPipe(win32::Utf8ToWide(pipe_name), deadline));
  if (!pipe.Valid()) return std::nullopt;
  // The pipe's name alone proves nothing: any program may have made it first.
  ULONG server = 0;
  if (!GetNamedPipeServerProcessId(pipe.Get(), &server) || server != server_process_id) return std::nullopt;
  return Exchange(pipe.Get(), request, max_reply_bytes, deadline);
}

std::unique_ptr<ILocalService> CreateLocalService(const std::string& service_name, const std::string& pipe_name) {
  return std::make_unique<Win32LocalService>(service_name, pipe_name);
}

}  // namespace horalink::platform
