// The Agent's windows on the offscreen backend with virtual time: the fake
// services, a clock that follows the backend's virtual time, a network that
// reaches a scripted SNTP server on loopback (and can be made to fail or to
// take virtual time), and helpers to write Settings.ini and read Log.txt.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "agent/tray_form.h"
#include "platform/services.h"
#include "support/fake_services.h"
#include "support/scripted_sntp_server.h"
#include "ui/application.h"
#include "ui/offscreen/offscreen_backend.h"

namespace horalink::testing {

// The local clock at a start time plus the backend's virtual time, in a
// zone without bias; setting the clock is recorded and succeeds without
// moving it. It is the right to set the clock as well.
class VirtualClock final : public platform::ISystemClock, public platform::IClockPrivilege {
 public:
  VirtualClock(const ui::offscreen::TOffscreenBackend& backend, TLocalDateTime start)
      : backend_(backend), start_(start) {}
  TLocalDateTime ReadLocalTime() override {
    return start_ + static_cast<double>(backend_.Now() + SleptMs) / 86400000.0;
  }
  platform::TUtcTicks ReadPreciseUtc() override {
    constexpr double kDaysFrom1601 = 109205.0;  // 1601-01-01 to 1899-12-30
    return static_cast<platform::TUtcTicks>((start_ + kDaysFrom1601) * 864000000.0) * 1000 +
           static_cast<platform::TUtcTicks>(backend_.Now() + SleptMs) * 10000;
  }
  // The backend's time does not move while a handler runs: the instant counts as reached.
  platform::TUtcTicks WaitForPreciseUtc(platform::TUtcTicks at) override { return at; }
  platform::TTimeZoneReading ReadTimeZone() override { return {}; }
  std::string SystemErrorText(uint32_t code) override { return "error " + std::to_string(code); }
  bool IsNtFamily() override { return NtFamily; }
  bool OpenProcessToken() override { return true; }
  void LookupSystemTimePrivilege() override {}
  bool EnableSystemTimePrivilege() override { return true; }
  void RestorePrivileges() override {}
  void CloseToken() override {}
  bool CanEnableSystemTimePrivilege() override { return PrivilegeCanBeEnabled; }
  bool SetLocalTime(const TSystemTime&) override {
    ++TimesSet;
    return true;
  }
  int TimesSet = 0;
  // Time the computer slept: the clock moved on while no timer ran.
  uint64_t SleptMs = 0;
  // The Windows NT family, where a process may lack the right to set the clock.
  bool NtFamily = false;
  bool PrivilegeCanBeEnabled = true;

 private:
  const ui::offscreen::TOffscreenBackend& backend_;
  TLocalDateTime start_;
};

// The real loopback network, with a hook that runs as each attempt resolves
// its server (a test records the attempt's time there or lets virtual time
// pass), and a switch that makes resolving fail as a missing network does.
class HookedNetwork final : public platform::INetwork {
 public:
  explicit HookedNetwork(platform::INetwork& inner) : inner_(inner) {}
  std::vector<platform::TIpAddress> Resolve(const std::string& host) override;
  std::unique_ptr<platform::IUdpSocket> OpenUdpSocket(platform::TAddressFamily family) override {
    return inner_.OpenUdpSocket(family);
  }
  uint64_t MonotonicMilliseconds() override { return inner_.MonotonicMilliseconds(); }
  std::vector<platform::TIpAddress> LocalAddresses() override { return inner_.LocalAddresses(); }

  std::function<void()> BeforeResolve;
  bool FailResolve = false;

 private:
  platform::INetwork& inner_;
};

class AgentTest;

// A result whose outcome is the clock set, or a server that did not answer.
inline sync::TSyncResult ResultOf(bool clock_set) {
  sync::TSyncResult result;
  result.Outcome = clock_set ? sync::TSyncOutcome::Set : sync::TSyncOutcome::NoReply;
  return result;
}

// One more Agent, with its own backend, virtual clock and application, over
// a fixture's fakes, network and server: for tables of start-ups.
struct TAgentRun {
  // Starts the Agent with the clock at start (2025-12-09 12:00 is 46000.5).
  TAgentRun(AgentTest& test, TLocalDateTime start);
  ui::offscreen::TOffscreenBackend Backend;
  ui::TApplication Application{Backend};
  VirtualClock Clock;
  // The virtual times (ms) of the attempts made.
  std::vector<uint64_t> Attempts;
  agent::TForm1* Form = nullptr;
};

class AgentTest : public ::testing::Test {
 protected:
  friend struct TAgentRun;
  static constexpr char kDirectory[] = "C:\\Program Files\\Horalink\\";
  static constexpr char kSettingsPath[] = "C:\\Program Files\\Horalink\\Settings.ini";
  static constexpr char kLogPath[] = "C:\\Program Files\\Horalink\\Log.txt";

  AgentTest();

  // The clock's reading at virtual time 0: 2025-12-09 at that time of day.
  void StartAt(int hour, int minute, int second);
  // Settings.ini holding these keys, besides the server's address and port
  // and a short reply timeout.
  void Settings(const std::map<std::string, std::string>& keys);
  // Starts the Agent with that command-line tail.
  agent::TForm1& Start(const std::string& arguments = "");
  // The services bundle with this clock and the hooked network.
  platform::TServices AgentServices(VirtualClock& clock);

  // From now on attempts run on their threads until the test finishes them
  // (backend_.FinishBackgroundWork), to see the windows meanwhile.
  void LetAttemptsRun() {
    finish_at_once_ = false;
    backend_.FinishBackgroundWorkAtOnce(false);
  }
  // Lets virtual time pass.
  void Advance(uint64_t ms) { backend_.AdvanceTime(ms); }
  // The server stays silent from now on (a failed attempt), or answers.
  void ServerSilent();
  // Attempts made so far, and the virtual times (ms) they were made at.
  size_t Attempts() const { return attempt_times_.size(); }
  const std::vector<uint64_t>& AttemptTimes() const { return attempt_times_; }

  // Log.txt as lines and as its bytes.
  std::vector<std::string> LogLines();
  std::string LogBytes() { return fakes_.Files.Files[kLogPath]; }
  // The error boxes shown so far.
  const std::vector<ui::offscreen::TMessageBoxRecord>& Boxes() const { return backend_.MessageBoxes(); }
  const std::vector<ui::offscreen::TBalloonRecord>& Balloons() const { return backend_.Balloons(); }

  // Chooses an item of the tray menu as the user does.
  void ChooseFromTrayMenu(ui::TMenuItem& item);

  FakeServices fakes_;
  ui::offscreen::TOffscreenBackend backend_;
  std::unique_ptr<VirtualClock> clock_;
  HookedNetwork network_{*fakes_.Network};
  ScriptedSntpServer server_{*fakes_.Network};
  ui::TApplication application_{backend_};
  agent::TForm1* form_ = nullptr;
  // The system's log the Agents of this test are given; none unless the test sets one.
  platform::IEventLog* event_log_ = nullptr;
  std::vector<uint64_t> attempt_times_;
  bool finish_at_once_ = true;
};

}  // namespace horalink::testing
