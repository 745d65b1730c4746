// HoralinkAgent.exe under Wine, driven from outside: installed in a folder
// of its own and started from another working directory, against the run's
// chronyd on loopback. Its log beside the executable, /onstart, a failure
// with its balloon and flash, the tray menu and the double click, and the
// two ways it ends. AgentScreens photographs the menu, both balloons, the
// viewer and the About window at the prefix's DPI.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "driver/message_box.h"
#include "driver/popup_menu.h"
#include "driver/program.h"
#include "driver/screen_pixels.h"
#include "driver/screenshot.h"
#include "driver/text.h"
#include "driver/tray_icon.h"
#include "driver/wait.h"
#include "driver/window.h"
#include "driver/window_search.h"
#include "platform/ansi_code_page.h"
#include "product/agent_window_class.h"

namespace horalink::e2e {
namespace {

namespace fs = std::filesystem;

// The tray menu's items, counted without the separator lines.
enum TMenuIndex { kOpenLog = 0, kClearLog, kAbout, kConfigurator, kDateTime, kExit };

constexpr char kViewerCaption[] = "Просмотр отчета";
constexpr char kAboutCaption[] = "О программе...";

std::string ChronydPort() {
  const char* port = std::getenv("HORALINK_E2E_SNTP_PORT");
  return port != nullptr ? port : "";
}

// A loopback UDP port where nobody answers.
std::string SilentPort() { return "9"; }

std::string FileBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The lines of a CR LF file; a missing file has none.
std::vector<std::string> FileLines(const fs::path& path) {
  std::vector<std::string> lines;
  const std::string bytes = FileBytes(path);
  for (size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  return lines;
}

// The Agent's pictures in the notification area: it is the only icon there.
RECT TrayPicture() {
  const RECT area = TTrayIcon::NotificationArea();
  const int icon_size = GetSystemMetrics(SM_CXSMICON) + 4;
  return RECT{area.right - icon_size, area.top, area.right, area.bottom};
}

// The suffix of this run's screenshots: the prefix's DPI.
std::string DpiSuffix() {
  const char* dpi = std::getenv("HORALINK_E2E_DPI");
  return std::string("-") + (dpi != nullptr ? dpi : "96") + "dpi";
}

class AgentE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(ChronydPort().empty()) << "the runner was not asked for a time server";
    const auto stamp = std::to_string(GetTickCount64()) + "-" + std::to_string(GetCurrentProcessId());
    root_ = fs::temp_directory_path() / ("horalink-agent-" + stamp);
    install_ = root_ / "Horalink";
    working_ = root_ / "elsewhere";
    fs::create_directories(install_);
    fs::create_directories(working_);
    fs::copy_file(fs::path(Wide(PathNextToTest("HoralinkAgent.exe"))), install_ / "HoralinkAgent.exe");
  }

