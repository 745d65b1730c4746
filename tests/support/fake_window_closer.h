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

  int CloseWindowsOfClass(const std::string& class_name) override {
    Requests.push_back(class_name);
    const int count = OpenWindows[class_name];
    OpenWindows[class_name] = 0;
    return count;
  }
};

}  // namespace horalink::testing
