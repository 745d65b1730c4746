// Horalink.exe under Wine, installed in a temporary folder and driven from
// outside: the settings file it leaves, the Run values of the schedule modes,
// manual synchronisation against chronyd and against a silent port, the
// conversion message, the About window, the Agent's start and unload (with a
// stand-in Agent), the resources of the executable, and screenshots.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver/message_box.h"
#include "driver/program.h"
#include "driver/screenshot.h"
#include "driver/text.h"
#include "driver/wait.h"
#include "driver/window.h"
#include "driver/window_search.h"
#include "platform/window_closer.h"
#include "product/agent_window_class.h"
#include "product/product_info.h"

namespace horalink::e2e {
namespace {

namespace fs = std::filesystem;

constexpr char kCaption[] = "Horalink v1.0 - Конфигуратор";
constexpr char kAboutCaption[] = "О программе...";
constexpr char kRunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kRunKeyWide[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kValueNameWide[] = L"Horalink 1.0";
constexpr unsigned kAboutCommand = 1025;

// The Run value "Horalink 1.0" under a root as it is stored: type and ANSI bytes.
struct TRunValue {
  DWORD Type = 0;
  std::string AnsiData;  // without the terminating zero
  DWORD StoredSize = 0;  // with it
};

std::optional<TRunValue> ReadRunValue(HKEY root) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, kRunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return std::nullopt;
  TRunValue value;
  char data[2048] = {};
  DWORD size = sizeof(data);
  const LONG result = RegQueryValueExA(key, "Horalink 1.0", nullptr, &value.Type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return std::nullopt;
  value.StoredSize = size;
  value.AnsiData.assign(data, size > 0 && data[size - 1] == '\0' ? size - 1 : size);
  return value;
}

void DeleteRunValue(HKEY root) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, kRunKeyWide, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  RegDeleteValueW(key, kValueNameWide);
  RegCloseKey(key);
}

// UTF-8 text in the ANSI code page, as the registry's ANSI functions give it.
std::string Ansi(const std::string& utf8) {
  const std::wstring wide = Wide(utf8);
  const int length = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                         nullptr);
  std::string text(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.c_str(), static_cast<int>(wide.size()), text.data(), length, nullptr, nullptr);
  return text;
}

std::optional<std::string> ReadFileBytes(const fs::path& path) {
  FILE* file = _wfopen(path.c_str(), L"rb");
  if (file == nullptr) return std::nullopt;
  std::string bytes;
  char buffer[4096];
  size_t read = 0;
  while ((read = fread(buffer, 1, sizeof(buffer), file)) > 0) bytes.append(buffer, read);
  fclose(file);
  return bytes;
}

std::string Utf8Path(const fs::path& path) { return Utf8(path.wstring()); }

// A UDP port on loopback that takes datagrams and never answers.
class SilentPort {
 public:
  SilentPort() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    socket_ = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    int length = sizeof(address);
    getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~SilentPort() {
    closesocket(socket_);
    WSACleanup();
  }
  int Port() const { return port_; }

 private:
  SOCKET socket_ = INVALID_SOCKET;
  int port_ = 0;
};

// The Configurator installed in a fresh folder whose name has a blank and
// Cyrillic letters, started from there, and ended with the test; the Run
// values it made are removed afterwards.
class ConfiguratorE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    DeleteRunValue(HKEY_LOCAL_MACHINE);
    DeleteRunValue(HKEY_CURRENT_USER);
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    folder_ = fs::path(temp) / (L"Хоралинк тест " + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                std::to_wstring(++install_count_));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::copy_file(fs::path(Wide(PathNextToTest("Horalink.exe"))), folder_ / L"Horalink.exe");
  }

  void TearDown() override {
    if (program_ && program_->Running()) program_->Terminate();
    // Stand-in Agents left running end with their window.
    for (HWND agent = FindAgentWindow(); agent != nullptr; agent = FindAgentWindow()) {
      PostMessageW(agent, WM_CLOSE, 0, 0);
      WaitUntil([&] { return !IsWindow(agent); }, 5000);
    }
    DeleteRunValue(HKEY_LOCAL_MACHINE);
    DeleteRunValue(HKEY_CURRENT_USER);
    std::error_code ignored;
    for (int attempt = 0; attempt < 20 && fs::exists(folder_); ++attempt) {
      fs::remove_all(folder_, ignored);
      if (fs::exists(folder_)) Sleep(100);
    }
  }

  // Starts the installed Configurator in its folder and waits until it is idle.
  void StartConfigurator() {
    program_ = std::make_unique<TProgram>(Utf8Path(folder_ / L"Horalink.exe"), "", Utf8Path(folder_));
    form_ = std::make_unique<TWindow>(program_->WaitForWindow(kCaption));
    form_->Sync();
  }
  // Presses "Сохранить и закрыть" and waits for the program to end.
  void SaveAndClose() {
    ASSERT_TRUE(Control("Button2").Click());
    ASSERT_TRUE(program_->WaitForExit());
    EXPECT_EQ(program_->ExitCode(), 0u);
  }

  static HWND FindAgentWindow() {
    const std::wstring agent_class = Wide(product::kAgentWindowClass);
    return FindWindowW(agent_class.c_str(), nullptr);
  }

  TWindow& Form() { return *form_; }
  TWindow Control(const std::string& name) { return form_->Control(name); }
  std::string Status() { return Control("StatusBar1").Text(); }
  DWORD Process() const { return program_->ProcessId(); }
  std::string AgentCommand() const { return "\"" + Utf8Path(folder_ / L"HoralinkAgent.exe") + "\""; }
  std::optional<std::string> Settings() const { return ReadFileBytes(folder_ / L"Settings.ini"); }
  std::string SettingsPath() const { return Utf8Path(folder_ / L"Settings.ini"); }
  // The screen's DPI as a name suffix: "96dpi".
  std::string DpiName() { return std::to_string(Form().Dpi()) + "dpi"; }
  // Underlines the access keys, as holding Alt does, for the pictures.
  static void ShowAccessKeys(const TWindow& window) {
    SendMessageW(window.Handle(), WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEACCEL), 0);
    window.Sync();
  }

  fs::path folder_;
  std::unique_ptr<TProgram> program_;
  std::unique_ptr<TWindow> form_;
  static inline int install_count_ = 0;
};

