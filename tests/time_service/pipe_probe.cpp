// time_service_probe.exe: a raw client of the time service's pipe for the
// Wine test; sends given bytes and prints what came back, or holds the pipe
// silent (once, or again each time it is dropped), or floods it with
// requests, or prints the pipe's security descriptor or the privileges left
// in the service's token, or holds the pipe's name as another program would.
// hold and flood go on until STOP_FILE exists (60 s at most); send-after
// and flood-after print READY and start once GO_FILE exists, so the test can
// start the program early and time the requests alone.
// send prints the probe's own process id and user SID first (CLIENT).
// anonymous sends as a client that lets the service learn nothing of it.
// crowd opens N silent clients at once, prints how many the service keeps,
// and while they stay sends TEXT anonymously. early says whether this system
// lets a pipe server impersonate its client before it has read from it.
// Usage: time_service_probe send TEXT | send-after GO_FILE TEXT | send-and-close TEXT | silent |
//        hold STOP_FILE | flood STOP_FILE | flood-after GO_FILE STOP_FILE | security | privileges |
//        squat MS | anonymous TEXT | crowd N TEXT | early
// TEXT takes \n, \r, \\ and \xHH escapes.
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const wchar_t kPipe[] = LR"(\\.\pipe\HoralinkTimeService)";

std::string Unescape(const char* text) {
  std::string bytes;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p != '\\' || p[1] == '\0') {
      bytes += *p;
      continue;
    }
    ++p;
    if (*p == 'n') bytes += '\n';
    else if (*p == 'r') bytes += '\r';
    else if (*p == 'x' && p[1] != '\0' && p[2] != '\0') {
      bytes += static_cast<char>(std::strtol(std::string(p + 1, 2).c_str(), nullptr, 16));
      p += 2;
    } else bytes += *p;
  }
  return bytes;
}

// Opens the pipe, waiting while every instance serves someone else; flags
// are CreateFile's (the impersonation level the client allows).
HANDLE Connect(DWORD flags = 0) {
  const ULONGLONG give_up = GetTickCount64() + 20000;
  while (GetTickCount64() < give_up) {
    HANDLE pipe = CreateFileW(kPipe, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, flags, nullptr);
    if (pipe != INVALID_HANDLE_VALUE) return pipe;
    const DWORD error = GetLastError();
    if (error == ERROR_PIPE_BUSY) WaitNamedPipeW(kPipe, 1000);
    else Sleep(100);
  }
  std::printf("CONNECT-FAILED %lu\n", GetLastError());
  std::exit(2);
}

void Send(HANDLE pipe, const std::string& bytes) {
  DWORD written = 0;
  if (!WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
    std::printf("WRITE-FAILED %lu\n", GetLastError());
  }
}

// Reads until the service closes the connection; prints the bytes and the time it took.
int PrintReply(HANDLE pipe) {
  const ULONGLONG start = GetTickCount64();
  std::string reply;
  char buffer[256];
  DWORD got = 0;
  while (reply.find('\n') == std::string::npos && ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    reply.append(buffer, got);
  }
  const DWORD error = reply.empty() ? GetLastError() : 0;
  std::string shown;  // the line end shown as \n, so the reply stays on one line
  for (char c : reply) shown += c == '\n' ? std::string("\\n") : std::string(1, c);
  std::printf("REPLY [%s] error %lu after %llu ms\n", shown.c_str(), error, GetTickCount64() - start);
  return 0;
}

int PrintSecurity(HANDLE pipe) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD error = GetSecurityInfo(pipe, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                      nullptr, nullptr, &descriptor);
  if (error != ERROR_SUCCESS) {
    std::printf("SECURITY-FAILED %lu\n", error);
    return 1;
  }
  LPSTR text = nullptr;
  ConvertSecurityDescriptorToStringSecurityDescriptorA(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                       &text, nullptr);
  std::printf("SDDL %s\n", text != nullptr ? text : "(none)");
  DWORD flags = 0, out_size = 0, in_size = 0, instances = 0;
  if (GetNamedPipeInfo(pipe, &flags, &out_size, &in_size, &instances)) {
    std::printf("PIPE flags %lu instances %lu\n", flags, instances);
  }
  LocalFree(text);
  LocalFree(descriptor);
  return 0;
}

