// One running copy of a program per user session: a named object that the
// first copy holds, and the first copy's window brought to the front.
#pragma once

#include <memory>
#include <string>

namespace horalink::platform {

class ISingleInstance {
 public:
  virtual ~ISingleInstance() = default;

  // Takes the name in this session's namespace for the rest of this
  // process's life; false when another process of the session holds it
  // (or holds it with rights this one lacks). Taking a name twice in one
  // process is true.
  virtual bool Claim(const std::string& name) = 0;
  // Whether a process of this session holds the name.
  virtual bool Held(const std::string& name) = 0;
  // Restores and activates the top-level window of that window class in
  // this session (or the box it has open); false when there is none.
  virtual bool BringToFront(const std::string& window_class) = 0;
};

// The single-instance service of the system this program is built for.
std::unique_ptr<ISingleInstance> CreateSingleInstance();

}  // namespace horalink::platform
