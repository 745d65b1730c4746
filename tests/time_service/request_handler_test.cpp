// The service's answer to a request: refusals, the machine's list, the rate limit.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/exception.h"
#include "time_service/request_handler.h"

namespace horalink::time_service {
namespace {

using platform::TRefusal;
using platform::TSyncReply;
using platform::TSyncRequest;

class FakePolicy final : public IAllowedServersSource {
 public:
  std::string List;
  std::string ReadAllowedServers() override { return List; }
};

class FakeClock final : public IMonotonicClock {
 public:
  uint64_t Now = 1000000;
  uint64_t Milliseconds() override { return Now; }
};

// Answers each exchange with the next scripted reply (or throws), recording the requests.
class FakeExchanger final : public ISyncExchanger {
 public:
  std::vector<TSyncRequest> Requests;
  std::vector<TSyncReply> Replies;
  bool Throws = false;
  bool ThrowsOther = false;

  TSyncReply Exchange(const TSyncRequest& request) override {
    Requests.push_back(request);
    if (Throws) throw EIdSocketError("Host not found");
    if (ThrowsOther) throw std::runtime_error("out of something");
    return Replies.at(Requests.size() - 1);
  }
};

TSyncReply Ok(double offset, double delay) {
  TSyncReply reply;
  reply.Ok = true;
  reply.OffsetSeconds = offset;
  reply.DelaySeconds = delay;
  return reply;
}

class RequestHandlerTest : public ::testing::Test {
 protected:
  FakePolicy policy_;
  FakeExchanger exchanger_;
  FakeClock clock_;
  TRequestHandler handler_ {policy_, exchanger_, clock_};
};

TEST_F(RequestHandlerTest, BadRequestsAreRefusedWithTheirWordAndNoExchange) {
  policy_.List = "*";
  const struct {
    std::string Text;
    const char* Reply;
  } cases[] = {
      {std::string(400, 'A'), "REFUSED too-long\n"},
      {"SYNC host 123\n", "REFUSED malformed\n"},
      {"SYNC host 123 1000", "REFUSED malformed\n"},
      {"PING\n", "REFUSED unknown-verb\n"},
      {"", "REFUSED malformed\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(handler_.Handle(c.Text), c.Reply) << c.Text.substr(0, 20);
  }
  EXPECT_TRUE(exchanger_.Requests.empty());
}

TEST_F(RequestHandlerTest, AnAllowedServerGetsOneExchangeWithTheRequestsFields) {
  policy_.List = "ntp1.example.ru; 127.0.0.1";
  exchanger_.Replies = {Ok(0.25, 0.0125)};
  EXPECT_EQ(handler_.Handle("SYNC 127.0.0.1 1230 4500\n"), "OK 0.250000 0.012500\n");
  ASSERT_EQ(exchanger_.Requests.size(), 1u);
  EXPECT_EQ(exchanger_.Requests[0].Host, "127.0.0.1");
  EXPECT_EQ(exchanger_.Requests[0].Port, 1230);
  EXPECT_EQ(exchanger_.Requests[0].TimeoutMs, 4500);
}

TEST_F(RequestHandlerTest, AServerNotOnTheListIsRefusedBeforeAnyExchange) {
  for (const char* list : {"", "127.0.0.1", "ntp1.example.ru;ntp2.example.ru", " ; "}) {
    policy_.List = list;
    EXPECT_EQ(handler_.Handle("SYNC 127.0.0.2 123 1000\n"), "REFUSED not-allowed\n") << "[" << list << "]";
  }
  EXPECT_TRUE(exchanger_.Requests.empty());
}

TEST_F(RequestHandlerTest, TheListIsReadAfreshForEveryRequest) {
  exchanger_.Replies = {Ok(1, 0.01)};
  policy_.List = "";
  EXPECT_EQ(handler_.Handle("SYNC ntp1.example.ru 123 1000\n"), "REFUSED not-allowed\n");
  policy_.List = "NTP1.example.ru";
  EXPECT_EQ(handler_.Handle("SYNC ntp1.example.ru 123 1000\n"), "OK 1.000000 0.010000\n");
}

TEST_F(RequestHandlerTest, WithinFifteenSecondsTheLastReplyIsGivenWithoutAnExchange) {
  policy_.List = "*";
  exchanger_.Replies = {RefusedReply(TRefusal::NoReply), Ok(2, 0.02)};
  EXPECT_EQ(handler_.Handle("SYNC a.example 123 1000\n"), "REFUSED no-reply\n");
  clock_.Now += kMinExchangeIntervalMs - 1;
  // Even for another server: the caller asked too soon and gets the last result.
  EXPECT_EQ(handler_.Handle("SYNC b.example 123 1000\n"), "REFUSED no-reply\n");
  EXPECT_EQ(exchanger_.Requests.size(), 1u);

  clock_.Now += 1;  // 15 s after the last exchange started
  EXPECT_EQ(handler_.Handle("SYNC b.example 123 1000\n"), "OK 2.000000 0.020000\n");
  ASSERT_EQ(exchanger_.Requests.size(), 2u);
  EXPECT_EQ(exchanger_.Requests[1].Host, "b.example");
}

TEST_F(RequestHandlerTest, RefusalsBeforeTheExchangeNeitherStartNorUseTheInterval) {
  policy_.List = "a.example";
  exchanger_.Replies = {Ok(1, 0.01), Ok(3, 0.03)};
  // Refused requests first: none of them holds back the exchange that follows.
  EXPECT_EQ(handler_.Handle("SYNC b.example 123 1000\n"), "REFUSED not-allowed\n");
  EXPECT_EQ(handler_.Handle("GARBAGE\n"), "REFUSED unknown-verb\n");
  EXPECT_EQ(handler_.Handle("SYNC a.example 123 1000\n"), "OK 1.000000 0.010000\n");
  // Within the interval a disallowed server still gets its own refusal, not the last reply.
  clock_.Now += 1000;
  EXPECT_EQ(handler_.Handle("SYNC b.example 123 1000\n"), "REFUSED not-allowed\n");
  EXPECT_EQ(handler_.Handle("SYNC a.example 123\n"), "REFUSED malformed\n");
  EXPECT_EQ(exchanger_.Requests.size(), 1u);
  // The interval counts from the exchange's start, not from the refusals.
  clock_.Now += kMinExchangeIntervalMs - 1000;
  EXPECT_EQ(handler_.Handle("SYNC a.example 123 1000\n"), "OK 3.000000 0.030000\n");
}

TEST_F(RequestHandlerTest, AnExchangeThatThrowsIsANetworkErrorAndCountsAsAnExchange) {
  policy_.List = "*";
  exchanger_.Throws = true;
  EXPECT_EQ(handler_.Handle("SYNC nowhere.invalid 123 1000\n"), "REFUSED network-error\n");
  exchanger_.Throws = false;
  clock_.Now += 5000;
  EXPECT_EQ(handler_.Handle("SYNC nowhere.invalid 123 1000\n"), "REFUSED network-error\n");
  EXPECT_EQ(exchanger_.Requests.size(), 1u);

  clock_.Now += kMinExchangeIntervalMs;
  exchanger_.ThrowsOther = true;
  EXPECT_EQ(handler_.Handle("SYNC nowhere.invalid 123 1000\n"), "REFUSED network-error\n");
  EXPECT_EQ(exchanger_.Requests.size(), 2u);
}

}  // namespace
}  // namespace horalink::time_service