TEST_F(ConfiguratorE2e, FirstStartCreatesTheSettingsFileAndClosingCompletesIt) {
  ASSERT_FALSE(Settings().has_value());
  StartConfigurator();
  EXPECT_EQ(Status(), "Включен режим синхронизации \"Вручную из конфигуратора\"");
  EXPECT_EQ(Control("Edit2").Text(), "123");
  EXPECT_FALSE(Control("Edit2").Enabled());
  EXPECT_TRUE(Control("RadioButton6").Checked());
  EXPECT_EQ(Settings(), "[Settings]\r\nSyncMethod=0\r\n");
  SaveAndClose();
  EXPECT_EQ(Settings(),
            "[Settings]\r\nSyncMethod=0\r\nLastServer=127.0.0.1\r\nLastPort=123\r\nLastTimeOut=1000\r\n"
            "MinutesTimerInterval=600\r\nSyncHours=0\r\nSyncMinutes=00\r\nFlashInterval=5\r\nLogStrQty=1000\r\n"
            "LockPort=1\r\nRegAllUsers=1\r\nShowTrayIcon=1\r\nLog=1\r\n");
}

TEST_F(ConfiguratorE2e, ModesWriteTheRunValueUnderTheChosenRoot) {
  StartConfigurator();
  ASSERT_TRUE(Control("RadioButton2").Click());
  EXPECT_EQ(Status(), "Включен режим синхронизации \"Каждый час\"");
  std::optional<TRunValue> machine = ReadRunValue(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(machine.has_value());
  EXPECT_EQ(machine->Type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(machine->AnsiData, Ansi(AgentCommand()));
  EXPECT_EQ(machine->StoredSize, machine->AnsiData.size() + 1);  // the terminating zero counts
  EXPECT_FALSE(ReadRunValue(HKEY_CURRENT_USER).has_value());
  EXPECT_NE(Settings().value_or("").find("SyncMethod=2\r\n"), std::string::npos);

  // For this user only, at system start.
  ASSERT_TRUE(Control("CheckBox2").Click());
  ASSERT_FALSE(Control("CheckBox2").Checked());
  ASSERT_TRUE(Control("RadioButton4").Click());
  EXPECT_EQ(Status(), "Включен режим синхронизации \"При загрузке системы\"");
  EXPECT_FALSE(ReadRunValue(HKEY_LOCAL_MACHINE).has_value());
  std::optional<TRunValue> user = ReadRunValue(HKEY_CURRENT_USER);
  ASSERT_TRUE(user.has_value());
  EXPECT_EQ(user->Type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(user->AnsiData, Ansi(AgentCommand() + " /onstart"));
  EXPECT_NE(Settings().value_or("").find("SyncMethod=4\r\n"), std::string::npos);

  ASSERT_TRUE(Control("RadioButton6").Click());
  EXPECT_EQ(Status(), "Включен режим синхронизации \"Вручную из конфигуратора\"");
  EXPECT_FALSE(ReadRunValue(HKEY_LOCAL_MACHINE).has_value());
  EXPECT_FALSE(ReadRunValue(HKEY_CURRENT_USER).has_value());
  EXPECT_NE(Settings().value_or("").find("SyncMethod=0\r\n"), std::string::npos);
  SaveAndClose();
}

TEST_F(ConfiguratorE2e, ManualSyncAgainstChronydShowsTheSuccessTextAndBox) {
  const char* port = std::getenv("HORALINK_E2E_SNTP_PORT");
  ASSERT_NE(port, nullptr) << "the runner was not asked for a time server";
  // chronyd serves this machine's own clock, so the time set is the time
  // it already has: the clock does not move.
  StartConfigurator();
  ASSERT_TRUE(Control("CheckBox1").Click());
  TWindow edit = Control("Edit2");
  ASSERT_TRUE(edit.Click());
  ASSERT_TRUE(edit.Type(std::string("\b\b\b") + port));
  ASSERT_EQ(edit.Text(), port);
  // chronyd may take a moment before it serves its local reference.
  bool synchronised = false;
  for (int attempt = 0; attempt < 10 && !synchronised; ++attempt) {
    ASSERT_TRUE(Control("Button1").Click());
    TMessageBox box = TMessageBox::Find("Horalink", Process());
    synchronised = box.Icon() == static_cast<unsigned>(MB_ICONINFORMATION);
    if (synchronised) {
      EXPECT_EQ(box.Text(), "Время синхронизировано успешно");
      EXPECT_EQ(box.ButtonCaptions(), "ОК");
      // Owned by the main window, which it holds while it is open.
      EXPECT_EQ(GetWindow(box.Handle(), GW_OWNER), Form().Handle());
      EXPECT_FALSE(IsWindowEnabled(Form().Handle()));
      TakeScreenshot("configurator-sync-success-box", Grown(box.ScreenRect(), 4));
      TakeScreenshot("configurator-sync-success", Union(Form().ScreenRect(), box.ScreenRect()));
    }
    box.Press(IDOK);
    if (!synchronised) Sleep(500);
  }
  ASSERT_TRUE(synchronised);
  // "Время успешно синхронизировано 17.12.2026 в 10:00:00": the date and time of now.
  SYSTEMTIME now{};
  GetLocalTime(&now);
  char date[16];
  std::snprintf(date, sizeof(date), "%02u.%02u.%04u", now.wDay, now.wMonth, now.wYear);
  const std::string status = Status();
  EXPECT_EQ(status.rfind(std::string("Время успешно синхронизировано ") + date + " в ", 0), 0u) << status;
  SaveAndClose();
}

TEST_F(ConfiguratorE2e, ManualSyncAgainstASilentPortShowsTheFailureTextAndBox) {
  SilentPort silent;
  StartConfigurator();
  ASSERT_TRUE(Control("CheckBox1").Click());
  TWindow edit = Control("Edit2");
  ASSERT_TRUE(edit.Click());
  ASSERT_TRUE(edit.Type("\b\b\b" + std::to_string(silent.Port())));
  const DWORD started = GetTickCount();
  ASSERT_TRUE(Control("Button1").Click());
  TMessageBox box = TMessageBox::Find("Horalink", Process());
  EXPECT_GE(GetTickCount() - started, 900u);  // the timeout field's 1000 ms
  EXPECT_EQ(box.Text(),
            "Время не синхронизировано. Возможно, сейчас сервер времени недоступен. Повторите попытку позже.");
  EXPECT_EQ(box.Icon(), static_cast<unsigned>(MB_ICONERROR));
  EXPECT_EQ(Status(), "Время не синхронизировано ");
  TakeScreenshot("configurator-sync-failure-box", Grown(box.ScreenRect(), 4));
  box.Press(IDOK);
  SaveAndClose();
}

// The box after a failed sync is modal to the program: owned by the window,
// which is disabled while it is open, so that clicks of the mouse on the
// window's buttons do nothing and cannot raise it over the box. After OK the
// same clicks work: another sync, then "Сохранить и закрыть".
TEST_F(ConfiguratorE2e, TheBoxAfterAFailedSyncHoldsTheWindowUntilOk) {
  SilentPort silent;
  StartConfigurator();
  ASSERT_TRUE(Control("CheckBox1").Click());
  TWindow edit = Control("Edit2");
  ASSERT_TRUE(edit.Click());
  ASSERT_TRUE(edit.Type("\b\b\b" + std::to_string(silent.Port())));
  TWindow sync = Control("Button1");
  TWindow save_and_close = Control("Button2");
  ASSERT_TRUE(sync.Click());
  TMessageBox box = TMessageBox::Find("Horalink", Process());
  EXPECT_EQ(GetWindow(box.Handle(), GW_OWNER), Form().Handle());
  EXPECT_FALSE(IsWindowEnabled(Form().Handle()));
  EXPECT_FALSE(sync.Click()) << "the driver reaches no control of a disabled window";

  sync.MouseClick();
  save_and_close.MouseClick();
  const RECT box_rect = box.ScreenRect();
  const POINT box_middle{(box_rect.left + box_rect.right) / 2, (box_rect.top + box_rect.bottom) / 2};
  const auto box_on_top = [&] { return GetAncestor(WindowFromPoint(box_middle), GA_ROOT) == box.Handle(); };
  // Nothing the clicks could have done happens: no end, no second sync, the
  // window stays disabled and under the box.
  const bool something_happened = WaitUntil(
      [&] {
        return !program_->Running() || IsWindowEnabled(Form().Handle()) || !box_on_top() ||
               Status() != "Время не синхронизировано ";
      },
      1500);
  EXPECT_FALSE(something_happened);
  EXPECT_TRUE(program_->Running());
  EXPECT_TRUE(box_on_top());
  EXPECT_TRUE(TMessageBox::IsOpen("Horalink", Process()));
  TakeScreenshot("configurator-sync-failure-modal", Union(Form().ScreenRect(), box.ScreenRect()));
  box.Press(IDOK);
  ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(Form().Handle()) != FALSE; }, 5000));

  // The window takes input again. (The driver's clicks, which a disabled
  // window refuses: a real click at a point of the screen may land on a
  // window of another test running beside this one.)
  ASSERT_TRUE(sync.Click());
  TMessageBox again = TMessageBox::Find("Horalink", Process(), 15000);
  EXPECT_EQ(GetWindow(again.Handle(), GW_OWNER), Form().Handle());
  again.Press(IDOK);
  ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(Form().Handle()) != FALSE; }, 5000));
  ASSERT_TRUE(save_and_close.Click());
  ASSERT_TRUE(program_->WaitForExit());
  EXPECT_EQ(program_->ExitCode(), 0u);
}

