// The threads that run background tasks' work, for both backends: each work
// on a thread of its own, its end announced from that thread, its outcome
// handed to its task on the window's thread, and every thread waited for
// before the backend goes.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "ui/backend.h"

namespace horalink::ui {

class TWorkerThreads {
 public:
  // ended(id) is called on the worker's thread once work id has ended, so
  // that the window's thread learns of it (the Win32 backend posts a
  // message); it may be empty.
  explicit TWorkerThreads(std::function<void(uint64_t id)> ended);
  // Waits for the threads still running: a work is bounded (a sync waits
  // for its reply at most its timeout), so the exit waits at most that long.
  ~TWorkerThreads();
  TWorkerThreads(const TWorkerThreads&) = delete;
  TWorkerThreads& operator=(const TWorkerThreads&) = delete;

  // Runs work on a new thread for task; returns its id.
  uint64_t Start(std::function<void()> work, TBackgroundTask& task);
  // On the window's thread: waits for the work's thread (at once when its
  // end was announced) and hands its outcome to its task, unless the task
  // was forgotten. An id already finished does nothing.
  void Finish(uint64_t id);
  // The task is going: its work runs to its end unreported.
  void Forget(uint64_t id);
  // The works not finished yet, in the order they were started.
  std::vector<uint64_t> Unfinished() const;
  // Waits for every thread still running, reporting nothing.
  void WaitForAll();

 private:
  struct TWork {
    std::thread Thread;
    std::exception_ptr Error;  // written by the thread, read after joining it
    TBackgroundTask* Task;     // nullptr once forgotten
  };

  std::function<void(uint64_t)> ended_;
  std::map<uint64_t, std::unique_ptr<TWork>> works_;
  uint64_t next_id_ = 1;
};

// A background task's peer on worker threads.
class TWorkerTaskPeer : public IBackgroundTaskPeer {
 public:
  TWorkerTaskPeer(TWorkerThreads& threads, TBackgroundTask& task) : threads_(threads), task_(task) {}
  ~TWorkerTaskPeer() override { threads_.Forget(last_id_); }
  TWorkerTaskPeer(const TWorkerTaskPeer&) = delete;
  TWorkerTaskPeer& operator=(const TWorkerTaskPeer&) = delete;

  void Start(std::function<void()> work) override { last_id_ = threads_.Start(std::move(work), task_); }

 private:
  TWorkerThreads& threads_;
  TBackgroundTask& task_;
  uint64_t last_id_ = 0;  // the model runs one work at a time
};

}  // namespace horalink::ui
