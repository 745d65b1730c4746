// The time service's request and reply texts: what is read as what, and what cannot be written.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "time_service_link/time_service_protocol.h"

namespace horalink::time_service_link {
namespace {

// The sync layer's results and jobs, which the link carries.
using namespace horalink::sync;

// Checks the one-line texts that a program and the time service exchange, in both directions.
// Requests go through FormatRequest and ParseRequest, replies through FormatReply and ParseReply,
// and the round trips make sure that what one side writes the other reads as the same values. The
// readers are strict and reject a whole line for one stray byte. The writers differ: a request
// that cannot be carried is not written at all, while a reply is always written, with its figures
// limited and an unfit address or detail left out.
struct TRequestCase {
  const char* Name;
  std::string Text;
  TRequestStatus Status;
};

// The length is checked before anything else, so an overlong text is TooLong even without a verb
// or a line end. A wrong verb is then told apart from a right verb with bad fields: "sync host 123
// 1000" is UnknownVerb, "SYNC host" is Malformed.
TEST(TimeServiceProtocol, RequestsAreReadAsTheirStatus) {
  // Exactly the longest host that is accepted; the row that appends one more "h" has to fail.
  const std::string longest_host(kMaxHostBytes, 'h');
  // "SYNC " and " 1 1\n" take five bytes each, so a host of kMaxRequestBytes - 10 bytes fills the
  // limit exactly. Fields are separated by exactly one blank, and digits are counted as well as
  // valued: 000123 is a valid number but too long for a port, and 01 is too long for the samples.
  // The NUL row gives its length, 20, because the text would otherwise end at the NUL.
  const TRequestCase cases[] = {
      {"good", "SYNC pool.ntp.org 123 5000 4\n", TRequestStatus::Good},
      {"without samples: one", "SYNC pool.ntp.org 123 5000\n", TRequestStatus::Good},
      {"longest host", "SYNC " + longest_host + " 65535 2147483647 4\n", TRequestStatus::Good},
      {"IPv6 literal", "SYNC 2001:db8::1 123 1000 2\n", TRequestStatus::Good},
      {"bracketed IPv6 literal with zone", "SYNC [fe80::1%eth0] 123 1000 1\n", TRequestStatus::Good},
      {"no samples", "SYNC host 123 1000 0\n", TRequestStatus::Malformed},
      {"more samples than allowed", "SYNC host 123 1000 9\n", TRequestStatus::Malformed},
      {"samples of two digits", "SYNC host 123 1000 01\n", TRequestStatus::Malformed},
      {"a fifth field", "SYNC host 123 1000 1 1\n", TRequestStatus::Malformed},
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
      {"signed samples", "SYNC host 123 1000 +1\n", TRequestStatus::Malformed},
      {"two blanks", "SYNC host  123 1000\n", TRequestStatus::Malformed},
      {"trailing blank", "SYNC host 123 1000 \n", TRequestStatus::Malformed},
      {"trailing blank after samples", "SYNC host 123 1000 1 \n", TRequestStatus::Malformed},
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

// Requests as a program writes them read back as the same request: the
// table is what the two sides agree on.
TEST(TimeServiceProtocol, RequestsRoundTrip) {
  // The rows reach both ends of the ranges: ports 1 and 65535, timeouts 0 and 2147483647, and the
  // longest host. Brackets and "%25" have to come back unchanged, so neither side may decode or
  // normalise the host.
  const TSyncRequest cases[] = {
      {"ntp1.example.ru", 1230, 4500, 1},
      {"127.0.0.1", 123, 0, 4},
      {"2001:db8::1", 123, 1000, 2},
      {"[2001:db8::1]", 1123, 2147483647, 3},
      {"[fe80::1%25]", 65535, 1, 1},
      {std::string(kMaxHostBytes, 'h'), 1, 1000, 4},
  };
  for (const TSyncRequest& request : cases) {
    const std::optional<std::string> text = FormatRequest(request);
    // The text is dereferenced below, so a missing one has to end the test here.
    ASSERT_TRUE(text.has_value()) << request.Host;
    // A longer text would be refused as TooLong by the service's own reader.
    EXPECT_LE(text->size(), kMaxRequestBytes);
    const TParsedRequest back = ParseRequest(*text);
    ASSERT_EQ(back.Status, TRequestStatus::Good) << *text;
    EXPECT_EQ(back.Request.Host, request.Host);
    EXPECT_EQ(back.Request.Port, request.Port);
    EXPECT_EQ(back.Request.TimeoutMs, request.TimeoutMs);
    EXPECT_EQ(back.Request.Samples, request.Samples);
  }
  // A round trip would still pass if writer and reader changed together, so the exact text is
  // fixed here once.
  EXPECT_EQ(FormatRequest({"127.0.0.1", 123, 2000, 3}), std::optional<std::string>("SYNC 127.0.0.1 123 2000 3\n"));
  EXPECT_EQ(ParseRequest("SYNC host 123 1000\n").Request.Samples, 1);
}

// The caller gets no text instead of a clipped or altered request. A blank in the host would shift
// the fields: "SYNC with blank 123 1000 1" would read "blank" as the port. Samples have to be 1 to
// 8, so 0 and 9 are the nearest values outside.
TEST(TimeServiceProtocol, FormatRequestRefusesWhatCannotBeCarried) {
  const TSyncRequest cannot[] = {
      {"", 123, 1000, 1},      {"with blank", 123, 1000, 1}, {"время", 123, 1000, 1}, {"host", -1, 1000, 1},
      {"host", 65536, 1000, 1}, {"host", 123, -1, 1},         {"host", 123, 1000, 0},  {"host", 123, 1000, 9},
      {std::string(kMaxHostBytes + 1, 'h'), 123, 1000, 1},
  };
  for (const TSyncRequest& r : cannot) {
    EXPECT_EQ(FormatRequest(r), std::nullopt) << r.Host << " " << r.Port << " " << r.TimeoutMs << " " << r.Samples;
  }
}

// Builds an accepted reply; the refusal fields keep their defaults, because an OK line does not
// carry them.
TSyncReply Ok(double offset, double delay, std::string address, int samples) {
  TSyncReply reply;
  reply.Ok = true;
  reply.OffsetSeconds = offset;
  reply.DelaySeconds = delay;
  reply.Address = std::move(address);
  reply.Samples = samples;
  return reply;
}

// Leaves Ok at its default, which has to be false for the reply to be written as REFUSED.
TSyncReply Refused(TRefusal reason, std::string detail = {}) {
  TSyncReply reply;
  reply.Reason = reason;
  reply.Detail = std::move(detail);
  return reply;
}

// Each reply, its text and what reads back.
TEST(TimeServiceProtocol, RepliesRoundTrip) {
  // Figures are written with nine decimals, so an offset of 0.000000123 survives; six would turn
  // it into zero. An unknown address is written as "-" and reads back as empty, which keeps the
  // number of fields constant. The detail is text that the caller has already formatted, so the
  // seconds after too-far appear just as given.
  const struct {
    TSyncReply Reply;
    const char* Text;
  } cases[] = {
      {Ok(-10.005, 0.09, "192.0.2.7", 1), "OK -10.005000000 0.090000000 192.0.2.7 1\n"},
      {Ok(0.000000123, 0.000000004, "2001:db8::1", 4), "OK 0.000000123 0.000000004 2001:db8::1 4\n"},
      {Ok(1.5, 0.002, "fe80::1%3", 2), "OK 1.500000000 0.002000000 fe80::1%3 2\n"},
      {Ok(1.5, 0.002, "", 2), "OK 1.500000000 0.002000000 - 2\n"},  // no address known
      {Refused(TRefusal::NotAllowed), "REFUSED not-allowed\n"},
      {Refused(TRefusal::KissOfDeath, "RATE"), "REFUSED kiss-o-death RATE\n"},
      {Refused(TRefusal::UnusableReply, "origin-mismatch"), "REFUSED unusable-reply origin-mismatch\n"},
      {Refused(TRefusal::TooFar, "259200.250000"), "REFUSED too-far 259200.250000\n"},
      {Refused(TRefusal::OverBudget, "-72000.000000"), "REFUSED over-budget -72000.000000\n"},
      {Refused(TRefusal::Busy), "REFUSED busy\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatReply(c.Reply), c.Text);
    const auto back = ParseReply(c.Text);
    ASSERT_TRUE(back.has_value()) << c.Text;
    EXPECT_EQ(back->Ok, c.Reply.Ok) << c.Text;
    // Only the fields that this kind of reply carries can come back, so only those are compared.
    if (c.Reply.Ok) {
      EXPECT_NEAR(back->OffsetSeconds, c.Reply.OffsetSeconds, 1e-12) << c.Text;
      EXPECT_NEAR(back->DelaySeconds, c.Reply.DelaySeconds, 1e-12) << c.Text;
      EXPECT_EQ(back->Address, c.Reply.Address) << c.Text;
      EXPECT_EQ(back->Samples, c.Reply.Samples) << c.Text;
    } else {
      EXPECT_EQ(back->Reason, c.Reply.Reason) << c.Text;
      EXPECT_EQ(back->Detail, c.Reply.Detail) << c.Text;
    }
  }
}

// Every refusal has its own word, which reads back as that refusal.
TEST(TimeServiceProtocol, EveryRefusalHasItsOwnWord) {
  // One table serves both directions: RefusalWord gives the word and ParseReply has to turn it
  // back into the same refusal. A new refusal needs a row here, since the loop sees only what is
  // listed.
  const std::pair<TRefusal, const char*> words[] = {
      {TRefusal::TooLong, "too-long"},         {TRefusal::Malformed, "malformed"},
      {TRefusal::UnknownVerb, "unknown-verb"}, {TRefusal::NotAllowed, "not-allowed"},
      {TRefusal::NoReply, "no-reply"},         {TRefusal::ShortReply, "short-reply"},
      {TRefusal::UnusableReply, "unusable-reply"}, {TRefusal::ClockNotSet, "clock-not-set"},
      {TRefusal::NetworkError, "network-error"},   {TRefusal::LocalServer, "local-server"},
      {TRefusal::TooFar, "too-far"},               {TRefusal::KissOfDeath, "kiss-o-death"},
      {TRefusal::OverBudget, "over-budget"},       {TRefusal::Busy, "busy"},
      {TRefusal::Unidentified, "unidentified"},
  };
  for (const auto& [reason, word] : words) {
    EXPECT_EQ(RefusalWord(reason), word);
    const auto back = ParseReply("REFUSED " + std::string(word) + "\n");
    ASSERT_TRUE(back.has_value()) << word;
    EXPECT_EQ(back->Reason, reason) << word;
    // The detail is optional when reading, even for refusals that other tests write with one, such
    // as too-far and kiss-o-death.
    EXPECT_EQ(back->Detail, "");
  }
}

// The longest figures with the longest address the service can name (every
// IPv6 group written out, and a zone of ten digits) fit the reply's limit;
// a detail or an address that cannot be carried is left out, never cut.
TEST(TimeServiceProtocol, TheLongestRepliesStayWithinTheLimit) {
  // Eight groups of four digits with seven colons make 39 characters, and the zone adds 11, so the
  // address takes 50. The zone is the largest 32-bit number.
  const std::string longest_address = "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff%4294967295";
  // Figures are limited before they are written: -1e300 becomes -10000000000 and a NaN becomes 0.
  // Written in full, the first would need about 300 digits and overrun the reply.
  const std::string text = FormatReply(Ok(-1e300, std::nan(""), longest_address, 4));
  EXPECT_EQ(text, "OK -10000000000.000000000 0.000000000 " + longest_address + " 4\n");
  EXPECT_LE(text.size(), kMaxReplyBytes);
  const auto back = ParseReply(text);
  ASSERT_TRUE(back.has_value()) << text;
  EXPECT_EQ(back->Address, longest_address);

  // The blanks in this address would add fields to the line, so "-" takes its place and the reply
  // still reads.
  EXPECT_EQ(FormatReply(Ok(1, 1, "not an address", 1)), "OK 1.000000000 1.000000000 - 1\n");
  // Nine samples are lowered to 8, the most that ParseReply accepts. FormatRequest refuses the
  // same number instead.
  EXPECT_EQ(FormatReply(Ok(1, 1, "::1", 9)), "OK 1.000000000 1.000000000 ::1 8\n");
  // The refusal still arrives when its detail cannot, since the word alone is a complete reply.
  EXPECT_EQ(FormatReply(Refused(TRefusal::KissOfDeath, "two words")), "REFUSED kiss-o-death\n");
  EXPECT_EQ(FormatReply(Refused(TRefusal::KissOfDeath, std::string(kMaxDetailBytes + 1, 'X'))),
            "REFUSED kiss-o-death\n");
  // unusable-reply is the longest of the refusal words, so with a detail of the full length this
  // is the longest refusal there can be.
  const std::string longest_refusal =
      FormatReply(Refused(TRefusal::UnusableReply, std::string(kMaxDetailBytes, 'x')));
  EXPECT_LE(longest_refusal.size(), kMaxReplyBytes);
  EXPECT_TRUE(ParseReply(longest_refusal).has_value());
}

// A rejected reply gives no value at all, not a partly filled one. TServiceServerSync reports such
// an answer as ServiceUnavailable, the same as no answer.
TEST(TimeServiceProtocol, RepliesNotOfThisProtocolAreRejected) {
  // A figure needs a decimal point and may have neither a plus sign nor an exponent, but the
  // number of decimals is free: "OK 0.5 0.01 ::1 3" is accepted elsewhere in these tests. A blank
  // after the refusal word announces a detail, so one with nothing behind it is rejected.
  const char* rejected[] = {
      "",
      "OK 1.000000 0.010000 ::1 1",     // no line end
      "OK 1.000000 0.010000\n",         // the old form: no address or samples
      "OK 1.000000 0.010000 ::1\n",     // no samples
      "OK 1 0.010000 ::1 1\n",          // no decimal point
      "OK 1.000000 0.010000 ::1 1 extra\n",
      "OK 1.000000 0.010000 ::1 0\n",
      "OK 1.000000 0.010000 ::1 9\n",
      "OK 1.000000 0.010000 host.example 1\n",  // a name, not an address
      "OK 1.000000 0.010000  1\n",
      "OK +1.000000 0.010000 ::1 1\n",
      "OK 1.0e3 0.010000 ::1 1\n",
      "REFUSED\n",
      "REFUSED because\n",
      "REFUSED not-allowed \n",
      "REFUSED kiss-o-death RATE \n",
      "REFUSED kiss-o-death RA TE\n",
      "REFUSED kiss-o-death  RATE\n",
      "ok 1.000000 0.010000 ::1 1\n",
      "HELLO\n",
  };
  for (const char* text : rejected) {
    EXPECT_FALSE(ParseReply(text).has_value()) << text;
  }
  // The digits alone fill the limit, so the whole line is longer than a reply may be.
  EXPECT_FALSE(ParseReply("OK " + std::string(kMaxReplyBytes, '1') + ".0 0.0 ::1 1\n").has_value());
  // Reading is stricter than writing here: FormatReply drops a detail that is one byte too long,
  // while ParseReply rejects the whole line.
  EXPECT_FALSE(ParseReply("REFUSED kiss-o-death " + std::string(kMaxDetailBytes + 1, 'X') + "\n").has_value());
}

}  // namespace
}  // namespace horalink::time_service_link