// A sync waiting 3 s for a silent server leaves the window answering: the
// button is disabled and the progress text shows meanwhile, a message sent
// from outside is handled at once, and the outcome comes as before.
TEST_F(ConfiguratorE2e, DuringASyncWithASilentServerTheWindowAnswersAndTheButtonWaits) {
  SilentPort silent;
  StartConfigurator();
  ASSERT_TRUE(Control("CheckBox1").Click());
  TWindow port = Control("Edit2");
  ASSERT_TRUE(port.Click());
  ASSERT_TRUE(port.Type("\b\b\b" + std::to_string(silent.Port())));
  TWindow timeout = Control("Edit3");
  ASSERT_TRUE(timeout.Click());
  ASSERT_TRUE(timeout.Type("\b\b\b\b3000"));
  ASSERT_EQ(timeout.Text(), "3000");

  TWindow button = Control("Button1");
  const DWORD started = GetTickCount();
  ASSERT_TRUE(button.Click());
  EXPECT_FALSE(button.Enabled());
  EXPECT_EQ(Status(), "Синхронизация с сервером времени...");
  int answered_during_sync = 0;
  for (int probe = 0; probe < 4; ++probe) {
    DWORD_PTR result = 0;
    const DWORD sent = GetTickCount();
    const LRESULT handled =
        SendMessageTimeoutW(Form().Handle(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 500, &result);
    const DWORD took = GetTickCount() - sent;
    EXPECT_NE(handled, 0) << "probe " << probe << " had no answer within 500 ms";
    EXPECT_LT(took, 500u) << "probe " << probe;
    if (handled != 0 && !button.Enabled() && !TMessageBox::IsOpen("Horalink", Process())) ++answered_during_sync;
    Sleep(250);
  }
  EXPECT_GE(answered_during_sync, 2) << "the probes came after the sync";
  TakeScreenshot("configurator-sync-running", Form().ScreenRect());

  TMessageBox box = TMessageBox::Find("Horalink", Process(), 15000);
  EXPECT_GE(GetTickCount() - started, 2900u);  // the timeout field's 3000 ms
  EXPECT_EQ(box.Text(),
            "Время не синхронизировано. Возможно, сейчас сервер времени недоступен. Повторите попытку позже.");
  EXPECT_EQ(box.Icon(), static_cast<unsigned>(MB_ICONERROR));
  EXPECT_EQ(Status(), "Время не синхронизировано ");
  EXPECT_TRUE(button.Enabled());
  box.Press(IDOK);
  SaveAndClose();
}

// Closed during a sync, the program ends without a box once the exchange has
// given up, and keeps the settings typed.
TEST_F(ConfiguratorE2e, ClosingDuringASyncEndsTheProgramWithoutABox) {
  SilentPort silent;
  StartConfigurator();
  ASSERT_TRUE(Control("CheckBox1").Click());
  TWindow port = Control("Edit2");
  ASSERT_TRUE(port.Click());
  ASSERT_TRUE(port.Type("\b\b\b" + std::to_string(silent.Port())));
  TWindow timeout = Control("Edit3");
  ASSERT_TRUE(timeout.Click());
  ASSERT_TRUE(timeout.Type("\b\b\b\b2000"));
  ASSERT_TRUE(Control("Button1").Click());
  EXPECT_EQ(Status(), "Синхронизация с сервером времени...");
  ASSERT_TRUE(Control("Button2").Click());
  // The window goes at once; the process waits for the exchange's 2000 ms at most.
  EXPECT_TRUE(WaitUntil([&] { return !Form().Exists(); }, 2000));
  bool box_seen = false;
  const bool ended = WaitUntil(
      [&] {
        box_seen = box_seen || TMessageBox::IsOpen("Horalink", Process()) ||
                   TMessageBox::IsOpen("Horalink v1.0", Process());
        return !program_->Running();
      },
      10000);
  ASSERT_TRUE(ended);
  EXPECT_FALSE(box_seen);
  EXPECT_EQ(program_->ExitCode(), 0u);
  const std::optional<std::string> settings = Settings();
  ASSERT_TRUE(settings.has_value());
  EXPECT_NE(settings->find("LastTimeOut=2000"), std::string::npos);
}

TEST_F(ConfiguratorE2e, AnEmptyPortFieldGivesTheConversionMessageWithAFullStop) {
  StartConfigurator();
  const std::string status = Status();
  ASSERT_TRUE(Control("CheckBox1").Click());
  TWindow edit = Control("Edit2");
  ASSERT_TRUE(edit.Click());
  ASSERT_TRUE(edit.Type("\b\b\b"));
  ASSERT_EQ(edit.Text(), "");
  ASSERT_TRUE(Control("Button1").Click());
  TMessageBox box = TMessageBox::Find("Horalink v1.0", Process());
  EXPECT_EQ(box.Text(), "'' is not a valid integer value.");
  EXPECT_EQ(box.Icon(), static_cast<unsigned>(MB_ICONERROR));
  TakeScreenshot("configurator-conversion-error-box", Grown(box.ScreenRect(), 4));
  box.Press(IDOK);
  EXPECT_EQ(Status(), status);
  // An empty port is not saved: the standard one is put back first.
  ASSERT_TRUE(Control("CheckBox1").Click());
  ASSERT_EQ(edit.Text(), "123");
  SaveAndClose();
}

TEST_F(ConfiguratorE2e, AboutOpensFromTheSystemMenuAndClosesEachWay) {
  StartConfigurator();
  // (What the system menu holds is read in the native tests: Wine gives no
  // other process a window's system menu.)
  struct TWay {
    const char* Name;
    void (*Close)(TWindow& about);
  };
  const TWay ways[] = {
      {"OK", [](TWindow& about) { ASSERT_TRUE(about.Control("Button1").Click()); }},
      {"Enter", [](TWindow& about) { about.PressEnter(); }},
      {"Esc", [](TWindow& about) { about.PressEscape(); }},
      {"close box", [](TWindow& about) { about.Close(); }},
  };
  for (const TWay& way : ways) {
    SCOPED_TRACE(way.Name);
    Form().ChooseSystemCommand(kAboutCommand);
    TWindow about = TWindow::FindTopLevel(kAboutCaption, Process());
    about.Sync();
    EXPECT_EQ(about.Control("Label1").Text(), "Horalink 1.0");
    EXPECT_EQ(about.Control("StaticText1").Text(), product::kMakerNoticeLine1);
    EXPECT_FALSE(IsWindowEnabled(Form().Handle()));
    // In the middle of the main window.
    const RECT main = Form().ScreenRect();
    const RECT box = about.ScreenRect();
    EXPECT_NEAR((box.left + box.right) / 2, (main.left + main.right) / 2, 2);
    EXPECT_NEAR((box.top + box.bottom) / 2, (main.top + main.bottom) / 2, 2);
    way.Close(about);
    EXPECT_TRUE(WaitUntil([&] { return !about.Visible(); }, 5000));
    EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(Form().Handle()) != FALSE; }, 5000));
  }
  SaveAndClose();
}

