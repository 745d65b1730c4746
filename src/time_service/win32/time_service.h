// The service itself as the service manager sees it: its states, its stop
// control, and the pipe server it runs between start and stop.
#pragma once

#include <windows.h>

#include <mutex>

namespace horalink::time_service {

class TTimeService {
 public:
  TTimeService() = default;
  ~TTimeService();
  TTimeService(const TTimeService&) = delete;
  TTimeService& operator=(const TTimeService&) = delete;

  // The service's main function: reports its start, serves the pipe until
  // the service manager asks it to stop or the system shuts down, and
  // reports it stopped.
  void Run();

 private:
  static DWORD WINAPI Control(DWORD control, DWORD event_type, void* event_data, void* context);
  // Tells the service manager the service's state.
  void Report(DWORD state, DWORD exit_code = NO_ERROR, DWORD wait_hint_ms = 0);

  SERVICE_STATUS_HANDLE status_handle_ = nullptr;
  HANDLE stop_event_ = nullptr;
  // The control handler runs on another thread than Run.
  std::mutex status_mutex_;
  SERVICE_STATUS status_ {};
};

}  // namespace horalink::time_service
