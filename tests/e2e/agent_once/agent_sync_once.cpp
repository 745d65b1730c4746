// Starts an installed Agent with "/onstart" in its own folder, directly or
// through a launcher program that starts it, waits for the line it adds to
// its log (Log.txt beside it, or the file given with --log: an installed
// Agent's is in the user's profile), writes that line (UTF-8) to a result
// file and unloads the Agent the way the Configurator does. The installer
// test uses it.
// Usage: agent_sync_once.exe [--log LOG_FILE] RESULT_FILE PATH\HoralinkAgent.exe [LAUNCHER.exe]
//   With a launcher, the launcher is started with the Agent's quoted path and
//   "/onstart" as its command-line tail.
// Exit code 0 when the Agent logged a line and ended; the caller judges the line.
#include <windows.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver/program.h"
#include "driver/runner_protocol.h"
#include "driver/text.h"
#include "driver/wait.h"
#include "platform/ansi_code_page.h"
#include "platform/window_closer.h"
#include "product/agent_window_class.h"

namespace horalink::e2e {
namespace {

constexpr int kLogTimeoutMs = 45000;  // a cold prefix, the service's start and the SNTP timeout
constexpr int kUnloadTimeoutMs = 15000;

std::string Folder(const std::string& path) { return path.substr(0, path.find_last_of("\\/") + 1); }

// The complete CR LF lines of a file; none when it is missing.
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream file(std::filesystem::path(Wide(path)), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines;
  for (size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  return lines;
}

bool AgentWindowExists() {
  const std::wstring name = Wide(product::kAgentWindowClass);
  return FindWindowW(name.c_str(), nullptr) != nullptr ||
         FindWindowExW(HWND_MESSAGE, nullptr, name.c_str(), nullptr) != nullptr;
}

void WriteResult(const std::wstring& path, const std::string& text) {
  FILE* file = _wfopen(path.c_str(), L"wb");
  if (file == nullptr) throw std::runtime_error("cannot write " + Utf8(path));
  fprintf(file, "%s\n", text.c_str());
  fclose(file);
}

// Runs the Agent once; returns the line it logged.
std::string SyncOnce(const std::string& agent, const std::string& launcher, const std::string& log_file) {
  const std::string folder = Folder(agent);
  const std::string log = log_file.empty() ? folder + "Log.txt" : log_file;
  const size_t lines_before = Lines(log).size();
  const std::string agent_tail = "/onstart";
  TProgram program = launcher.empty() ? TProgram(agent, agent_tail, folder)
                                      : TProgram(launcher, "\"" + agent + "\" " + agent_tail, folder);
  if (!WaitUntil([&] { return Lines(log).size() > lines_before; }, kLogTimeoutMs)) {
    throw std::runtime_error("the Agent logged nothing in " + log);
  }
  const std::string line = platform::AnsiToUtf8(Lines(log)[lines_before]);
  if (!WaitUntil(AgentWindowExists, kUnloadTimeoutMs)) throw std::runtime_error("the Agent has no tray window");
  platform::CreateWindowCloser()->CloseWindowsOfClass(product::kAgentWindowClass);
  if (!WaitUntil([] { return !AgentWindowExists(); }, kUnloadTimeoutMs)) {
    throw std::runtime_error("the Agent did not unload");
  }
  if (!program.WaitForExit(kUnloadTimeoutMs)) throw std::runtime_error("the started program did not end");
  return line;
}

int Run(int argc, wchar_t** argv) {
  std::string log_file;
  if (argc >= 3 && std::wstring(argv[1]) == L"--log") {
    log_file = Utf8(argv[2]);
    argc -= 2;
    argv += 2;
  }
  if (argc != 3 && argc != 4) {
    fprintf(stderr, "usage: agent_sync_once.exe [--log LOG_FILE] RESULT_FILE PATH\\HoralinkAgent.exe [LAUNCHER.exe]\n");
    return 2;
  }
  try {
    WriteResult(argv[1], SyncOnce(Utf8(argv[2]), argc == 4 ? Utf8(argv[3]) : "", log_file));
    return 0;
  } catch (const std::exception& error) {
    fprintf(stderr, "agent_sync_once: %s\n", error.what());
    WriteResult(argv[1], std::string("(no result: ") + error.what() + ")");
    return 1;
  }
}

}  // namespace
}  // namespace horalink::e2e

int wmain(int argc, wchar_t** argv) {
  const int code = horalink::e2e::Run(argc, argv);
  fflush(stdout);
  horalink::e2e::WriteExitCode(code);
  return code;
}
