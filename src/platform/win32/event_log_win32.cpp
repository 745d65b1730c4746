// The Windows event log: the source registered on the first event, ReportEventW with UTF-16 strings and the user's SID.
#include <windows.h>
#include <sddl.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/event_log.h"
#include "platform/win32/text_win32.h"

namespace horalink::platform {
namespace {

WORD EventType(TEventLevel level) {
  switch (level) {
    case TEventLevel::Warning:
      return EVENTLOG_WARNING_TYPE;
    case TEventLevel::Error:
      return EVENTLOG_ERROR_TYPE;
    case TEventLevel::Information:
      break;
  }
  return EVENTLOG_INFORMATION_TYPE;
}

class TWin32EventLog final : public IEventLog {
 public:
  explicit TWin32EventLog(const std::string& source) : source_(win32::Utf8ToWide(source)) {}
  ~TWin32EventLog() override {
    if (handle_ != nullptr) DeregisterEventSource(handle_);
  }
  TWin32EventLog(const TWin32EventLog&) = delete;
  TWin32EventLog& operator=(const TWin32EventLog&) = delete;

  void Report(const TEvent& event) override {
    const HANDLE handle = Handle();
    if (handle == nullptr) return;
    std::vector<std::wstring> texts;
    texts.reserve(event.Strings.size());
    for (const std::string& text : event.Strings) texts.push_back(win32::Utf8ToWide(text));
    std::vector<LPCWSTR> pointers;
    for (const std::wstring& text : texts) pointers.push_back(text.c_str());
    // The user the event is about in its user field, so that the viewer
    // shows and filters by it; text that is no SID leaves the field empty.
    PSID user = nullptr;
    if (!event.UserSid.empty() && !ConvertStringSidToSidW(win32::Utf8ToWide(event.UserSid).c_str(), &user)) {
      user = nullptr;
    }
    // No category, no binary data.
    ReportEventW(handle, EventType(event.Level), 0, event.Id, user, static_cast<WORD>(pointers.size()), 0,
                 pointers.empty() ? nullptr : pointers.data(), nullptr);
    if (user != nullptr) LocalFree(user);
  }

 private:
  // Opened on the first event rather than at start, so a program that
  // reports nothing never touches the log. A source not registered opens
  // all the same; the viewer then shows the strings without the message.
  // A failure is tried again at the next event.
  HANDLE Handle() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (handle_ == nullptr) handle_ = RegisterEventSourceW(nullptr, source_.c_str());
    return handle_;
  }

  std::wstring source_;
  std::mutex mutex_;
  HANDLE handle_ = nullptr;
};

}  // namespace

std::unique_ptr<IEventLog> CreateEventLog(const std::string& source) {
  return std::make_unique<TWin32EventLog>(source);
}

}  // namespace horalink::platform