  void TearDown() override {
    if (agent_ && agent_->Running()) agent_->Terminate();
    agent_.reset();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // Settings.ini beside the Agent: the chronyd unless another port or server list is given.
  void Settings(const std::string& more, const std::string& port = ChronydPort(),
                const std::string& servers = "127.0.0.1") {
    std::ofstream file(install_ / "Settings.ini", std::ios::binary);
    // The first of a key's lines is the one read: a timeout given in more replaces the usual one.
    file << "[Settings]\r\nLastServer=" << servers << "\r\nLastPort=" << port << "\r\n"
         << (more.find("LastTimeOut=") == std::string::npos ? "LastTimeOut=1000\r\n" : "") << more;
  }

  // Starts the Agent from the other working directory; waits for its icon.
  void StartAgent(const std::string& arguments = "") {
    agent_ = std::make_unique<TProgram>(Utf8((install_ / "HoralinkAgent.exe").wstring()), arguments,
                                        Utf8(working_.wstring()));
    icon_ = std::make_unique<TTrayIcon>(TTrayIcon::Find("TrayIcon", agent_->ProcessId()));
  }

  fs::path LogPath() const { return install_ / "Log.txt"; }
  bool WaitForLogLines(size_t count, int timeout_ms = 30000) {
    return WaitUntil([&] { return FileLines(LogPath()).size() >= count; }, timeout_ms);
  }
  DWORD Process() const { return agent_->ProcessId(); }

  fs::path root_, install_, working_;
  std::unique_ptr<TProgram> agent_;
  std::unique_ptr<TTrayIcon> icon_;
};

// The Agent's attempts against the time server: when they come and what
// they write. A test program of their own, for they wait on the Agent's timers.
class AgentSyncE2e : public AgentE2e {};

TEST_F(AgentSyncE2e, IntervalModeWritesSuccessLinesBesideTheExecutable) {
  Settings("SyncMethod=1\r\nMinutesTimerInterval=15\r\n");
  StartAgent();
  ASSERT_TRUE(WaitForLogLines(1)) << FileBytes(LogPath());
  // The next attempt comes 15 s after the first ends, and takes up to eight
  // samples two seconds apart where a loaded machine's round trips are slow.
  ASSERT_TRUE(WaitForLogLines(2, 40000)) << FileBytes(LogPath());
  const std::regex line(platform::Utf8ToAnsi("\\d{2}\\.\\d{2}\\.\\d{4}  \\d{1,2}:\\d{2}:\\d{2}  "
                                             "Время успешно синхронизировано"));
  for (const std::string& logged : FileLines(LogPath())) {
    EXPECT_TRUE(std::regex_match(logged, line)) << logged;
  }
  EXPECT_EQ(FileBytes(LogPath()).back(), '\n');
  EXPECT_FALSE(fs::exists(working_ / "Log.txt"));
}

TEST_F(AgentSyncE2e, OnStartSyncsOnceAndNoArgumentNotAtAll) {
  Settings("SyncMethod=4\r\n");
  StartAgent("/onstart");
  ASSERT_TRUE(WaitForLogLines(1));
  Sleep(1500);
  EXPECT_EQ(FileLines(LogPath()).size(), 1u);
  icon_->RightClick().Choose(kExit);
  ASSERT_TRUE(agent_->WaitForExit());

  fs::remove(LogPath());
  StartAgent();
  SyncWith(icon_->CallbackWindow());
  Sleep(1500);
  EXPECT_FALSE(fs::exists(LogPath()));
}

TEST_F(AgentSyncE2e, ASilentFirstServerIsPassedOverForTheSecondWhichSetsTheClock) {
  // Nothing answers on 127.0.0.2 at the chronyd's port; 127.0.0.1 does.
  Settings("SyncMethod=4\r\n", ChronydPort(), "127.0.0.2; 127.0.0.1");
  const ULONGLONG started = GetTickCount64();
  StartAgent("/onstart");
  // The first server's whole wait, then up to eight samples two seconds apart.
  ASSERT_TRUE(WaitForLogLines(1, 40000)) << FileBytes(LogPath());
  EXPECT_TRUE(std::regex_match(FileLines(LogPath())[0],
                               std::regex(platform::Utf8ToAnsi(".*  Время успешно синхронизировано"))))
      << FileLines(LogPath())[0];
  // The first server had its whole wait before the second was asked.
  EXPECT_GE(GetTickCount64() - started, 1000u);
}

TEST_F(AgentE2e, ASilentServerGivesTheFailureLineTheErrorBalloonAndTheFlash) {
  Settings("SyncMethod=2\r\nLastTimeOut=300\r\nFlashInterval=30\r\n", SilentPort());
  StartAgent();
  ASSERT_TRUE(WaitForLogLines(1));
  EXPECT_TRUE(std::regex_match(FileLines(LogPath())[0],
                               std::regex(platform::Utf8ToAnsi(".*  Время не синхронизировано"))));
  TTrayIcon::WaitForBalloon(15000);
  // The icon alternates between its two pictures.
  std::set<uint64_t> seen;
  for (int i = 0; i < 20 && seen.size() < 2; ++i) {
    seen.insert(ScreenFingerprint(TrayPicture()));
    Sleep(100);
  }
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_FALSE(TMessageBox::IsOpen("Horalink Agent v1.0", Process()));
}

TEST_F(AgentE2e, TheTrayMenuAndTheDoubleClick) {
  Settings("SyncMethod=4\r\n");
  StartAgent("/onstart");
  ASSERT_TRUE(WaitForLogLines(1));

  icon_->RightClick().Choose(kOpenLog);
  TWindow viewer = agent_->WaitForWindow(kViewerCaption);
  EXPECT_EQ(viewer.Control("Memo1").Text(), platform::AnsiToUtf8(FileBytes(LogPath())));
  ASSERT_TRUE(viewer.Control("Button1").Click());
  EXPECT_TRUE(WaitUntil([&] { return !viewer.Exists(); }));

  icon_->RightClick().Choose(kClearLog);
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(LogPath()) && fs::file_size(LogPath()) == 0; }));
  EXPECT_EQ(FindTopLevelWindow([&](HWND window) { return OwnedBy(window, Process()) && IsWindowVisible(window) &&
                                                         WindowText(window) == kViewerCaption; }),
            nullptr);

  icon_->DoubleClick();
  TWindow empty_viewer = agent_->WaitForWindow(kViewerCaption);
  EXPECT_EQ(empty_viewer.Control("Memo1").Text(), "");
  empty_viewer.Close();

  icon_->RightClick().Choose(kAbout);
  TWindow about = agent_->WaitForWindow(kAboutCaption);
  EXPECT_EQ(about.Control("Label1").Text(), "Horalink Agent  версия 1.0");
  ASSERT_TRUE(about.Control("Button1").Click());
  EXPECT_TRUE(WaitUntil([&] { return !about.Exists(); }));

  // The Configurator beside the Agent (here a stand-in) starts by its full path.
  fs::copy_file(fs::path(Wide(PathNextToTest("gallery.exe"))), install_ / "Horalink.exe");
  icon_->RightClick().Choose(kConfigurator);
  TWindow configurator = TWindow::FindTopLevel("Галерея элементов");
  const DWORD configurator_process = configurator.ProcessId();
  HANDLE started = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, configurator_process);
  ASSERT_NE(started, nullptr);
  TerminateProcess(started, 0);
  WaitForSingleObject(started, 5000);
  CloseHandle(started);

  icon_->RightClick().Choose(kExit);
  ASSERT_TRUE(agent_->WaitForExit());
  EXPECT_EQ(agent_->ExitCode(), 0u);
  EXPECT_FALSE(IsWindow(icon_->CallbackWindow()));
}