TEST_F(ConfiguratorE2e, StartsTheAgentFromItsFolderAndUnloadsIt) {
  // A stand-in with the Agent's window class in place of HoralinkAgent.exe.
  fs::copy_file(fs::path(Wide(PathNextToTest("agent_stand_in.exe"))), folder_ / L"HoralinkAgent.exe");
  StartConfigurator();
  ASSERT_TRUE(Control("Button4").Click());
  EXPECT_EQ(Status(), "Horalink Agent не запущен");

  ASSERT_TRUE(Control("Button3").Click());
  ASSERT_TRUE(WaitUntil([] { return FindAgentWindow() != nullptr; }));
  // Started without arguments, in the Configurator's working directory.
  const std::string expected_note = "argument=|directory=" + Utf8Path(folder_) + "\r\n";
  ASSERT_TRUE(WaitUntil([&] { return ReadFileBytes(folder_ / L"started.txt").has_value(); }));
  EXPECT_EQ(ReadFileBytes(folder_ / L"started.txt"), expected_note);
  DWORD agent_process = 0;
  GetWindowThreadProcessId(FindAgentWindow(), &agent_process);
  HANDLE agent = OpenProcess(SYNCHRONIZE, FALSE, agent_process);
  ASSERT_NE(agent, nullptr);

  ASSERT_TRUE(Control("Button4").Click());
  EXPECT_EQ(Status(), "Horalink Agent выгружен");
  EXPECT_EQ(WaitForSingleObject(agent, 10000), WAIT_OBJECT_0) << "the Agent did not end";
  CloseHandle(agent);
  ASSERT_TRUE(Control("Button4").Click());
  EXPECT_EQ(Status(), "Horalink Agent не запущен");
  SaveAndClose();
}

