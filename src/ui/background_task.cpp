// TBackgroundTask: one work at a time, its completion run as an event.
#include "ui/background_task.h"

#include <stdexcept>
#include <utility>

#include "ui/application.h"

namespace horalink::ui {

TBackgroundTask::TBackgroundTask(TComponent& owner, std::string name)
    : TComponent(owner.Application(), &owner, std::move(name)),
      peer_(owner.Application().Backend().CreateBackgroundTaskPeer(*this)) {}

TBackgroundTask::~TBackgroundTask() = default;

void TBackgroundTask::Run(std::function<void()> work, TCompletion completion) {
  if (Running()) throw std::logic_error("background task " + Name() + " is already running");
  if (!completion) completion = [](std::exception_ptr) {};
  completion_ = std::move(completion);
  peer_->Start(std::move(work));
}

void TBackgroundTask::UserWorkDone(std::exception_ptr error) {
  // Taken out first: the completion may start the next work.
  TCompletion completion = std::move(completion_);
  completion_ = nullptr;
  if (!completion) return;
  Application().RunEvent([&] { completion(error); });
}

}  // namespace horalink::ui
