// The time service's pipe server: its instances made under the pipe's descriptor, and one thread for each.
#include "time_service/win32/pipe_server.h"

#include <sddl.h>

#include <string>
#include <thread>

#include "time_service_link/time_service_protocol.h"
#include "platform/win32/text_win32.h"

namespace horalink::time_service {
namespace {

constexpr DWORD kPipeBufferBytes = 512;

// The number of instances of the pipe that exist now, the service's and
// anyone else's; 0 when it cannot be read.
DWORD InstanceCount(HANDLE pipe) {
  DWORD instances = 0;
  if (!GetNamedPipeHandleStateW(pipe, nullptr, &instances, nullptr, nullptr, nullptr, 0)) return 0;
  return instances;
}

}  // namespace

TPipeServer::TPipeServer(TRequestHandler& handler, HANDLE stop_event) : handler_(handler), stop_event_(stop_event) {}

DWORD TPipeServer::Open() {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kPipeSecurity, SDDL_REVISION_1, &descriptor, nullptr)) {
    return GetLastError();
  }
  SECURITY_ATTRIBUTES attributes {sizeof attributes, descriptor, FALSE};
  const std::wstring name = platform::win32::Utf8ToWide(time_service_link::kTimeServicePipeName);
  DWORD error = ERROR_SUCCESS;
  constexpr DWORD instances = static_cast<DWORD>(kPipeInstances);
  for (DWORD i = 0; i < instances && error == ERROR_SUCCESS; ++i) {
    // FILE_FLAG_FIRST_PIPE_INSTANCE on the first: if someone else already
    // made a pipe of this name, the service fails to start rather than share it.
    const DWORD first = i == 0 ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0;
    HANDLE pipe = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | first,
                                   PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                                   instances, kPipeBufferBytes, kPipeBufferBytes, 0, &attributes);
    if (pipe == INVALID_HANDLE_VALUE) {
      error = GetLastError();
      // All instances of someone else's pipe in use reads as busy: the name is taken all the same.
      if (i == 0 && error == ERROR_PIPE_BUSY) error = ERROR_ACCESS_DENIED;
      break;
    }
    instances_.push_back(std::make_unique<TPipeInstance>(pipe, handler_, stop_event_, users_));
    error = instances_.back()->Prepare();
    // The same guard read back: a system that let the first instance be
    // made although instances of another program's existed (Wine does)
    // shows them here.
    if (error == ERROR_SUCCESS && InstanceCount(pipe) != i + 1) error = ERROR_ACCESS_DENIED;
  }
  LocalFree(descriptor);
  if (error != ERROR_SUCCESS) instances_.clear();
  return error;
}

void TPipeServer::Run() {
  std::vector<std::thread> threads;
  for (const std::unique_ptr<TPipeInstance>& instance : instances_) {
    threads.emplace_back([&instance] { instance->Run(); });
  }
  for (std::thread& thread : threads) thread.join();
}

}  // namespace horalink::time_service