TEST_F(ConfiguratorE2e, ExecutableIsAGuiProgramWithTheManifestVersionAndIcons) {
  const std::string exe = PathNextToTest("Horalink.exe");
  const std::optional<std::string> image = ReadFileBytes(fs::path(Wide(exe)));
  ASSERT_TRUE(image.has_value());
  EXPECT_LT(image->size(), 1024u * 1024u);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image->data());
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image->data() + dos->e_lfanew);
  EXPECT_EQ(nt->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
  EXPECT_EQ(nt->FileHeader.PointerToSymbolTable, 0u) << "not stripped";

  HMODULE module = LoadLibraryExW(Wide(exe).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  HRSRC manifest_resource = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
  ASSERT_NE(manifest_resource, nullptr);
  const std::string manifest(static_cast<const char*>(LockResource(LoadResource(module, manifest_resource))),
                             SizeofResource(module, manifest_resource));
  for (const char* part : {"level=\"asInvoker\"", "uiAccess=\"false\"", "Microsoft.Windows.Common-Controls",
                           "version=\"6.0.0.0\"", "PerMonitorV2", "true/pm",
                           "{e2011457-1546-43c5-a5fe-008deee3d3f0}",    // Vista
                           "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}) {  // 10 and 11
    EXPECT_NE(manifest.find(part), std::string::npos) << part;
  }
  // The program's icon at every size the About window and the shell ask for.
  for (int size : {16, 20, 24, 32, 48, 128, 256}) {
    HICON icon = static_cast<HICON>(LoadImageW(module, L"MAINICON", IMAGE_ICON, size, size, 0));
    ASSERT_NE(icon, nullptr) << size;
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bitmap{};
    GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap);
    EXPECT_EQ(bitmap.bmWidth, size);
    EXPECT_EQ(bitmap.bmBitsPixel, 32) << size;
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
  FreeLibrary(module);

  const std::wstring wide_exe = Wide(exe);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(wide_exe.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> version(size);
  ASSERT_TRUE(GetFileVersionInfoW(wide_exe.c_str(), 0, size, version.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(version.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(version.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                             &length));
  EXPECT_EQ(translation[0], 0x0419);
  EXPECT_EQ(translation[1], 1251);
  const auto text = [&](const wchar_t* name) {
    wchar_t* value = nullptr;
    UINT value_length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\041904E3\\") + name;
    if (!VerQueryValueW(version.data(), path.c_str(), reinterpret_cast<void**>(&value), &value_length)) {
      return std::string("(none)");
    }
    return Utf8(value);
  };
  EXPECT_EQ(text(L"FileDescription"), "Horalink");
  EXPECT_EQ(text(L"ProductName"), "Horalink");
  EXPECT_EQ(text(L"InternalName"), "Horalink.exe");
  EXPECT_EQ(text(L"FileVersion"), "1.0.0.0");
  EXPECT_EQ(text(L"ProductVersion"), "1.0.0.0");
  EXPECT_EQ(text(L"CompanyName"), product::kMakerCompany);
  EXPECT_EQ(text(L"LegalCopyright"),
            std::string(product::kMakerNoticeLine1) + " " + product::kMakerNoticeLine2);
  EXPECT_EQ(text(L"OriginalFilename"), "");
}

// The closing service that "Выгрузить" uses, on windows of this test program:
// hidden top-level and message-only windows of the class get WM_CLOSE, posted;
// others do not.
int g_close_messages = 0;

LRESULT CALLBACK CountingWindowProc(HWND window, UINT message, WPARAM w_param, LPARAM l_param) {
  if (message == WM_CLOSE) {
    ++g_close_messages;
    return 0;  // kept: the test destroys it
  }
  return DefWindowProcW(window, message, w_param, l_param);
}

TEST(WindowCloser, PostsCloseToHiddenAndMessageOnlyWindowsOfTheClassOnly) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  for (const wchar_t* name : {L"HoralinkCloserTarget", L"HoralinkCloserOther"}) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = CountingWindowProc;
    window_class.hInstance = instance;
    window_class.lpszClassName = name;
    ASSERT_NE(RegisterClassExW(&window_class), 0);
  }
  HWND hidden = CreateWindowExW(0, L"HoralinkCloserTarget", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                instance, nullptr);
  HWND message_only =
      CreateWindowExW(0, L"HoralinkCloserTarget", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
  HWND other = CreateWindowExW(0, L"HoralinkCloserOther", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                               instance, nullptr);
  ASSERT_NE(hidden, nullptr);
  ASSERT_NE(message_only, nullptr);
  ASSERT_NE(other, nullptr);

  std::unique_ptr<platform::IWindowCloser> closer = platform::CreateWindowCloser();
  EXPECT_EQ(closer->CloseWindowsOfClass("HoralinkCloserTarget"), 2);
  EXPECT_EQ(g_close_messages, 0);  // posted, not sent
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  EXPECT_EQ(g_close_messages, 2);

  DestroyWindow(hidden);
  DestroyWindow(message_only);
  DestroyWindow(other);
  EXPECT_EQ(closer->CloseWindowsOfClass("HoralinkCloserTarget"), 0);
}

// The control that has the keyboard focus in the window's thread.
HWND FocusOf(const TWindow& window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  GetGUIThreadInfo(GetWindowThreadProcessId(window.Handle(), nullptr), &info);
  return info.hwndFocus;
}

// Run at 96 and at 144 DPI (the box's picture at each): 99 hours are refused
// with the window open, the focus on the field and nothing saved; corrected,
// they are saved.
TEST_F(ConfiguratorE2e, HoursOf99AreRefusedWithTheWindowOpen) {
  StartConfigurator();
  const std::optional<std::string> before = Settings();
  TWindow hours = Control("Edit5");
  ASSERT_TRUE(hours.Click());
  ASSERT_TRUE(hours.Type("\b99"));
  ASSERT_EQ(hours.Text(), "99");
  ASSERT_TRUE(Control("Button2").Click());
  TMessageBox box = TMessageBox::Find("Horalink", Process());
  EXPECT_EQ(box.Text(), "Неверное значение в поле \"Каждый день в … ч.\". Введите целое число от 0 до 23.");
  EXPECT_EQ(box.Icon(), static_cast<unsigned>(MB_ICONWARNING));
  TakeScreenshot("configurator-refused-value-" + DpiName(), Grown(box.ScreenRect(), 4));
  box.Press(IDOK);
  Form().Sync();
  EXPECT_TRUE(program_->Running());
  EXPECT_TRUE(Form().Visible());
  EXPECT_EQ(hours.Text(), "99");
  EXPECT_TRUE(WaitUntil([&] { return FocusOf(Form()) == hours.Handle(); }, 5000));
  EXPECT_EQ(Settings(), before);

  ASSERT_TRUE(hours.Type("\b\b7"));
  SaveAndClose();
  EXPECT_NE(Settings().value_or("").find("SyncHours=7\r\n"), std::string::npos);
}

// Run at 96 and at 144 DPI (both boxes' pictures at each): a save into a
// read-only Settings.ini says why, the settings layer's text first, and
// keeps the window with what was typed; once the file may be written, the
// same values are saved.
TEST_F(ConfiguratorE2e, AReadOnlySettingsFileKeepsTheWindowAndItsValues) {
  StartConfigurator();
  TWindow server = Control("Edit1");
  ASSERT_TRUE(server.Click());
  ASSERT_TRUE(server.Type(std::string(9, '\b') + "time.example"));
  TWindow interval = Control("Edit4");
  ASSERT_TRUE(interval.Click());
  SendMessageW(interval.Handle(), EM_SETSEL, 0, -1);  // wherever the click put the caret
  ASSERT_TRUE(interval.Type("900"));
  const std::optional<std::string> before = Settings();
  const std::wstring path = (folder_ / L"Settings.ini").wstring();
  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));

  ASSERT_TRUE(Control("Button2").Click());
  TMessageBox described = TMessageBox::Find("Horalink v1.0", Process());
  EXPECT_EQ(described.Text(), "Unable to write to " + SettingsPath() + ".");
  TakeScreenshot("configurator-unable-to-write-" + DpiName(), Grown(described.ScreenRect(), 4));
  described.Press(IDOK);
  TMessageBox why = TMessageBox::Find("Horalink", Process());
  EXPECT_EQ(why.Text(), "Настройки не сохранены: не удалось записать файл " + SettingsPath() +
                            ". Введенные значения остались в окне. Сохраните их еще раз, когда запись в файл станет "
                            "возможна.");
  EXPECT_EQ(why.Icon(), static_cast<unsigned>(MB_ICONERROR));
  TakeScreenshot("configurator-settings-not-saved-" + DpiName(), Grown(why.ScreenRect(), 4));
  why.Press(IDOK);
  Form().Sync();
  EXPECT_TRUE(program_->Running());
  EXPECT_EQ(server.Text(), "time.example");
  EXPECT_EQ(interval.Text(), "900");
  EXPECT_EQ(Status(), "Настройки не сохранены");
  EXPECT_EQ(Settings(), before);

  ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL));
  SaveAndClose();
  const std::string saved = Settings().value_or("");
  EXPECT_NE(saved.find("LastServer=time.example\r\n"), std::string::npos);
  EXPECT_NE(saved.find("MinutesTimerInterval=900\r\n"), std::string::npos);
}

