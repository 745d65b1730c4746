// The time service's local named pipe: kPipeInstances made at start, each
// served by a thread of its own, and no user's clients holding more than a
// few of them, so that one client, or one user's, cannot keep the others out.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "time_service/callers_in_flight.h"
#include "time_service/pipe_callers.h"
#include "time_service/request_handler.h"
#include "time_service/win32/pipe_instance.h"

namespace horalink::time_service {

// Who may use the pipe: SYSTEM and administrators everything; interactive
// users read and write (0x12019b is FILE_GENERIC_READ | FILE_GENERIC_WRITE
// without FILE_CREATE_PIPE_INSTANCE, 0x4), so no user can create an instance
// of the pipe and answer in the service's place.
inline constexpr wchar_t kPipeSecurity[] = L"D:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x12019b;;;IU)";

class TPipeServer {
 public:
  TPipeServer(TRequestHandler& handler, HANDLE stop_event);
  TPipeServer(const TPipeServer&) = delete;
  TPipeServer& operator=(const TPipeServer&) = delete;

  // Creates the pipe's instances; ERROR_SUCCESS, or the system's error:
  // ERROR_ACCESS_DENIED when another program already holds the pipe's name.
  DWORD Open();
  // Serves clients on every instance at once until the stop event is set,
  // and returns when every instance's thread has ended.
  void Run();

 private:
  TRequestHandler& handler_;
  HANDLE stop_event_;
  // The instances each user's clients hold.
  TCallersInFlight users_ {kPipeInstancesPerUser};
  std::vector<std::unique_ptr<TPipeInstance>> instances_;
};

}  // namespace horalink::time_service
