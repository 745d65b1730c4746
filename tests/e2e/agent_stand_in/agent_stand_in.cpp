// A stand-in for the Agent in the Configurator's end-to-end tests: a hidden
// window of the Agent's window class that ends its program on WM_CLOSE, as
// the Agent's exit command does. Each start appends a line to started.txt
// beside it: its first argument and its working directory.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "product/agent_window_class.h"

namespace {

std::wstring Wide(const char* text) {
  const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
  wide.resize(static_cast<size_t>(length - 1));
  return wide;
}

std::string Utf8(const std::wstring& wide) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, text.data(), length, nullptr, nullptr);
  text.resize(static_cast<size_t>(length - 1));
  return text;
}

// Appends "argument=<first argument>|directory=<working directory>" to started.txt beside the program.
void NoteStart() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  const std::wstring first = count > 1 ? arguments[1] : L"";
  LocalFree(arguments);
  wchar_t directory[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, directory);
  wchar_t self[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring note_path(self, length);
  note_path = note_path.substr(0, note_path.find_last_of(L'\\') + 1) + L"started.txt";
  const std::string line = "argument=" + Utf8(first) + "|directory=" + Utf8(directory) + "\r\n";
  HANDLE file = CreateFileW(note_path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);
}

LRESULT CALLBACK StandInWindowProc(HWND window, UINT message, WPARAM w_param, LPARAM l_param) {
  if (message == WM_CLOSE) {
    DestroyWindow(window);
    return 0;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, w_param, l_param);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  NoteStart();
  const std::wstring class_name = Wide(horalink::product::kAgentWindowClass);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = StandInWindowProc;
  window_class.hInstance = instance;
  window_class.lpszClassName = class_name.c_str();
  RegisterClassExW(&window_class);
  if (CreateWindowExW(0, class_name.c_str(), L"", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr) ==
      nullptr) {
    return 1;
  }
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}
