// The time service's request and reply texts: what is read as what, and what cannot be written.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/time_service_protocol.h"

namespace horalink::platform {
namespace {

// Pins down the one-line texts exchanged with the time service by running strings and values
// through ParseRequest, FormatRequest, ParseReply and FormatReply. On the request side a table
// maps texts to a status, and a formatted request is read back to show that writer and reader
// agree. On the reply side the same round trip is made for success figures and for refusal words,
// followed by extreme numbers and by texts that must not be read as replies. The tests share no
// state, so they can run in any order.
struct TRequestCase {
  const char* Name;
  // Holds its own length, which the row with a NUL inside the host depends on: a char pointer
  // would end the text there.
  std::string Text;
  TRequestStatus Status;
};

TEST(TimeServiceProtocol, RequestsAreReadAsTheirStatus) {
  const std::string longest_host(kMaxHostBytes, 'h');
  // The two length rows sit on either side of the limit: "SYNC " and " 1 1\n" take five bytes
  // each, so a host of kMaxRequestBytes - 10 gives exactly kMaxRequestBytes, and kMaxRequestBytes
  // - 9 gives one more.
  const TRequestCase cases[] = {
      {"good", "SYNC pool.ntp.org 123 5000\n", TRequestStatus::Good},
      {"longest host", "SYNC " + longest_host + " 65535 2147483647\n", TRequestStatus::Good},
      {"timeout zero", "SYNC 127.0.0.1 1 0\n", TRequestStatus::Good},
      {"port zero", "SYNC 127.0.0.1 0 1000\n", TRequestStatus::Malformed},
      {"port zero in five digits", "SYNC 127.0.0.1 00000 1000\n", TRequestStatus::Malformed},
      // At the limit a request is still read (its host is too long to be
      // good); one byte more and it is refused unread.
      {"at the length limit", "SYNC " + std::string(kMaxRequestBytes - 10, 'h') + " 1 1\n", TRequestStatus::Malformed},
      {"one byte too long", "SYNC " + std::string(kMaxRequestBytes - 9, 'h') + " 1 1\n", TRequestStatus::TooLong},
      {"too long without a line end", std::string(kMaxRequestBytes + 1, 'x'), TRequestStatus::TooLong},
      {"host one byte too long", "SYNC " + longest_host + "h 123 1\n", TRequestStatus::Malformed},
      {"empty", "", TRequestStatus::Malformed},
      {"no line end", "SYNC host 123 1000", TRequestStatus::Malformed},
      {"CR LF", "SYNC host 123 1000\r\n", TRequestStatus::Malformed},
      {"no timeout", "SYNC host 123\n", TRequestStatus::Malformed},
      {"no port or timeout", "SYNC host\n", TRequestStatus::Malformed},
      {"verb alone", "SYNC\n", TRequestStatus::Malformed},
      {"extra field", "SYNC host 123 1000 7\n", TRequestStatus::Malformed},
      {"two blanks", "SYNC host  123 1000\n", TRequestStatus::Malformed},
      {"trailing blank", "SYNC host 123 1000 \n", TRequestStatus::Malformed},
      {"empty host", "SYNC  123 1000\n", TRequestStatus::Malformed},
      {"signed port", "SYNC host +123 1000\n", TRequestStatus::Malformed},
      {"negative timeout", "SYNC host 123 -1\n", TRequestStatus::Malformed},
      {"port 65536", "SYNC host 65536 1000\n", TRequestStatus::Malformed},
      {"port of six digits", "SYNC host 000123 1000\n", TRequestStatus::Malformed},
      {"timeout beyond 32 bits", "SYNC host 123 2147483648\n", TRequestStatus::Malformed},
      {"hex port", "SYNC host 0x7b 1000\n", TRequestStatus::Malformed},
      {"tab in host", "SYNC ho\tst 123 1000\n", TRequestStatus::Malformed},
      {"non-ASCII host", "SYNC время.рф 123 1000\n", TRequestStatus::Malformed},
      {"NUL in host", std::string("SYNC ho\0st 123 1000\n", 20), TRequestStatus::Malformed},
      {"line end inside", "SYNC host\n123 1000\n", TRequestStatus::Malformed},
      {"lower-case verb", "sync host 123 1000\n", TRequestStatus::UnknownVerb},
      {"other verb", "TIME host 123 1000\n", TRequestStatus::UnknownVerb},
      {"garbage", "\x01\x02\xff\n", TRequestStatus::UnknownVerb},
      {"leading blank", " SYNC host 123 1000\n", TRequestStatus::UnknownVerb},
  };
  for (const TRequestCase& c : cases) {
    EXPECT_EQ(ParseRequest(c.Text).Status, c.Status) << c.Name;
  }
}

TEST(TimeServiceProtocol, AGoodRequestCarriesItsFields) {
  // Port and timeout differ, so a parser that swapped the two fields would fail here although the
  // status stayed Good.
  const TParsedRequest parsed = ParseRequest("SYNC ntp1.example.ru 1230 4500\n");
  ASSERT_EQ(parsed.Status, TRequestStatus::Good);
  EXPECT_EQ(parsed.Request.Host, "ntp1.example.ru");
  EXPECT_EQ(parsed.Request.Port, 1230);
  EXPECT_EQ(parsed.Request.TimeoutMs, 4500);
}

TEST(TimeServiceProtocol, FormatRequestRoundTripsAndRefusesWhatCannotBeCarried) {
  const TSyncRequest good {"127.0.0.1", 123, 2000};
  ASSERT_EQ(FormatRequest(good), std::optional<std::string>("SYNC 127.0.0.1 123 2000\n"));
  const TParsedRequest back = ParseRequest(*FormatRequest(good));
  EXPECT_EQ(back.Status, TRequestStatus::Good);
  EXPECT_EQ(back.Request.Host, good.Host);

  // Each row spoils one field of an otherwise good request. A blank in the host is among them
  // because blanks separate the fields, so the reader would count one too many.
  const TSyncRequest cannot[] = {
      {"", 123, 1000},          {"with blank", 123, 1000},          {"время", 123, 1000},
      {"host", -1, 1000},       {"host", 65536, 1000},              {"host", 123, -1},
      {std::string(kMaxHostBytes + 1, 'h'), 123, 1000},
  };
  for (const TSyncRequest& r : cannot) {
    EXPECT_EQ(FormatRequest(r), std::nullopt) << r.Host << " " << r.Port << " " << r.TimeoutMs;
  }
}

TEST(TimeServiceProtocol, RepliesRoundTrip) {
  TSyncReply ok;
  ok.Ok = true;
  // Both figures fit in the six decimals that are written, so reading the text back loses nothing
  // and the comparisons below can ask for equal doubles.
  ok.OffsetSeconds = -10.005;
  ok.DelaySeconds = 0.09;
  EXPECT_EQ(FormatReply(ok), "OK -10.005000 0.090000\n");
  const auto read = ParseReply(FormatReply(ok));
  ASSERT_TRUE(read.has_value());
  EXPECT_TRUE(read->Ok);
  EXPECT_DOUBLE_EQ(read->OffsetSeconds, -10.005);
  EXPECT_DOUBLE_EQ(read->DelaySeconds, 0.09);

  const TRefusal all[] = {TRefusal::TooLong,   TRefusal::Malformed,  TRefusal::UnknownVerb,
                          TRefusal::NotAllowed, TRefusal::NoReply,   TRefusal::ShortReply,
                          TRefusal::UnusableReply, TRefusal::ClockNotSet, TRefusal::NetworkError};
  // Reading each word back to its own reason also proves that no two reasons listed share a word.
  // A reason left out of the array is not tried here.
  for (TRefusal reason : all) {
    TSyncReply refused;
    refused.Reason = reason;
    const std::string text = FormatReply(refused);
    EXPECT_EQ(text, "REFUSED " + std::string(RefusalWord(reason)) + "\n");
    const auto back = ParseReply(text);
    ASSERT_TRUE(back.has_value()) << text;
    EXPECT_FALSE(back->Ok);
    EXPECT_EQ(back->Reason, reason) << text;
  }
}

TEST(TimeServiceProtocol, ExtremeFiguresStayWithinTheLongestReply) {
  TSyncReply wild;
  wild.Ok = true;
  // Written out with six decimals this would take 309 characters: a sign, 301 digits, the point
  // and the decimals. NaN has no digits at all. The test fixes only that the reply fits and can be
  // read, not which figures stand in.
  wild.OffsetSeconds = -1e300;
  wild.DelaySeconds = std::nan("");
  const std::string text = FormatReply(wild);
  EXPECT_LE(text.size(), kMaxReplyBytes);
  EXPECT_TRUE(ParseReply(text).has_value()) << text;
}

TEST(TimeServiceProtocol, RepliesNotOfThisProtocolAreRejected) {
  const char* rejected[] = {
      "",
      "OK 1.000000 0.010000",          // no line end
      "OK 1.000000\n",                 // no delay
      "OK 1 0.010000\n",               // no decimal point
      "OK 1.000000 0.010000 extra\n",
      "OK +1.000000 0.010000\n",
      "OK 1.0e3 0.010000\n",
      "REFUSED\n",
      "REFUSED because\n",
      "REFUSED not-allowed \n",
      "ok 1.000000 0.010000\n",
      "HELLO\n",
  };
  for (const char* text : rejected) {
    EXPECT_FALSE(ParseReply(text).has_value()) << text;
  }
  // Three bytes before the ones and seven after them make kMaxReplyBytes + 10, so this text is
  // over the limit, unlike the short rows above.
  EXPECT_FALSE(ParseReply("OK " + std::string(kMaxReplyBytes, '1') + ".0 0.0\n").has_value());
}

}  // namespace
}  // namespace horalink::platform
