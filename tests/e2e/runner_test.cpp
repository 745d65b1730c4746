// What run-e2e.sh gives a test program: the Russian ANSI code page, the
// fixed time zone, a local time server when asked for, and screenshots
// saved as PNG files (or refused, with the reason).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "driver/screenshot.h"
#include "driver/text.h"
#include "platform/system_services.h"
#include "sntp/sntp_client.h"
#include "support/fake_system_clock.h"

namespace horalink::e2e {
namespace {

TEST(RunE2e, RussianCodePageAndMoscowTimeZone) {
  EXPECT_EQ(GetACP(), 1251u);
  TIME_ZONE_INFORMATION zone{};
  GetTimeZoneInformation(&zone);
  EXPECT_EQ(zone.Bias, -180);  // UTC+3, no daylight saving
}

TEST(RunE2e, LocalTimeServerAnswersOnTheGivenPort) {
  const char* port = std::getenv("HORALINK_E2E_SNTP_PORT");
  ASSERT_NE(port, nullptr) << "the runner was not asked for a time server";
  auto network = platform::CreateNetwork();
  testing::FakeSystemClock clock;  // the clock is read, never set
  TIdSNTP client(*network, clock, clock);
  client.Host = "127.0.0.1";
  client.Port = std::atoi(port);
  client.ReceiveTimeout = 500;
  // chronyd may take a moment before it serves its local reference.
  for (int attempt = 0; attempt < 20 && client.LastOutcome() != TQueryOutcome::Usable; ++attempt) {
    client.QueryTime();
  }
  EXPECT_EQ(client.LastOutcome(), TQueryOutcome::Usable);
  EXPECT_TRUE(clock.TimesSet.empty());
}

TEST(RunE2e, ScreenshotIsSavedAsPngAndABadRequestIsRefused) {
  ASSERT_TRUE(ScreenshotsAvailable());
  TakeScreenshot("whole-screen", RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)});
  const wchar_t* artifacts = _wgetenv(L"HORALINK_E2E_ARTIFACTS");
  ASSERT_NE(artifacts, nullptr);
  FILE* png = _wfopen((std::wstring(artifacts) + L"\\whole-screen.png").c_str(), L"rb");
  ASSERT_NE(png, nullptr);
  unsigned char signature[8] = {};
  const size_t read = fread(signature, 1, sizeof(signature), png);
  fclose(png);
  ASSERT_EQ(read, sizeof(signature));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(signature), 8), "\x89PNG\r\n\x1a\n");

  try {
    TakeScreenshot("empty", RECT{10, 10, 10, 10});
    ADD_FAILURE() << "an empty rectangle was accepted";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("malformed request"), std::string::npos) << error.what();
  }
  EXPECT_THROW(TakeScreenshot("../outside", RECT{0, 0, 10, 10}), std::runtime_error);
}

}  // namespace
}  // namespace horalink::e2e
