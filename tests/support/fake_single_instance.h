// A stand-in for the single-instance service: the test says which names
// other processes hold and which window classes are open; claims and
// requests to bring a window forward are recorded.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/single_instance.h"

namespace horalink::testing {

class FakeSingleInstance final : public platform::ISingleInstance {
 public:
  // Names another process of the session holds.
  std::set<std::string> HeldByOthers;
  // Window classes with a window open in the session.
  std::set<std::string> OpenWindowClasses;
  // Names this process took, and classes it asked to bring forward, in order.
  std::vector<std::string> Claimed;
  std::vector<std::string> BroughtToFront;

  bool Claim(const std::string& name) override {
    if (HeldByOthers.count(name) != 0) return false;
    Claimed.push_back(name);
    return true;
  }
  bool Held(const std::string& name) override {
    for (const std::string& claimed : Claimed) {
      if (claimed == name) return true;
    }
    return HeldByOthers.count(name) != 0;
  }
  bool BringToFront(const std::string& window_class) override {
    BroughtToFront.push_back(window_class);
    return OpenWindowClasses.count(window_class) != 0;
  }
};

}  // namespace horalink::testing