// A second Configurator started in the same session brings the first to the
// front and ends at once; the first goes on.
TEST_F(ConfiguratorE2e, ASecondConfiguratorBringsTheFirstForwardAndEnds) {
  StartConfigurator();
  ShowWindow(Form().Handle(), SW_MINIMIZE);
  ASSERT_TRUE(WaitUntil([&] { return IsIconic(Form().Handle()) != FALSE; }, 5000));
  TProgram second(Utf8Path(folder_ / L"Horalink.exe"), "", Utf8Path(folder_));
  ASSERT_TRUE(second.WaitForExit());
  EXPECT_EQ(second.ExitCode(), 1u);
  EXPECT_TRUE(WaitUntil([&] { return IsIconic(Form().Handle()) == FALSE; }, 5000));
  EXPECT_TRUE(program_->Running());
  SaveAndClose();
}

// Run at 96 and at 144 DPI: the windows as laid out, scaled, and their pictures.
TEST_F(ConfiguratorE2e, ScreenshotsOfTheWindowsAtTheScreenDpi) {
  StartConfigurator();
  const unsigned dpi = Form().Dpi();
  const char* expected_dpi = std::getenv("HORALINK_E2E_DPI");
  if (expected_dpi != nullptr) {
    ASSERT_EQ(dpi, static_cast<unsigned>(std::atoi(expected_dpi)));
  }
  const auto scaled = [&](int value) { return MulDiv(value, static_cast<int>(dpi), 96); };
  RECT client{};
  GetClientRect(Form().Handle(), &client);
  EXPECT_EQ(client.right, scaled(475));
  EXPECT_EQ(client.bottom, scaled(424));
  const RECT button = Control("Button2").BoundsInParent();
  EXPECT_EQ(button.left, scaled(308));
  EXPECT_EQ(button.top, scaled(369));
  EXPECT_EQ(button.right - button.left, scaled(159));
  const RECT edit = Control("Edit7").BoundsInParent();
  EXPECT_EQ(edit.left, scaled(387));
  EXPECT_EQ(edit.top, scaled(92));
  ShowAccessKeys(Form());
  TakeScreenshot("configurator-main-" + DpiName(), Form().ScreenRect());

  Form().ChooseSystemCommand(kAboutCommand);
  TWindow about = TWindow::FindTopLevel(kAboutCaption, Process());
  about.Sync();
  GetClientRect(about.Handle(), &client);
  EXPECT_EQ(client.right, scaled(382));
  EXPECT_EQ(client.bottom, scaled(200));
  const RECT image = about.Control("Image1").BoundsInParent();
  EXPECT_EQ(image.right - image.left, scaled(128));
  // The description's last word fits in its label.
  const RECT text = about.Control("Label2").BoundsInParent();
  HDC screen = GetDC(nullptr);
  // Tahoma, 11 pixels high at 96 DPI, made here: a font handle is no use in another process.
  HFONT font = CreateFontW(-scaled(11), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma");
  HGDIOBJ old_font = SelectObject(screen, font);
  const std::wstring description = Wide(about.Control("Label2").Text());
  RECT needed{0, 0, text.right - text.left, 0};
  DrawTextW(screen, description.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
  SelectObject(screen, old_font);
  DeleteObject(font);
  ReleaseDC(nullptr, screen);
  EXPECT_LE(needed.bottom, text.bottom - text.top);
  ShowAccessKeys(about);
  TakeScreenshot("configurator-about-" + DpiName(), Grown(about.ScreenRect(), 2));
  about.PressEscape();
  ASSERT_TRUE(WaitUntil([&] { return !about.Visible(); }, 5000));
  SaveAndClose();
}

// Run in a prefix whose registry has Windows' time service
// (make-w32time-prefix.sh), at 96 and at 144 DPI: each Type in turn, the
// line left of the buttons as it reads and fits, and the notice it opens.
class ConfiguratorWindowsTimeE2e : public ConfiguratorE2e {
 protected:
  static constexpr wchar_t kParameters[] = L"SYSTEM\\CurrentControlSet\\Services\\W32Time\\Parameters";

  void SetUp() override {
    ConfiguratorE2e::SetUp();
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    ASSERT_NE(manager, nullptr);
    SC_HANDLE service = OpenServiceW(manager, L"W32Time", SERVICE_QUERY_STATUS);
    CloseServiceHandle(manager);
    ASSERT_NE(service, nullptr) << "this prefix has no W32Time service: make it with make-w32time-prefix.sh";
    CloseServiceHandle(service);
  }
  void TearDown() override {
    SetType(L"NTP");
    ConfiguratorE2e::TearDown();
  }
  static void SetType(const std::wstring& type) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, kParameters, L"Type", REG_SZ, type.c_str(),
                              static_cast<DWORD>((type.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
  }
  // The height the label's text takes, wrapped at its width in Tahoma 11
  // pixels high at 96 DPI, scaled to the window's.
  int TextHeight(const TWindow& label) {
    const RECT bounds = label.BoundsInParent();
    HDC screen = GetDC(nullptr);
    HFONT font = CreateFontW(-MulDiv(11, static_cast<int>(Form().Dpi()), 96), 0, 0, 0, FW_NORMAL, FALSE, FALSE,
                             FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                             DEFAULT_PITCH, L"Tahoma");
    HGDIOBJ old_font = SelectObject(screen, font);
    const std::wstring text = Wide(label.Text());
    RECT needed{0, 0, bounds.right - bounds.left, 0};
    DrawTextW(screen, text.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK);
    SelectObject(screen, old_font);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    return needed.bottom;
  }
};

TEST_F(ConfiguratorWindowsTimeE2e, EachTypeShowsItsLineThatFitsAndOpensTheNotice) {
  struct TCase {
    const wchar_t* type;
    const char* line;  // nullptr: no line
    const char* notice_part;
    const char* picture;
  };
  const TCase cases[] = {
      {L"NTP", "Служба времени Windows тоже ставит часы. Подробнее...",
       "Служба времени Windows тоже синхронизирует часы этого компьютера (сервер time.windows.com).", "ntp"},
      {L"NT5DS", "Часы ставит домен. Подробнее...", "Время членов домена лучше оставить домену", "nt5ds"},
      {L"NoSync", nullptr, nullptr, nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(Utf8(c.type));
    SetType(c.type);
    StartConfigurator();
    const TWindow label = Control("Label11");
    if (c.line == nullptr) {
      EXPECT_FALSE(label.Visible());
      SaveAndClose();
      continue;
    }
    ASSERT_TRUE(label.Visible());
    EXPECT_EQ(label.Text(), c.line);
    const RECT bounds = label.BoundsInParent();
    EXPECT_LE(TextHeight(label), bounds.bottom - bounds.top) << "the line fits in its corner";
    // Left of the buttons, which keep their places.
    EXPECT_LE(bounds.right, Control("Button3").BoundsInParent().left);
    ShowAccessKeys(Form());
    TakeScreenshot(std::string("configurator-w32time-") + c.picture + "-" + DpiName(), Form().ScreenRect());
    ASSERT_TRUE(label.Click());
    TMessageBox box = TMessageBox::Find("Horalink", Process());
    EXPECT_NE(box.Text().find(c.notice_part), std::string::npos) << box.Text();
    EXPECT_EQ(box.Icon(), static_cast<unsigned>(MB_ICONWARNING));
    TakeScreenshot(std::string("configurator-w32time-") + c.picture + "-box-" + DpiName(), Grown(box.ScreenRect(), 4));
    box.Press(IDOK);
    SaveAndClose();
  }
}

}  // namespace
}  // namespace horalink::e2e