// Prints the names of the privileges left in the running service's token.
int PrintServicePrivileges() {
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  SC_HANDLE service = manager ? OpenServiceW(manager, L"HoralinkTimeService", SERVICE_QUERY_STATUS) : nullptr;
  SERVICE_STATUS_PROCESS status {};
  DWORD bytes = 0;
  const bool known = service && QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status),
                                                     sizeof status, &bytes);
  if (service) CloseServiceHandle(service);
  if (manager) CloseServiceHandle(manager);
  HANDLE process = known ? OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, status.dwProcessId) : nullptr;
  HANDLE token = nullptr;
  if (process == nullptr || !OpenProcessToken(process, TOKEN_QUERY, &token)) {
    std::printf("PRIVILEGES-FAILED %lu\n", GetLastError());
    return 1;
  }
  GetTokenInformation(token, TokenPrivileges, nullptr, 0, &bytes);
  std::string buffer(bytes, '\0');
  std::string names;
  if (GetTokenInformation(token, TokenPrivileges, buffer.data(), bytes, &bytes)) {
    const auto* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer.data());
    for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
      LUID luid = privileges->Privileges[i].Luid;
      char name[128];
      DWORD length = sizeof name;
      if (LookupPrivilegeNameA(nullptr, &luid, name, &length)) names += std::string(" ") + name;
    }
  }
  CloseHandle(token);
  CloseHandle(process);
  std::printf("PRIVILEGES%s\n", names.c_str());
  return 0;
}

constexpr ULONGLONG kLongestRunMs = 60000;

bool Exists(const char* path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// Prints READY and waits for go_file (60 s at most).
void WaitForGo(const char* go_file) {
  std::printf("READY\n");
  std::fflush(stdout);
  const ULONGLONG give_up = GetTickCount64() + kLongestRunMs;
  while (!Exists(go_file) && GetTickCount64() < give_up) Sleep(10);
}

// Keeps one instance of the pipe connected and silent until stop_file
// exists: connects again each time the service drops it. Prints HOLDING
// once connected, then how many times it connected.
int Hold(const char* stop_file) {
  const ULONGLONG end = GetTickCount64() + kLongestRunMs;
  int holds = 0;
  while (GetTickCount64() < end && !Exists(stop_file)) {
    HANDLE pipe = Connect();
    if (holds++ == 0) {
      std::printf("HOLDING\n");
      std::fflush(stdout);
    }
    char buffer[64];
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr)) {
    }
    CloseHandle(pipe);
  }
  std::printf("HELD %d times\n", holds);
  return 0;
}

// Connects, sends a request the service refuses, reads the reply and closes,
// again and again until stop_file exists. Prints FLOODING after the first
// reply, then how many replies came.
int Flood(const char* stop_file) {
  const ULONGLONG end = GetTickCount64() + kLongestRunMs;
  int replies = 0;
  while (GetTickCount64() < end && !Exists(stop_file)) {
    HANDLE pipe = Connect();
    Send(pipe, "PING\n");
    char buffer[256];
    DWORD got = 0;
    if (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0 && replies++ == 0) {
      std::printf("FLOODING\n");
      std::fflush(stdout);
    }
    CloseHandle(pipe);
  }
  std::printf("FLOODED %d replies\n", replies);
  return 0;
}

// True while the service has not dropped the client's end.
bool StillConnected(HANDLE pipe) { return PeekNamedPipe(pipe, nullptr, 0, nullptr, nullptr, nullptr) != 0; }

// Opens count silent clients at once; 0.8 s later, when the service has
// dropped all but the ones it keeps (it drops the others at once, and a
// silent one it keeps only after 2 s), prints how many it keeps, and while
// those stay sends text as an anonymous client and prints its reply.
int Crowd(int count, const std::string& text) {
  std::vector<HANDLE> pipes;
  for (int i = 0; i < count; ++i) pipes.push_back(Connect());
  Sleep(800);
  int kept = 0;
  for (HANDLE pipe : pipes) kept += StillConnected(pipe) ? 1 : 0;
  std::printf("KEPT %d of %d\n", kept, count);
  std::fflush(stdout);
  const ULONGLONG connecting = GetTickCount64();
  HANDLE other = Connect(SECURITY_SQOS_PRESENT | SECURITY_ANONYMOUS);
  std::printf("CONNECTED after %llu ms\n", GetTickCount64() - connecting);
  Send(other, Unescape(text.c_str()));
  const int status = PrintReply(other);
  CloseHandle(other);
  for (HANDLE pipe : pipes) CloseHandle(pipe);
  return status;
}