// "Настроить дату/время" starts the system's own control.exe by its full
// path: a control.exe planted in the Agent's working folder or beside the
// Agent (the Start menu shortcut's working folder) is never run. The plant
// is the Agent's stand-in, which notes every start in started.txt beside it.
TEST_F(AgentE2e, TheDateAndTimeCommandNeverRunsAPlantedControlProgram) {
  const fs::path stand_in = fs::path(Wide(PathNextToTest("agent_stand_in.exe")));
  for (const fs::path& folder : {working_, install_}) fs::copy_file(stand_in, folder / "control.exe");
  Settings("SyncMethod=0\r\n");
  StartAgent();

  icon_->RightClick().Choose(kDateTime);
  // The launch is over once the Agent answers its menu again; a planted
  // program it started would note its start within seconds.
  icon_->RightClick().Dismiss();
  const auto planted_ran = [&] {
    return fs::exists(working_ / "started.txt") || fs::exists(install_ / "started.txt");
  };
  EXPECT_FALSE(WaitUntil(planted_ran, 5000)) << "a planted control.exe ran";
  icon_->RightClick().Choose(kExit);
  ASSERT_TRUE(agent_->WaitForExit());
}

TEST_F(AgentE2e, AWmCloseToTheTrayWindowEndsTheAgentWithItsWindows) {
  Settings("SyncMethod=0\r\n");
  StartAgent();
  icon_->DoubleClick();
  agent_->WaitForWindow(kViewerCaption);
  const HWND tray_window = FindTopLevelWindow([&](HWND window) {
    return OwnedBy(window, Process()) && ClassName(window) == product::kAgentWindowClass;
  });
  ASSERT_NE(tray_window, nullptr);
  EXPECT_FALSE(IsWindowVisible(tray_window));
  const uint64_t with_icon = ScreenFingerprint(TrayPicture());
  PostMessageW(tray_window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(agent_->WaitForExit());
  EXPECT_EQ(agent_->ExitCode(), 0u);
  // The icon left the notification area with it.
  EXPECT_TRUE(WaitUntil([&] { return ScreenFingerprint(TrayPicture()) != with_icon; }, 3000));
}

// The Agent's hidden tray window, which Windows tells of power events.
HWND TrayWindowOf(DWORD process) {
  return FindTopLevelWindow(
      [&](HWND window) { return OwnedBy(window, process) && ClassName(window) == product::kAgentWindowClass; });
}

// The seconds of the day of a log line's time ("dd.mm.yyyy  h:mm:ss  ...").
int LoggedSecondOfDay(const std::string& line) {
  std::smatch time;
  if (!std::regex_search(line, time, std::regex("  (\\d{1,2}):(\\d{2}):(\\d{2})  "))) return -1;
  return std::stoi(time[1]) * 3600 + std::stoi(time[2]) * 60 + std::stoi(time[3]);
}

TEST_F(AgentSyncE2e, ARunningAgentFollowsASavedSwitchFromManualToA15SecondInterval) {
  Settings("SyncMethod=0\r\n");
  StartAgent();
  Sleep(3000);
  EXPECT_FALSE(fs::exists(LogPath()));
  const ULONGLONG saved = GetTickCount64();
  Settings("SyncMethod=1\r\nMinutesTimerInterval=15\r\n");
  ASSERT_TRUE(WaitForLogLines(1, 30000)) << FileBytes(LogPath());
  EXPECT_LE(GetTickCount64() - saved, 30000u);
  // Then every 15 s, as if it had started in that mode (and each attempt's samples).
  ASSERT_TRUE(WaitForLogLines(2, 40000)) << FileBytes(LogPath());
  const RECT balloon = TTrayIcon::WaitForBalloon(15000);
  TakeScreenshot("agent-switched-to-interval" + DpiSuffix(), Grown(Union(balloon, TrayPicture()), 4));
}

// A UDP port on loopback that takes datagrams and never answers, for as
// long as the object lives: a server that stays silent to the end of a
// long timeout (a closed port would be refused at once).
class TSilentServer {
 public:
  TSilentServer() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    socket_ = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    int length = sizeof address;
    getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~TSilentServer() {
    closesocket(socket_);
    WSACleanup();
  }
  std::string Port() const { return std::to_string(port_); }
  // Whether a datagram has come (it stays unread).
  bool Asked() const {
    u_long waiting = 0;
    return ioctlsocket(socket_, FIONREAD, &waiting) == 0 && waiting > 0;
  }

 private:
  SOCKET socket_ = INVALID_SOCKET;
  unsigned short port_ = 0;
};

// While an attempt waits for a silent server (up to its 9999 ms timeout),
// the tray window answers every message within two seconds (a window that
// waited for the attempt would not answer for ten; two is what a loaded
// machine holds), and a WM_CLOSE ends the Agent without waiting for the
// attempt.
TEST_F(AgentE2e, WhileAnAttemptWaitsOnASilentServerTheWindowAnswersAndACloseEndsTheAgent) {
  TSilentServer server;
  Settings("SyncMethod=4\r\nLastTimeOut=9999\r\n", server.Port());
  StartAgent("/onstart");
  HWND tray_window = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (tray_window = TrayWindowOf(Process())) != nullptr; }, 10000));
  ASSERT_TRUE(WaitUntil([&] { return server.Asked(); }, 10000)) << "the attempt never asked the server";
  const ULONGLONG asked = GetTickCount64();
  ULONGLONG slowest = 0;
  // Messages for two seconds at most, so that the attempt still waits after them.
  for (int i = 0; i < 10 && GetTickCount64() - asked < 2000; ++i) {
    const ULONGLONG sent = GetTickCount64();
    DWORD_PTR answer = 0;
    ASSERT_NE(SendMessageTimeoutW(tray_window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &answer), 0)
        << "no answer within 2 s, message " << i;
    slowest = std::max(slowest, GetTickCount64() - sent);
    Sleep(100);
  }
  EXPECT_LE(slowest, 2000u);
  // The attempt was still waiting all along: no line yet.
  EXPECT_FALSE(fs::exists(LogPath()) && !FileLines(LogPath()).empty()) << FileBytes(LogPath());
  PostMessageW(tray_window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(agent_->WaitForExit(3000));
  EXPECT_LT(GetTickCount64() - asked, 9000u) << "the Agent waited for its attempt";
  EXPECT_EQ(agent_->ExitCode(), 0u);
}

