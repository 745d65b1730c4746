// horalink-sync's defaults from Settings.ini: read as the Agent reads them, and
// the command-line options still win.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/system_services.h"
#include "settings/ini_file.h"
#include "support/fake_file_system.h"
#include "support/fake_services.h"
#include "support/fake_system_clock.h"
#include "support/scripted_sntp_server.h"
#include "sync_tool/sync_tool.h"

namespace horalink::sync_tool {
namespace {

// This one string both keys the fake file system and names the file to TIniFile, so a case's text
// is found only while the two agree.
constexpr const char* kPath = "C:\\Tools\\Settings.ini";

TEST(ServerDefaultsTest, AreReadAsTheAgentReadsThem) {
  struct Case {
    const char* file;  // nullptr: no file
    std::string server;
    int port;
    int timeout_ms;
  };
  // Each key falls back on its own: an empty or malformed LastPort ("12x") gives 123, not 12,
  // while an empty LastServer is kept as empty. A leading zero does not mean octal, so "010" is
  // 10, not 8.
  const Case cases[] = {
      {nullptr, "127.0.0.1", 123, 1000},
      {"[Settings]\r\nLastServer=time.local\r\nLastPort=1123\r\nLastTimeOut=250\r\n", "time.local", 1123, 250},
      {"[Settings]\r\nLastServer=\r\nLastPort=\r\nLastTimeOut=0x3E8\r\n", "", 123, 1000},
      {"[Settings]\r\nLastPort=12x\r\nLastTimeOut=010\r\n", "127.0.0.1", 123, 10},
      {"[Other]\r\nLastServer=elsewhere\r\n", "127.0.0.1", 123, 1000},
  };
  for (const Case& c : cases) {
    testing::FakeFileSystem files;
    // A null entry leaves the map without the path, which is a missing file rather than an empty
    // one.
    if (c.file != nullptr) files.Files[kPath] = c.file;
    const TServerDefaults defaults = ReadServerDefaults(settings::TIniFile(files, kPath));
    const std::string label = c.file == nullptr ? "(no file)" : c.file;
    EXPECT_EQ(defaults.Server, c.server) << label;
    EXPECT_EQ(defaults.Port, c.port) << label;
    EXPECT_EQ(defaults.TimeoutMs, c.timeout_ms) << label;
  }
}

TEST(ServerDefaultsTest, TheFileChoosesTheServerAndTheOptionsStillWin) {
  // Declared before the servers built on it, so it is destroyed after them.
  auto network = platform::CreateNetwork();
  testing::ScriptedSntpServer from_file(*network);
  testing::ScriptedSntpServer from_option(*network);
  testing::FakeSystemClock clock;
  testing::FakeFileSystem files;
  // The scripted server's port is known only once it exists, so the file's text is put together
  // here.
  files.Files[kPath] = "[Settings]\r\nLastServer=127.0.0.1\r\nLastPort=" + std::to_string(from_file.Port()) +
                       "\r\nLastTimeOut=300\r\n";
  const TServerDefaults defaults = ReadServerDefaults(settings::TIniFile(files, kPath));
  std::ostringstream out, err;

  EXPECT_EQ(RunSyncTool({}, defaults, *network, clock, clock, testing::kTestClockFloor, out, err), kExitUsable) << err.str();
  EXPECT_EQ(from_file.Requests().size(), 1u);
  EXPECT_NE(out.str().find("127.0.0.1 (127.0.0.1) port " + std::to_string(from_file.Port())), std::string::npos)
      << out.str();

  // Only the port is overridden; address and timeout still come from the file. The streams are not
  // cleared, so out now holds both runs' text.
  EXPECT_EQ(RunSyncTool({"--port", std::to_string(from_option.Port())}, defaults, *network, clock, clock, testing::kTestClockFloor, out, err),
            kExitUsable)
      << err.str();
  EXPECT_EQ(from_option.Requests().size(), 1u);
  // Requests accumulate over both runs, so a count still at 1 shows that the second run did not
  // reach this server.
  EXPECT_EQ(from_file.Requests().size(), 1u);
}

}  // namespace
}  // namespace horalink::sync_tool
