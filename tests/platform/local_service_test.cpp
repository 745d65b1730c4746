// A local service's pipe client and look-up (on Windows, run under Wine: a
// pipe server in a thread of this test plays the service, answering one
// canned reply, nothing, or garbage; no service is started).
#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "platform/local_service.h"
#include "platform/win32/text_win32.h"

namespace horalink::platform {
namespace {

// A pipe name of this test alone.
std::string TestPipeName(const char* tag) {
  return R"(\\.\pipe\horalink-link-test-)" + std::to_string(GetCurrentProcessId()) + "-" + tag;
}

// One instance of a named pipe, served by a thread: it takes one client,
// reads its request, waits HoldMs, then writes Answer (if any) and hangs up.
class TTestPipeServer {
 public:
  struct TScript {
    std::string Answer;     // empty: answer nothing
    int HoldMs = 0;         // before answering; the server keeps the client meanwhile
    bool Message = true;    // message-type pipe, as a service would make it
  };

  TTestPipeServer(std::string name, TScript script) : name_(std::move(name)), script_(std::move(script)) {
    const DWORD type = script_.Message ? PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE : PIPE_TYPE_BYTE;
    pipe_ = CreateNamedPipeW(win32::Utf8ToWide(name_).c_str(), PIPE_ACCESS_DUPLEX,
                             type | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 512, 512, 0, nullptr);
    stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = std::thread([this] { Serve(); });
  }
  ~TTestPipeServer() {
    SetEvent(stop_);
    // Wakes a server still waiting for a client.
    const HANDLE wake = CreateFileW(win32::Utf8ToWide(name_).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (thread_.joinable()) thread_.join();
    if (wake != INVALID_HANDLE_VALUE) CloseHandle(wake);
    CloseHandle(pipe_);
    CloseHandle(stop_);
  }

  bool Made() const { return pipe_ != INVALID_HANDLE_VALUE; }
  // The request as the server read it, once it has served its one client.
  std::string Request() {
    if (thread_.joinable()) thread_.join();
    return request_;
  }

 private:
  void Serve() {
    const bool connected = ConnectNamedPipe(pipe_, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED;
    // The client that wakes a server at its end is not served.
    if (connected && WaitForSingleObject(stop_, 0) != WAIT_OBJECT_0) {
      char buffer[512];
      DWORD read = 0;
      if (ReadFile(pipe_, buffer, sizeof buffer, &read, nullptr)) request_.assign(buffer, read);
      const bool stopped = WaitForSingleObject(stop_, static_cast<DWORD>(script_.HoldMs)) == WAIT_OBJECT_0;
      if (!stopped && !script_.Answer.empty()) {
        DWORD written = 0;
        WriteFile(pipe_, script_.Answer.data(), static_cast<DWORD>(script_.Answer.size()), &written, nullptr);
        FlushFileBuffers(pipe_);
      }
      DisconnectNamedPipe(pipe_);
    }
  }

  std::string name_;
  TScript script_;
  HANDLE pipe_ = INVALID_HANDLE_VALUE;
  HANDLE stop_ = nullptr;
  std::string request_;
  std::thread thread_;
};

const std::string kRequest = "SYNC 127.0.0.1 123 1000 1\n";
constexpr size_t kReplyLimit = 192;

int64_t MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// What comes back for each way the server answers: one whole line within
// the limit, or nothing.
TEST(LocalServicePipe, RepliesAsTheServerAnswers) {
  const std::string longest = std::string(kReplyLimit - 1, 'O') + "\n";
  struct Case {
    const char* Name;
    TTestPipeServer::TScript Script;
    std::optional<std::string> Reply;
  };
  const Case cases[] = {
      {"a line, message pipe", {"OK 0.25 0.01 ::1 1\n", 0, true}, "OK 0.25 0.01 ::1 1\n"},
      {"a line, byte pipe", {"REFUSED not-allowed\n", 0, false}, "REFUSED not-allowed\n"},
      {"the longest line", {longest, 0, true}, longest},
      {"no line end, then hangs up", {"OK 1.0 2.0", 0, true}, std::nullopt},
      {"too long", {std::string(kReplyLimit, 'O') + "\n", 0, true}, std::nullopt},
      {"two lines", {"OK\nOK\n", 0, false}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string name = TestPipeName("replies");
    TTestPipeServer server(name, c.Script);
    ASSERT_TRUE(server.Made());
    const auto reply = AskPipe(name, GetCurrentProcessId(), kRequest, kReplyLimit, 5000);
    EXPECT_EQ(server.Request(), kRequest);
    EXPECT_EQ(reply, c.Reply);
  }
}

// A pipe of that name served by another process is not the service's: the
// client hangs up without sending the request.
TEST(LocalServicePipe, PipeOfAnotherProcessGetsNoRequest) {
  const std::string name = TestPipeName("impostor");
  TTestPipeServer server(name, {"OK 0.1 0.1\n", 0, true});
  ASSERT_TRUE(server.Made());
  EXPECT_EQ(AskPipe(name, GetCurrentProcessId() + 4, kRequest, kReplyLimit, 5000), std::nullopt);
  EXPECT_EQ(server.Request(), "");
}

TEST(LocalServicePipe, NoServerIsNoReplyAtOnce) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(AskPipe(TestPipeName("missing"), GetCurrentProcessId(), kRequest, kReplyLimit, 5000), std::nullopt);
  EXPECT_LT(MsSince(start), 1000);
}

// A server that reads the request and says nothing is given up at the
// deadline; one that answers within it is heard.
TEST(LocalServicePipe, SilentServerIsGivenUpAtTheDeadline) {
  {
    const std::string name = TestPipeName("silent");
    TTestPipeServer server(name, {"OK 0.1 0.1\n", 3000, true});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(AskPipe(name, GetCurrentProcessId(), kRequest, kReplyLimit, 400), std::nullopt);
    const int64_t waited = MsSince(start);
    EXPECT_GE(waited, 350);
    EXPECT_LT(waited, 2500);
  }
  {
    const std::string name = TestPipeName("slow");
    TTestPipeServer server(name, {"OK 0.1 0.1\n", 200, true});
    EXPECT_EQ(AskPipe(name, GetCurrentProcessId(), kRequest, kReplyLimit, 3000), "OK 0.1 0.1\n");
  }
}

// While the one instance serves another client the pipe is busy; the
// client waits for it within its deadline.
TEST(LocalServicePipe, BusyPipeIsWaitedFor) {
  const std::string name = TestPipeName("busy");
  const std::wstring wide = win32::Utf8ToWide(name);
  const HANDLE pipe = CreateNamedPipeW(wide.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 512, 512, 0,
                                       nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  std::string second_request;
  std::thread server([&] {
    // The first client holds the instance for a while, then the second one is served.
    ConnectNamedPipe(pipe, nullptr);
    Sleep(300);
    DisconnectNamedPipe(pipe);
    if (ConnectNamedPipe(pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED) {
      char buffer[512];
      DWORD read = 0;
      if (ReadFile(pipe, buffer, sizeof buffer, &read, nullptr)) second_request.assign(buffer, read);
      DWORD written = 0;
      WriteFile(pipe, "OK 0.1 0.1\n", 11, &written, nullptr);
      FlushFileBuffers(pipe);
      DisconnectNamedPipe(pipe);
    }
  });
  const HANDLE first = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  const auto reply = AskPipe(name, GetCurrentProcessId(), kRequest, kReplyLimit, 5000);
  server.join();
  CloseHandle(first);
  CloseHandle(pipe);
  EXPECT_EQ(reply, "OK 0.1 0.1\n");
  EXPECT_EQ(second_request, kRequest);
}

// The link asks the service manager: a name it does not know is not
// installed; a service registered but not running gets no request.
TEST(LocalService, InstalledAsTheServiceManagerKnowsIt) {
  const std::string service_name = "HoralinkLinkTest";
  const std::wstring wide_name = win32::Utf8ToWide(service_name);
  const std::string pipe_name = TestPipeName("link");
  const SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE | SC_MANAGER_CONNECT);
  ASSERT_NE(manager, nullptr);
  // Left over from a run that did not finish.
  if (const SC_HANDLE stale = OpenServiceW(manager, wide_name.c_str(), DELETE)) {
    DeleteService(stale);
    CloseServiceHandle(stale);
  }

  auto link = CreateLocalService(service_name, pipe_name);
  EXPECT_FALSE(link->IsInstalled());
  EXPECT_EQ(link->Ask(kRequest, kReplyLimit, 1000), std::nullopt);

  const SC_HANDLE service = CreateServiceW(manager, wide_name.c_str(), wide_name.c_str(), SERVICE_ALL_ACCESS,
                                           SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE,
                                           L"C:\\windows\\system32\\does-not-exist.exe", nullptr, nullptr, nullptr,
                                           nullptr, nullptr);
  ASSERT_NE(service, nullptr) << GetLastError();
  // A pipe of that name is there, but the service does not run: no request reaches it.
  {
    TTestPipeServer server(pipe_name, {"OK 0.1 0.1\n", 0, true});
    EXPECT_TRUE(link->IsInstalled());
    EXPECT_EQ(link->Ask(kRequest, kReplyLimit, 1000), std::nullopt);
  }
  DeleteService(service);
  CloseServiceHandle(service);
  CloseServiceHandle(manager);
  EXPECT_FALSE(CreateLocalService(service_name, pipe_name)->IsInstalled());
}

}  // namespace
}  // namespace horalink::platform
#else
#include <gtest/gtest.h>

#include "platform/local_service.h"

namespace horalink::platform {
namespace {

// Without a service manager nothing is installed and nothing is asked.
TEST(LocalService, PosixHasNoService) {
  auto service = CreateLocalService("HoralinkTimeService", R"(\\.\pipe\HoralinkTimeService)");
  EXPECT_FALSE(service->IsInstalled());
  EXPECT_EQ(service->Ask("SYNC 127.0.0.1 123 1000 1\n", 192, 100), std::nullopt);
  EXPECT_EQ(AskPipe(R"(\\.\pipe\HoralinkTimeService)", 1, "SYNC 127.0.0.1 123 1000 1\n", 192, 100), std::nullopt);
}

}  // namespace
}  // namespace horalink::platform
#endif