// One Agent per session: a second start ends at once and leaves the first
// with its one tray window.
TEST_F(AgentE2e, ASecondAgentStartEndsAtOnceAndLeavesTheFirst) {
  Settings("SyncMethod=0\r\n");
  StartAgent();
  ASSERT_TRUE(WaitUntil([&] { return TrayWindowOf(Process()) != nullptr; }, 10000));
  TProgram second(Utf8((install_ / "HoralinkAgent.exe").wstring()), "", Utf8(working_.wstring()));
  ASSERT_TRUE(second.WaitForExit(10000)) << "a second Agent runs";
  EXPECT_EQ(second.ExitCode(), 0u);
  EXPECT_TRUE(agent_->Running());
  int tray_windows = 0;
  FindTopLevelWindow([&](HWND window) {
    if (ClassName(window) == product::kAgentWindowClass) ++tray_windows;
    return false;
  });
  EXPECT_EQ(tray_windows, 1);
  EXPECT_FALSE(TMessageBox::IsOpen("Horalink Agent v1.0", second.ProcessId()));
  // Once the first has ended, an Agent starts again.
  icon_->RightClick().Choose(kExit);
  ASSERT_TRUE(agent_->WaitForExit());
  StartAgent();
  EXPECT_TRUE(WaitUntil([&] { return TrayWindowOf(Process()) != nullptr; }, 10000));
}

