// Screenshots of the program under test, taken by run-e2e.sh on request.
#include "driver/screenshot.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "driver/text.h"
#include "driver/wait.h"

namespace horalink::e2e {
namespace {

// Asks an outside runner for pictures by way of files in the folder that HORALINK_E2E_SHOTS names.
// TakeScreenshot leaves a request there, polls for the answer file and turns any answer but "ok"
// into an exception. An unset variable gives an empty folder name, and that is how
// ScreenshotsAvailable and TakeScreenshot tell that no runner is there. The rectangle helpers at
// the end work without the runner.
std::wstring ShotsFolder() {
  const wchar_t* folder = _wgetenv(L"HORALINK_E2E_SHOTS");
  return folder != nullptr ? std::wstring(folder) : std::wstring();
}

// The name becomes part of the file names and the first field of a request line split by spaces,
// so neither a path separator nor a space may pass.
bool ValidName(const std::string& name) {
  if (name.empty()) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.';
  });
}

// A file that is missing or still empty gives an empty string, which the caller's poll reads as
// "not answered yet". At most 511 bytes are read.
std::string ReadFirstLine(const std::wstring& path) {
  FILE* file = _wfopen(path.c_str(), L"rb");
  if (file == nullptr) return {};
  char line[512] = {};
  const size_t n = fread(line, 1, sizeof(line) - 1, file);
  fclose(file);
  std::string text(line, n);
  return text.substr(0, text.find_first_of("\r\n"));
}

}  // namespace

bool ScreenshotsAvailable() { return !ShotsFolder().empty(); }

void TakeScreenshot(const std::string& name, const RECT& rect) {
  const std::wstring folder = ShotsFolder();
  if (folder.empty()) throw std::runtime_error("screenshots are taken only under run-e2e.sh");
  if (!ValidName(name)) throw std::runtime_error("bad screenshot name \"" + name + "\"");
  // Wine hands a window's drawing to the X server a moment after the
  // program painted it.
  Sleep(300);
  const std::wstring base = folder + L"\\" + Wide(name);
  const std::wstring request = base + L".req";
  const std::wstring answer = base + L".done";
  // An answer left from an earlier request of the same name would otherwise end the wait at once.
  DeleteFileW(answer.c_str());
  const std::wstring partial = request + L".tmp";
  FILE* file = _wfopen(partial.c_str(), L"wb");
  if (file == nullptr) throw std::runtime_error("cannot write the screenshot request " + Utf8(request));
  // Sent as left, top, width and height: {10, 20, 110, 70} goes out as 10 20 100 50.
  fprintf(file, "%s %ld %ld %ld %ld\n", name.c_str(), rect.left, rect.top, rect.right - rect.left,
          rect.bottom - rect.top);
  fclose(file);
  // The runner sees the request only once it is complete.
  if (!MoveFileExW(partial.c_str(), request.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    throw std::runtime_error("cannot place the screenshot request " + Utf8(request));
  }
  std::string result;
  // On timeout result stays empty, which becomes "no answer from the runner" below.
  WaitUntil([&] { return !(result = ReadFirstLine(answer)).empty(); }, 30000);
  DeleteFileW(answer.c_str());
  if (result != "ok") {
    throw std::runtime_error("screenshot " + name + ": " + (result.empty() ? "no answer from the runner" : result));
  }
}

RECT Union(const RECT& a, const RECT& b) {
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

RECT Grown(const RECT& rect, int margin) {
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  return RECT{std::max(0L, rect.left - margin), std::max(0L, rect.top - margin),
              std::min(static_cast<LONG>(width), rect.right + margin),
              std::min(static_cast<LONG>(height), rect.bottom + margin)};
}

}  // namespace horalink::e2e
