// The programs' reading of the time service's reply from pipe pieces, and
// how long they wait for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/time_service_client.h"
#include "platform/time_service_reply_reader.h"

namespace horalink::platform {
namespace {

using TState = TTimeServiceReplyReader::TState;

struct TReaderCase {
  const char* Name;
  std::vector<std::string> Pieces;
  TState State;
  bool HasReply;  // a reply of the protocol came
  bool Ok;        // and it was OK
};

TEST(TimeServiceReplyReader, PiecesMakeOneLineOrAreRefused) {
  // A line of exactly the reply's limit is read (and then judged by the protocol).
  const std::string longest = std::string(kMaxReplyBytes - 1, 'x') + "\n";
  const TReaderCase cases[] = {
      {"ok in one piece", {"OK 0.250000 0.010000\n"}, TState::Complete, true, true},
      {"ok byte by byte", {"O", "K", " ", "1", ".", "0", " ", "2", ".", "0", "\n"}, TState::Complete, true, true},
      {"refusal", {"REFUSED not-", "allowed\n"}, TState::Complete, true, false},
      {"empty pieces change nothing", {"", "OK 1.0 2.0", "", "\n"}, TState::Complete, true, true},
      {"no line end yet", {"OK 1.0 2.0"}, TState::NeedMore, false, false},
      {"nothing at all", {}, TState::NeedMore, false, false},
      {"complete but not the protocol", {"HELLO\n"}, TState::Complete, false, false},
      {"unknown refusal word", {"REFUSED because\n"}, TState::Complete, false, false},
      {"bytes after the line end, same piece", {"OK 1.0 2.0\nOK 3.0 4.0\n"}, TState::Invalid, false, false},
      {"bytes after the line end, next piece", {"OK 1.0 2.0\n", "x"}, TState::Invalid, false, false},
      {"line of the longest length", {longest}, TState::Complete, false, false},
      {"one byte over the limit", {longest.substr(0, 40), "x" + longest.substr(40)}, TState::Invalid, false, false},
      {"endless line", {std::string(kMaxReplyBytes, 'O'), "K"}, TState::Invalid, false, false},
  };
  for (const TReaderCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTimeServiceReplyReader reader;
    for (const std::string& piece : c.Pieces) reader.Add(piece);
    EXPECT_EQ(reader.State(), c.State);
    const auto reply = reader.Reply();
    EXPECT_EQ(reply.has_value(), c.HasReply);
    if (reply) {
      EXPECT_EQ(reply->Ok, c.Ok);
    }
  }
}

TEST(TimeServiceReplyReader, OkCarriesOffsetAndDelay) {
  TTimeServiceReplyReader reader;
  reader.Add("OK -0.125000 ");
  reader.Add("0.003000\n");
  const auto reply = reader.Reply();
  ASSERT_TRUE(reply.has_value());
  EXPECT_TRUE(reply->Ok);
  EXPECT_DOUBLE_EQ(reply->OffsetSeconds, -0.125);
  EXPECT_DOUBLE_EQ(reply->DelaySeconds, 0.003);
}

// The wait covers an exchange with the same server running ahead and this
// one, each as long as the service waits for it (the client's timeout, one
// second for 0 or less, never above the service's own cap of five seconds),
// and five seconds besides: never the client's timeout alone.
TEST(TimeServiceReplyDeadline, TwoExchangesAsTheServiceCapsThemAndFiveSeconds) {
  const std::pair<int, int64_t> cases[] = {
      {1000, 7000}, {250, 5500}, {0, 7000}, {-3, 7000}, {4999, 14998}, {5000, 15000}, {5001, 15000},
      {9999, 15000}, {2147483647, 15000},
  };
  for (const auto& [timeout, deadline] : cases) {
    EXPECT_EQ(TimeServiceReplyDeadlineMs(timeout), deadline) << timeout;
  }
}

#ifndef _WIN32
// Without a service manager nothing is installed and nothing is asked.
TEST(TimeServiceLink, PosixHasNoService) {
  auto link = CreateTimeServiceLink();
  EXPECT_FALSE(link->IsInstalled());
  EXPECT_FALSE(link->SyncClock("127.0.0.1", 123, 1000));
  EXPECT_EQ(AskTimeService(kTimeServicePipeName, 1, "SYNC 127.0.0.1 123 1000\n", 100), std::nullopt);
}
#endif

}  // namespace
}  // namespace horalink::platform
