// Session objects in memory: names held by holds that are still alive.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "platform/session_mutex.h"

namespace horalink::testing {

// Keeps the held names in one set shared with the holds it hands out: TryHold adds a name, and
// destroying the hold removes it.
class FakeSessionMutexes final : public platform::ISessionMutexes {
 public:
  std::unique_ptr<platform::ISessionMutexHold> TryHold(const std::string& name) override {
    // A name already in the set gives null, and the existing hold is untouched.
    if (!held_->insert(name).second) return nullptr;
    return std::make_unique<Hold>(held_, name);
  }
  bool IsHeld(const std::string& name) override { return held_->count(name) != 0; }

 private:
  class Hold final : public platform::ISessionMutexHold {
   public:
    Hold(std::shared_ptr<std::set<std::string>> held, std::string name) : held_(std::move(held)), name_(std::move(name)) {}
    ~Hold() override { held_->erase(name_); }

   private:
    std::shared_ptr<std::set<std::string>> held_;
    std::string name_;
  };
  // Shared ownership lets a hold outlive this object and still erase its name.
  std::shared_ptr<std::set<std::string>> held_ = std::make_shared<std::set<std::string>>();
};

}  // namespace horalink::testing