// An installer's Restart Manager asks the Agent's windows to close for an
// install (ENDSESSION_CLOSEAPP): the Agent agrees, then ends with its icon.
TEST_F(AgentE2e, TheAgentEndsWhenAnInstallerAsksItsWindowToClose) {
  Settings("SyncMethod=0\r\n");
  StartAgent();
  HWND tray_window = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (tray_window = TrayWindowOf(Process())) != nullptr; }, 10000));
  // The icon is drawn once the Agent has answered its menu.
  icon_->RightClick().Dismiss();
  const uint64_t with_icon = ScreenFingerprint(TrayPicture());
  DWORD_PTR agreed = 0;
  ASSERT_NE(SendMessageTimeoutW(tray_window, WM_QUERYENDSESSION, 0, ENDSESSION_CLOSEAPP, SMTO_ABORTIFHUNG, 5000,
                                &agreed),
            0);
  EXPECT_EQ(agreed, static_cast<DWORD_PTR>(TRUE));
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(tray_window, WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP, SMTO_ABORTIFHUNG, 5000, &ignored);
  ASSERT_TRUE(agent_->WaitForExit(5000));
  EXPECT_EQ(agent_->ExitCode(), 0u);
  EXPECT_TRUE(WaitUntil([&] { return ScreenFingerprint(TrayPicture()) != with_icon; }, 3000));
}

// The Agent on a laptop: waking, and failures; a test of its own, for it waits long.
class AgentLaptopE2e : public AgentE2e {};

TEST_F(AgentLaptopE2e, WakingFromSleepBringsOneAttemptAfterTheSettleDelay) {
  // At logon mode, started without /onstart: no attempt of its own.
  Settings("SyncMethod=4\r\n");
  StartAgent();
  // The icon shows before the tray window is made.
  HWND tray_window = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (tray_window = TrayWindowOf(Process())) != nullptr; }, 10000));
  const ULONGLONG woken = GetTickCount64();
  ASSERT_TRUE(PostMessageW(tray_window, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0));
  // The settle delay, then the attempt with its samples.
  ASSERT_TRUE(WaitForLogLines(1, 40000)) << FileBytes(LogPath());
  // The network was given its time to come up first.
  EXPECT_GE(GetTickCount64() - woken, 9000u);
  EXPECT_TRUE(std::regex_match(FileLines(LogPath())[0],
                               std::regex(platform::Utf8ToAnsi(".*  Время успешно синхронизировано"))));
  Sleep(3000);
  EXPECT_EQ(FileLines(LogPath()).size(), 1u);
}

