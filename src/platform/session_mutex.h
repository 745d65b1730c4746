// Named objects of this user session (a mutex in the session's own "Local"
// namespace on Windows), each held by one process at a time: how a program
// keeps to one running copy per session, and how another sees that it runs.
#pragma once

#include <memory>
#include <string>

namespace horalink::platform {

// A hold on a named object; the object is free again when it goes (or the
// process ends).
class ISessionMutexHold {
 public:
  virtual ~ISessionMutexHold() = default;
};

class ISessionMutexes {
 public:
  virtual ~ISessionMutexes() = default;
  // Takes the object of this name (without the namespace prefix) for as long
  // as the hold lives; nullptr when another process of the session holds it.
  virtual std::unique_ptr<ISessionMutexHold> TryHold(const std::string& name) = 0;
  // Whether a process of this session holds the object now.
  virtual bool IsHeld(const std::string& name) = 0;
};

// The session objects of the system this program is built for.
std::unique_ptr<ISessionMutexes> CreateSessionMutexes();

}  // namespace horalink::platform
