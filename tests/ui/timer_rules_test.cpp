// Timers: setting a value a timer already has does nothing; a real change of
// Interval or Enabled starts a new full period from that moment; interval 0
// never ticks. Periods are a few hundred ms with the samples mid-period, so
// the same cases hold on a real clock.
#include <optional>
#include <vector>

#include "ui/timer.h"
#include "ui_rules.h"

namespace horalink::testing {
namespace {

// Drives timers through the driver's clock and counts their ticks. The first test is a table: each
// case sets up a timer, plays its steps, waits once more and compares the count, with each wait
// adding to the time already passed. The later tests cover what a handler or a form can do to a
// running timer: restart it, throw out of it, or destroy its owner.
struct TTimerStep {
  uint32_t WaitBefore;
  std::optional<uint32_t> SetInterval;
  std::optional<bool> SetEnabled;
};

// Interval and Enabled are the starting state, and Ticks counts from the start through FinalWait.
// For example, 400 ms changed to 500 at 250 is next due at 750: a final wait of 400 ends at 650
// with no tick, one of 600 ends at 850 with one.
struct TTimerCase {
  const char* Name;
  uint32_t Interval;
  bool Enabled;
  std::vector<TTimerStep> Steps;
  uint32_t FinalWait;
  int Ticks;
};

TEST_P(TimerRules, PeriodRestartsOnlyOnARealChange) {
  const TTimerCase cases[] = {
      {"ticks every period", 400, true, {}, 1000, 2},
      {"same interval keeps the phase", 400, true, {{250, 400u, std::nullopt}}, 250, 1},
      {"new interval starts a full period at the change", 400, true, {{250, 500u, std::nullopt}}, 400, 0},
      {"new interval then ticks on its own period", 400, true, {{250, 500u, std::nullopt}}, 600, 1},
      {"enabling a running timer keeps the phase", 400, true, {{250, std::nullopt, true}}, 250, 1},
      {"stop and start begins a full period", 400, true, {{250, std::nullopt, false}, {0, std::nullopt, true}}, 250, 0},
      {"a disabled timer never ticks", 400, false, {}, 1000, 0},
      {"disabling stops the ticks", 400, true, {{500, std::nullopt, false}}, 1000, 1},
      {"enabling starts a full period at that moment", 400, false, {{250, std::nullopt, true}}, 300, 0},
      {"interval 0 never ticks, though enabled", 0, true, {}, 1000, 0},
      {"interval 0 stops a running timer", 400, true, {{250, 0u, std::nullopt}}, 1000, 0},
      {"from 0 to a period starts it at the change", 0, true, {{250, 400u, std::nullopt}}, 500, 1},
  };
  for (const TTimerCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto& form = App().CreateForm<ui::TForm>("TimerForm");
    ui::TTimer timer(form, "Timer1");
    // Off while the interval is set, so an enabled case starts its period at the last SetEnabled,
    // with the case's own interval.
    timer.SetEnabled(false);
    timer.SetInterval(c.Interval);
    timer.SetEnabled(c.Enabled);
    int ticks = 0;
    timer.OnTimer = [&](ui::TComponent&) { ++ticks; };

    for (const TTimerStep& step : c.Steps) {
      Driver().Wait(step.WaitBefore);
      // An empty optional leaves that property alone, which differs from setting it to the value
      // it already has.
      if (step.SetInterval) {
        timer.SetInterval(*step.SetInterval);
      }
      if (step.SetEnabled) {
        timer.SetEnabled(*step.SetEnabled);
      }
    }
    Driver().Wait(c.FinalWait);
    EXPECT_EQ(ticks, c.Ticks);
  }
}

TEST_P(TimerRules, HandlerThatStopsAndRestartsItsTimerKeepsTicking) {
  auto& form = App().CreateForm<ui::TForm>("TimerForm");
  ui::TTimer timer(form, "MinutesTimer");
  timer.SetInterval(300);
  int ticks = 0;
  // Each restart begins a full period from the tick, so ticks fall at 300, 600 and 900 within the
  // 1050 ms.
  timer.OnTimer = [&](ui::TComponent&) {
    timer.SetEnabled(false);
    ++ticks;
    timer.SetEnabled(true);
  };
  Driver().Wait(1050);
  EXPECT_EQ(ticks, 3);
}

TEST_P(TimerRules, ExceptionInTheHandlerIsShownAndTheTimerGoesOn) {
  auto& form = App().CreateForm<ui::TForm>("TimerForm");
  ui::TTimer timer(form, "DailyTimer");
  timer.SetInterval(300);
  int ticks = 0;
  timer.OnTimer = [&](ui::TComponent&) {
    ++ticks;
    throw Exception("Unable to write to C:\\Horalink\\Settings.ini");
  };
  // Ticks at 300 and 600 each show a box; no step is queued, so each box closes with its first
  // button and the wait goes on.
  Driver().Wait(750);
  EXPECT_EQ(ticks, 2);
  ASSERT_EQ(Driver().MessageBoxes().size(), 2u);
  // The shown text has a full stop that the exception's message lacks.
  EXPECT_EQ(Driver().MessageBoxes()[0].Text, "Unable to write to C:\\Horalink\\Settings.ini.");
}

TEST_P(TimerRules, DestroyingTheFormStopsItsTimers) {
  int ticks = 0;
  struct TTimerForm : ui::TForm {
    explicit TTimerForm(ui::TApplication& application) : TForm(application, "TimerForm") {
      Timer1.SetInterval(300);
    }
    ui::TTimer Timer1{*this, "Timer1"};
  };
  auto& form = App().CreateForm<TTimerForm>();
  form.Timer1.OnTimer = [&](ui::TComponent&) { ++ticks; };
  // The form must not be used after this; 1000 ms would otherwise have room for three ticks.
  form.Release();
  Driver().Wait(1000);
  EXPECT_EQ(ticks, 0);
  EXPECT_TRUE(App().Forms().empty());
}

}  // namespace
}  // namespace horalink::testing
