// Closing windows by class: under Wine it reaches hidden top-level and
// message-only windows of the class, and no others; natively there is nothing to close.
#include <gtest/gtest.h>

#include <memory>

#include "platform/window_closer.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace horalink::platform {
namespace {

#ifdef _WIN32

constexpr wchar_t kClass[] = L"HoralinkWindowCloserTestTarget";
constexpr wchar_t kOtherClass[] = L"HoralinkWindowCloserTestOther";

// How many WM_CLOSE messages the windows of this test received.
int g_close_messages = 0;

LRESULT CALLBACK CountingWindowProc(HWND window, UINT message, WPARAM w_param, LPARAM l_param) {
  if (message == WM_CLOSE) {
    ++g_close_messages;
    return 0;  // kept: the test destroys it
  }
  return DefWindowProcW(window, message, w_param, l_param);
}

void RegisterTestClass(const wchar_t* name) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = CountingWindowProc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = name;
  RegisterClassExW(&window_class);
}

TEST(WindowCloserTest, PostsCloseToHiddenAndMessageOnlyWindowsOfTheClass) {
  RegisterTestClass(kClass);
  RegisterTestClass(kOtherClass);
  HWND hidden = CreateWindowExW(0, kClass, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HWND message_only = CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  HWND other = CreateWindowExW(0, kOtherClass, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hidden, nullptr);
  ASSERT_NE(message_only, nullptr);
  ASSERT_NE(other, nullptr);

  g_close_messages = 0;
  std::unique_ptr<IWindowCloser> closer = CreateWindowCloser();
  EXPECT_EQ(closer->CloseWindowsOfClass("HoralinkWindowCloserTestTarget"), 2);
  // Posted, not sent: nothing arrives until the messages are dispatched.
  EXPECT_EQ(g_close_messages, 0);
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  EXPECT_EQ(g_close_messages, 2);

  DestroyWindow(hidden);
  DestroyWindow(message_only);
  DestroyWindow(other);
  EXPECT_EQ(closer->CloseWindowsOfClass("HoralinkWindowCloserTestTarget"), 0);
}

#else

TEST(WindowCloserTest, ClosesNothingOutsideWindows) {
  EXPECT_EQ(CreateWindowCloser()->CloseWindowsOfClass("HoralinkAgentTrayWindow"), 0);
}

#endif

}  // namespace
}  // namespace horalink::platform
