// TWorkerThreads: a thread per work, joined on the window's thread.
#include "ui/worker_threads.h"

#include <utility>

#include "ui/background_task.h"

namespace horalink::ui {

TWorkerThreads::TWorkerThreads(std::function<void(uint64_t id)> ended) : ended_(std::move(ended)) {}

TWorkerThreads::~TWorkerThreads() { WaitForAll(); }

uint64_t TWorkerThreads::Start(std::function<void()> work, TBackgroundTask& task) {
  const uint64_t id = next_id_++;
  auto entry = std::make_unique<TWork>();
  entry->Task = &task;
  // The record lives on the heap, so this pointer stays good when the unique_ptr moves into the
  // map and later out of it.
  TWork* const record = entry.get();
  // The entry stays in the map, so the thread's record stays valid, until
  // the thread was joined.
  works_.emplace(id, std::move(entry));
  record->Thread = std::thread([this, id, record, work = std::move(work)] {
    try {
      work();
    } catch (...) {
      // An exception leaving the thread's function would end the process; kept here, it reaches
      // the task through Finish.
      record->Error = std::current_exception();
    }
    if (ended_) ended_(id);
  });
  return id;
}

void TWorkerThreads::Finish(uint64_t id) {
  const auto found = works_.find(id);
  if (found == works_.end()) return;
  std::unique_ptr<TWork> work = std::move(found->second);
  // The entry leaves the map before the task is told, so a Start or Finish called from
  // UserWorkDone meets no stale entry.
  works_.erase(found);
  if (work->Thread.joinable()) work->Thread.join();
  if (work->Task != nullptr) work->Task->UserWorkDone(work->Error);
}

void TWorkerThreads::Forget(uint64_t id) {
  const auto found = works_.find(id);
  // A peer that never started a work passes 0, which matches nothing since ids begin at 1.
  if (found != works_.end()) found->second->Task = nullptr;
}

std::vector<uint64_t> TWorkerThreads::Unfinished() const {
  std::vector<uint64_t> ids;
  for (const auto& [id, work] : works_) ids.push_back(id);
  return ids;
}

void TWorkerThreads::WaitForAll() {
  for (auto& [id, work] : works_) {
    // Entries stay in the map; a later Finish merely erases them.
    work->Task = nullptr;
    if (work->Thread.joinable()) work->Thread.join();
  }
}

}  // namespace horalink::ui