// The Agent's real timer under Wine stretches the interval after failures.
// When each attempt comes, and that a success brings the interval back, is
// pinned on virtual time (AgentTest.FailuresStretchTheIntervalUntilASuccessBringsItBack):
// here only that it happens, with gaps that tell 15 s from 30 s and 30 s
// from 60 s on a loaded machine.
TEST_F(AgentLaptopE2e, FailuresStretchTheInterval) {
  // Every 15 s against a silent port: waits of 15 s, then 30 s.
  Settings("SyncMethod=1\r\nMinutesTimerInterval=15\r\nLastTimeOut=300\r\n", SilentPort());
  StartAgent();
  ASSERT_TRUE(WaitForLogLines(3, 80000)) << FileBytes(LogPath());
  const std::vector<std::string> lines = FileLines(LogPath());
  const std::string failure = platform::Utf8ToAnsi("  Время не синхронизировано");
  for (size_t i = 0; i < 3; ++i) ASSERT_TRUE(lines[i].ends_with(failure)) << lines[i];
  std::vector<int> gaps;
  for (size_t i = 1; i < 3; ++i) gaps.push_back((LoggedSecondOfDay(lines[i]) - LoggedSecondOfDay(lines[i - 1]) + 86400) % 86400);
  // Each wait is counted from the end of an attempt, which takes at most the
  // 0.3 s reply wait; whole seconds on both sides (a second less), and a
  // loaded machine's late timer (up to nine seconds more).
  EXPECT_GE(gaps[0], 14);
  EXPECT_LE(gaps[0], 24);
  EXPECT_GE(gaps[1], 29);
  EXPECT_LE(gaps[1], 39);
}

