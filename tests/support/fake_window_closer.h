// A stand-in for closing windows by class: the test says how many windows
// of each class are open, and every request is recorded.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/window_closer.h"

namespace horalink::testing {

class FakeWindowCloser final : public platform::IWindowCloser {
 public:
  // The windows open now, counted by class; a close request closes them all.
  std::map<std::string, int> OpenWindows;
  // The class of every request, in order.
  std::vector<std::string> Requests;
  // The wait of every request that waits for the programs to end, in order.
  std::vector<int> Waits;
  // How many programs a waiting request finds still running at its end.
  int StillRunning = 0;

  int CloseWindowsOfClass(const std::string& class_name) override {
    Requests.push_back(class_name);
    const int count = OpenWindows[class_name];
    OpenWindows[class_name] = 0;
    return count;
  }

  int CloseWindowsOfClassAndWait(const std::string& class_name, int timeout_ms) override {
    Waits.push_back(timeout_ms);
    CloseWindowsOfClass(class_name);
    return StillRunning;
  }
};

}  // namespace horalink::testing
