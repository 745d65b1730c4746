// TBackgroundTask: runs a piece of work off the window's thread, so the
// windows keep painting and answering, then its completion back on the
// window's thread, from the message loop.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "ui/backend.h"
#include "ui/component.h"

namespace horalink::ui {

class TBackgroundTask : public TComponent {
 public:
  // Runs on the window's thread once the work has ended; error is the
  // exception that escaped the work, or nullptr.
  using TCompletion = std::function<void(std::exception_ptr error)>;

  TBackgroundTask(TComponent& owner, std::string name);
  // A work still running goes on to its end, but its completion never runs:
  // whatever it would touch (the form) is going.
  ~TBackgroundTask() override;

  // Starts work on a thread of its own. The work must not touch forms or
  // controls (read what it needs before, on the window's thread). When it has
  // ended, completion runs as one event on the window's thread; an exception
  // escaping completion goes to the application's error handler. One work at
  // a time: std::logic_error while one is running.
  void Run(std::function<void()> work, TCompletion completion);
  // From Run until the completion starts.
  bool Running() const { return static_cast<bool>(completion_); }

  // The work has ended (the backend reports it on the window's thread).
  void UserWorkDone(std::exception_ptr error);

 private:
  TCompletion completion_;
  std::unique_ptr<IBackgroundTaskPeer> peer_;
};

}  // namespace horalink::ui