// A full log opens at its end: the newest line is in view at the bottom of
// the memo, with the caret after it.
TEST_F(AgentE2e, TheViewerOpensAtTheNewestLineOfAFullLog) {
  Settings("SyncMethod=0\r\n");
  {
    std::ofstream log(LogPath(), std::ios::binary);
    for (int line = 1; line <= 1000; ++line) {
      const int seconds = line * 61;
      char time[16];
      std::snprintf(time, sizeof(time), "%d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
      log << platform::Utf8ToAnsi("17.12.2025  " + std::string(time) + "  Время успешно синхронизировано ") << line
          << "\r\n";
    }
  }
  StartAgent();
  icon_->DoubleClick();
  TWindow viewer = agent_->WaitForWindow(kViewerCaption);
  viewer.Sync();
  const HWND memo = viewer.Control("Memo1").Handle();
  ASSERT_EQ(SendMessageW(memo, EM_GETLINECOUNT, 0, 0), 1001) << "1000 lines and the empty one after the last";

  RECT client{};
  GetClientRect(memo, &client);
  const auto top_of_line = [&](int line) {
    const LRESULT first_character = SendMessageW(memo, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
    return static_cast<int>(static_cast<short>(HIWORD(SendMessageW(memo, EM_POSFROMCHAR, first_character, 0))));
  };
  const int line_height = top_of_line(1) - top_of_line(0);
  ASSERT_GT(line_height, 0);
  const auto first_visible = static_cast<int>(SendMessageW(memo, EM_GETFIRSTVISIBLELINE, 0, 0));
  // The newest line (index 999) lies wholly inside the memo's client area.
  const int newest_top = top_of_line(999);
  EXPECT_GE(newest_top, 0);
  EXPECT_LE(newest_top + line_height, client.bottom);
  EXPECT_GE(first_visible, 1000 - client.bottom / line_height) << "the first line shown is near the end";
  const LRESULT selection = SendMessageW(memo, EM_GETSEL, 0, 0);
  // Asked of the window itself: another process's GetWindowTextLength reads no edit text.
  const auto length = static_cast<int>(SendMessageW(memo, WM_GETTEXTLENGTH, 0, 0));
  ASSERT_GT(length, 0);
  EXPECT_EQ(LOWORD(selection), length) << "the caret at the end, nothing selected";
  EXPECT_EQ(HIWORD(selection), length);
  TakeScreenshot("agent-viewer-full-log" + DpiSuffix(), Grown(viewer.ScreenRect(), 2));
  viewer.Close();
  icon_->RightClick().Choose(kExit);
  ASSERT_TRUE(agent_->WaitForExit());
}

// An error box of the Agent is modal to it: with the viewer open, the
// viewer owns the box and takes no input until it is answered; with no
// window shown, the hidden application window owns it. Either way the Agent
// goes on, and a WM_CLOSE to its tray window ends it.
TEST_F(AgentE2e, ErrorBoxesHoldTheAgentsWindowsAndTheAgentStillEndsOnWmClose) {
  Settings("SyncMethod=0\r\n");
  { std::ofstream(LogPath(), std::ios::binary) << "a\r\nb\r\n"; }
  StartAgent();
  icon_->DoubleClick();
  TWindow viewer = agent_->WaitForWindow(kViewerCaption);
  viewer.Sync();
  // The log cannot be written: the viewer's clear fails with the system's reason.
  ASSERT_TRUE(SetFileAttributesW(LogPath().c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(viewer.Control("Button2").Click());
  TMessageBox box = TMessageBox::Find("Horalink Agent v1.0", Process());
  EXPECT_EQ(box.Text().rfind("Cannot create file", 0), 0u) << box.Text();
  EXPECT_EQ(GetWindow(box.Handle(), GW_OWNER), viewer.Handle());
  EXPECT_FALSE(IsWindowEnabled(viewer.Handle()));
  EXPECT_FALSE(viewer.Control("Button1").Click());
  TakeScreenshot("agent-error-box-over-viewer" + DpiSuffix(), Union(viewer.ScreenRect(), box.ScreenRect()));
  box.Press(IDOK);
  EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(viewer.Handle()) != FALSE; }, 5000));
  ASSERT_TRUE(viewer.Control("Button1").Click());
  EXPECT_TRUE(WaitUntil([&] { return !viewer.Exists(); }));

  // No window shown: the tray menu's clear fails the same way.
  icon_->RightClick().Choose(kClearLog);
  TMessageBox hidden_owner = TMessageBox::Find("Horalink Agent v1.0", Process());
  const HWND owner = GetWindow(hidden_owner.Handle(), GW_OWNER);
  ASSERT_NE(owner, nullptr);
  EXPECT_FALSE(IsWindowVisible(owner));
  EXPECT_NE(ClassName(owner), product::kAgentWindowClass) << "the application window, not the tray window";
  hidden_owner.Press(IDOK);
  ASSERT_TRUE(SetFileAttributesW(LogPath().c_str(), FILE_ATTRIBUTE_NORMAL));
  icon_->RightClick().Choose(kClearLog);
  EXPECT_TRUE(WaitUntil([&] { return fs::file_size(LogPath()) == 0; }));

  const HWND tray_window = FindTopLevelWindow([&](HWND window) {
    return OwnedBy(window, Process()) && ClassName(window) == product::kAgentWindowClass;
  });
  ASSERT_NE(tray_window, nullptr);
  PostMessageW(tray_window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(agent_->WaitForExit());
  EXPECT_EQ(agent_->ExitCode(), 0u);
}

// The screenshots to look at, at this prefix's DPI.
class AgentScreens : public AgentE2e {};

TEST_F(AgentScreens, MenuBalloonsViewerAndAbout) {
  Settings("SyncMethod=4\r\n");
  StartAgent("/onstart");
  ASSERT_TRUE(WaitForLogLines(1));
  const RECT info = TTrayIcon::WaitForBalloon(15000);
  TakeScreenshot("agent-balloon-info" + DpiSuffix(), Grown(Union(info, TrayPicture()), 4));

  TPopupMenu menu = icon_->RightClick();
  TakeScreenshot("agent-tray-menu" + DpiSuffix(), Grown(menu.ScreenRect(), 4));
  menu.Choose(kOpenLog);
  TWindow viewer = agent_->WaitForWindow(kViewerCaption);
  viewer.Sync();
  TakeScreenshot("agent-viewer" + DpiSuffix(), Grown(viewer.ScreenRect(), 2));
  viewer.Close();

  icon_->RightClick().Choose(kAbout);
  TWindow about = agent_->WaitForWindow(kAboutCaption);
  about.Sync();
  TakeScreenshot("agent-about" + DpiSuffix(), Grown(about.ScreenRect(), 2));
  about.Close();
  icon_->RightClick().Choose(kExit);
  ASSERT_TRUE(agent_->WaitForExit());

  // A second Agent whose server is silent shows the error balloon.
  Settings("SyncMethod=4\r\nLastTimeOut=300\r\n", SilentPort());
  StartAgent("/onstart");
  const RECT error = TTrayIcon::WaitForBalloon(15000);
  TakeScreenshot("agent-balloon-error" + DpiSuffix(), Grown(Union(error, TrayPicture()), 4));
}

}  // namespace
}  // namespace horalink::e2e