// Whether a pipe server here can impersonate its client before reading from
// it: a pipe of the probe's own, a client that connects and writes nothing.
int PrintEarlyImpersonation() {
  const wchar_t name[] = LR"(\\.\pipe\HoralinkProbeEarly)";
  HANDLE server = CreateNamedPipeW(name, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 512, 512, 0, nullptr);
  if (server == INVALID_HANDLE_VALUE) {
    std::printf("EARLY-FAILED %lu\n", GetLastError());
    return 1;
  }
  HANDLE client = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
  const BOOL connected = ConnectNamedPipe(server, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED;
  const BOOL impersonated = connected && ImpersonateNamedPipeClient(server);
  const DWORD error = impersonated ? 0 : GetLastError();
  HANDLE token = nullptr;
  const BOOL opened = impersonated && OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token);
  if (impersonated) RevertToSelf();
  if (opened) CloseHandle(token);
  std::printf("EARLY-IMPERSONATION %s %lu\n", opened ? "yes" : "no", error);
  if (client != INVALID_HANDLE_VALUE) CloseHandle(client);
  CloseHandle(server);
  return 0;
}

// This process's user as SID text; "?" when it cannot be read.
std::string OwnUserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return "?";
  DWORD bytes = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &bytes);
  std::string sid = "?";
  std::string buffer(bytes, '\0');
  char* text = nullptr;
  if (bytes != 0 && GetTokenInformation(token, TokenUser, buffer.data(), bytes, &bytes) &&
      ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
    sid = text;
    LocalFree(text);
  }
  CloseHandle(token);
  return sid;
}

}  // namespace

int main(int argc, char** argv) {
  std::string command = argc > 1 ? argv[1] : "";
  if (command == "privileges") return PrintServicePrivileges();
  if (command == "squat" && argc > 2) {
    // Another program holding the pipe's name before the service starts.
    HANDLE squatter = CreateNamedPipeW(kPipe, PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT,
                                       PIPE_UNLIMITED_INSTANCES, 512, 512, 0, nullptr);
    std::printf(squatter == INVALID_HANDLE_VALUE ? "SQUAT-FAILED\n" : "SQUATTING\n");
    std::fflush(stdout);
    Sleep(static_cast<DWORD>(std::atoi(argv[2])));
    return 0;
  }
  if (command == "hold" && argc > 2) return Hold(argv[2]);
  if (command == "crowd" && argc > 3) return Crowd(std::atoi(argv[2]), argv[3]);
  if (command == "early") return PrintEarlyImpersonation();
  if (command == "flood" && argc > 2) return Flood(argv[2]);
  if (command == "flood-after" && argc > 3) {
    WaitForGo(argv[2]);
    return Flood(argv[3]);
  }
  const char* text = argc > 2 ? argv[2] : "";
  if (command == "send-after" && argc > 3) {
    WaitForGo(argv[2]);
    command = "send";
    text = argv[3];
  }
  const ULONGLONG connecting = GetTickCount64();
  HANDLE pipe = Connect(command == "anonymous" ? SECURITY_SQOS_PRESENT | SECURITY_ANONYMOUS : 0);
  int status = 0;
  if (command == "send" && argc > 2) {
    // Who this client is, for the events the service writes about it.
    std::printf("CLIENT %lu %s\n", GetCurrentProcessId(), OwnUserSid().c_str());
    std::printf("CONNECTED after %llu ms\n", GetTickCount64() - connecting);
    Send(pipe, Unescape(text));
    std::printf("SENT\n");
    std::fflush(stdout);
    status = PrintReply(pipe);
  } else if (command == "anonymous" && argc > 2) {
    Send(pipe, Unescape(text));
    status = PrintReply(pipe);
  } else if (command == "send-and-close" && argc > 2) {
    Send(pipe, Unescape(argv[2]));
    std::printf("CLOSED\n");
  } else if (command == "silent") {
    status = PrintReply(pipe);  // says nothing; what comes is the service dropping it
  } else if (command == "security") {
    status = PrintSecurity(pipe);
  } else {
    std::printf("usage: time_service_probe send TEXT | send-after GO_FILE TEXT | send-and-close TEXT | silent | "
                "hold STOP_FILE | flood STOP_FILE | flood-after GO_FILE STOP_FILE | security | privileges | "
                "squat MS | anonymous TEXT | crowd N TEXT | early\n");
    status = 2;
  }
  CloseHandle(pipe);
  return status;
}
