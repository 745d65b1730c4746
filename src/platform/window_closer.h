// Closing the windows of another program in this session by their window class.
#pragma once

#include <memory>
#include <string>

namespace horalink::platform {

class IWindowCloser {
 public:
  virtual ~IWindowCloser() = default;

  // Posts a close request (WM_CLOSE) to every window of that class in this
  // session, hidden and message-only windows included; returns how many got one.
  virtual int CloseWindowsOfClass(const std::string& class_name) = 0;

  // The same request, then waits up to timeout_ms for every program that
  // owns such a window to end (this program excepted); returns how many of
  // them still run when the wait is over, 0 when all ended or none ran.
  virtual int CloseWindowsOfClassAndWait(const std::string& class_name, int timeout_ms) = 0;
};

// The window closer of the system this program is built for.
std::unique_ptr<IWindowCloser> CreateWindowCloser();

}  // namespace horalink::platform
