// without_time_privilege.exe [--no-wait] <program> [args...]: starts a program
// with this process's token less the system-time privilege, as a standard
// user's program runs on current Windows. Waits for it and exits with its
// exit code; with --no-wait, prints its process id and exits 0 at once.
// A test tool, not shipped.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kToolFailed = 125;

// One argument quoted for a command line, so the child's parser gets it back unchanged.
std::wstring Quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled, and the quote escaped.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');  // before the closing quote
  return quoted + L"\"";
}

int Fail(const char* what) {
  std::fprintf(stderr, "without_time_privilege: %s failed (error %lu)\n", what, GetLastError());
  return kToolFailed;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int first = 1;
  const bool wait = !(argc > 1 && std::wstring(argv[1]) == L"--no-wait");
  if (!wait) first = 2;
  if (first >= argc) {
    std::fprintf(stderr, "usage: without_time_privilege.exe [--no-wait] <program> [args...]\n");
    return kToolFailed;
  }
  std::wstring command_line;
  for (int i = first; i < argc; ++i) command_line += (i > first ? L" " : L"") + Quoted(argv[i]);

  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY | TOKEN_QUERY, &token)) {
    return Fail("OpenProcessToken");
  }
  LUID_AND_ATTRIBUTES removed {};
  if (!LookupPrivilegeValueW(nullptr, L"SeSystemtimePrivilege", &removed.Luid)) return Fail("LookupPrivilegeValue");
  HANDLE restricted = nullptr;
  if (!CreateRestrictedToken(token, 0, 0, nullptr, 1, &removed, 0, nullptr, &restricted)) {
    return Fail("CreateRestrictedToken");
  }

  STARTUPINFOW startup {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process {};
  if (!CreateProcessAsUserW(restricted, nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &process)) {
    return Fail("CreateProcessAsUser");
  }
  CloseHandle(process.hThread);
  CloseHandle(restricted);
  CloseHandle(token);
  if (!wait) {
    std::printf("%lu\n", process.dwProcessId);
    CloseHandle(process.hProcess);
    return 0;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exit_code = kToolFailed;
  GetExitCodeProcess(process.hProcess, &exit_code);
  CloseHandle(process.hProcess);
  return static_cast<int>(exit_code);
}
