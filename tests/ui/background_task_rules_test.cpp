// Background tasks: the work runs off the window's thread while the window
// answers; the completion runs on the window's thread with the exception
// that escaped the work, and never once the task's form is gone.
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ui/background_task.h"
#include "ui_rules.h"

namespace horalink::testing {
namespace {

class TTaskForm : public TRulesForm {
 public:
  using TRulesForm::TRulesForm;
  ui::TBackgroundTask Task1{*this, "Task1"};
};

// What a work shares with the test: a gate it waits at (at most 10 s, so a
// failed test cannot hang on it), and what it saw. Owned jointly, since the
// work may outlive the test's locals.
struct TWorkShared {
  std::mutex Lock;
  std::condition_variable Opened;
  bool Open = false;
  std::thread::id WorkThread;
  bool Ended = false;

  void OpenGate() {
    std::lock_guard<std::mutex> lock(Lock);
    Open = true;
    Opened.notify_all();
  }
  void WaitAtGate() {
    std::unique_lock<std::mutex> lock(Lock);
    Opened.wait_for(lock, std::chrono::seconds(10), [this] { return Open; });
  }
  // Read by the test after the work's completion came (its thread was joined).
  bool EndedSeen() {
    std::lock_guard<std::mutex> lock(Lock);
    return Ended;
  }
};

std::shared_ptr<TWorkShared> NewShared() { return std::make_shared<TWorkShared>(); }

TTaskForm& ShownTaskForm(ui::TApplication& application, const std::string& name) {
  auto& form = application.CreateForm<TTaskForm>(name);
  form.Show();
  return form;
}

TEST_P(BackgroundTaskRules, WorkRunsOffTheWindowsThreadWhileTheWindowAnswersThenTheCompletionRunsOnIt) {
  TTaskForm& form = ShownTaskForm(App(), "TaskForm");
  const std::shared_ptr<TWorkShared> shared = NewShared();
  const std::thread::id window_thread = std::this_thread::get_id();
  std::thread::id completion_thread;
  std::vector<std::string> completions;
  form.Button1.OnClick = [&](ui::TComponent&) {
    form.Task1.Run(
        [shared] {
          shared->WaitAtGate();
          std::lock_guard<std::mutex> lock(shared->Lock);
          shared->WorkThread = std::this_thread::get_id();
          shared->Ended = true;
        },
        [&](std::exception_ptr error) {
          completion_thread = std::this_thread::get_id();
          completions.push_back(error ? "error" : shared->EndedSeen() ? "after the work" : "before the work ended");
          form.StatusBar1.SetSimpleText("done");
        });
    form.StatusBar1.SetSimpleText("working");
  };
  ASSERT_TRUE(Driver().Click(form.Button1));

  // The click's handler has returned; the work waits at its gate.
  EXPECT_TRUE(form.Task1.Running());
  EXPECT_EQ(Driver().ShownText(form.StatusBar1), "working");
  ASSERT_TRUE(Driver().Click(form.CheckBox1));
  EXPECT_TRUE(Driver().ShownChecked(form.CheckBox1));
  Driver().Wait(50);
  EXPECT_TRUE(completions.empty());

  shared->OpenGate();
  Driver().FinishBackgroundWork();
  EXPECT_EQ(completions, std::vector<std::string>{"after the work"});
  EXPECT_EQ(completion_thread, window_thread);
  EXPECT_NE(shared->WorkThread, window_thread);
  EXPECT_NE(shared->WorkThread, std::thread::id{});
  EXPECT_FALSE(form.Task1.Running());
  EXPECT_EQ(Driver().ShownText(form.StatusBar1), "done");
  EXPECT_TRUE(Driver().MessageBoxes().empty());
}

TEST_P(BackgroundTaskRules, AnErrorOfTheWorkReachesTheCompletionWhichHandsItToTheErrorHandler) {
  TTaskForm& form = ShownTaskForm(App(), "TaskForm");
  std::vector<std::string> completions;
  auto completion = [&](std::exception_ptr error) {
    completions.push_back(error ? "error" : "no error");
    form.StatusBar1.SetSimpleText("completion ran");
    if (error) std::rethrow_exception(error);
  };
  form.Button1.OnClick = [&](ui::TComponent&) {
    form.Task1.Run([] { throw EIdSocketError("Host not found"); }, completion);
  };
  ASSERT_TRUE(Driver().Click(form.Button1));
  Driver().FinishBackgroundWork();

  EXPECT_EQ(completions, std::vector<std::string>{"error"});
  EXPECT_EQ(Driver().ShownText(form.StatusBar1), "completion ran");
  ASSERT_EQ(Driver().MessageBoxes().size(), 1u);
  EXPECT_EQ(Driver().MessageBoxes()[0].Text, "Host not found.");
  EXPECT_EQ(Driver().MessageBoxes()[0].Caption, "Horalink Rules v1.0");
  EXPECT_EQ(Driver().MessageBoxes()[0].Flags, ui::kMbOk | ui::kMbIconError);

  // The task runs again, and a work that ends normally brings no error.
  form.Button1.OnClick = [&](ui::TComponent&) { form.Task1.Run([] {}, completion); };
  ASSERT_TRUE(Driver().Click(form.Button1));
  Driver().FinishBackgroundWork();
  EXPECT_EQ(completions, (std::vector<std::string>{"error", "no error"}));
  EXPECT_EQ(Driver().MessageBoxes().size(), 1u);
}

TEST_P(BackgroundTaskRules, ACompletionNeverRunsOnceItsFormIsGone) {
  TTaskForm& main = ShownTaskForm(App(), "MainForm");
  TTaskForm& form = ShownTaskForm(App(), "TaskForm");
  form.OnClose = [](ui::TComponent&, ui::TCloseAction& action) { action = ui::TCloseAction::Free; };
  const std::shared_ptr<TWorkShared> shared = NewShared();
  int completions = 0;
  form.Button1.OnClick = [&](ui::TComponent&) {
    form.Task1.Run(
        [shared] {
          shared->WaitAtGate();
          std::lock_guard<std::mutex> lock(shared->Lock);
          shared->Ended = true;
          throw Exception("the server did not answer");
        },
        [&](std::exception_ptr error) {
          ++completions;
          if (error) std::rethrow_exception(error);
        });
  };
  ASSERT_TRUE(Driver().Click(form.Button1));
  ASSERT_TRUE(Driver().PressCloseBox(form));
  const auto forms = App().Forms();
  ASSERT_EQ(forms, std::vector<ui::TForm*>{&main}) << "the task's form is destroyed while its work runs";

  shared->OpenGate();
  Driver().FinishBackgroundWork();
  EXPECT_TRUE(shared->EndedSeen());
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(Driver().MessageBoxes().empty());

  // The program goes on: another form's task runs to its completion.
  bool main_done = false;
  main.Task1.Run([] {}, [&](std::exception_ptr) { main_done = true; });
  Driver().FinishBackgroundWork();
  EXPECT_TRUE(main_done);
}

}  // namespace
}  // namespace horalink::testing
