// The NTP header's wire image: writing, reading partial and long inputs.
#include <gtest/gtest.h>

#include <string>

#include "platform/byte_order.h"
#include "sntp/ntp_gram.h"

namespace horalink {
namespace {

using platform::HostToNetwork32;
using platform::NetworkToHost32;

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// 48 bytes 0x01, 0x02, ... so every field gets a distinct value.
std::string CountingHeader(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(i + 1));
  return s;
}

TEST(NtpGram, RequestWritesAsFirstByteZerosAndTransmitTimestamp) {
  TNTPGram gram;
  gram.LiVnMode = 0x1B;
  gram.TransmitSeconds = HostToNetwork32(0xE5A1B2C3);
  gram.TransmitFraction = HostToNetwork32(0x80000000);
  std::string out = "previous content that must not show";
  WriteGram(gram, out);
  const std::string expected =
      Bytes({0x1B}) + std::string(39, '\0') + Bytes({0xE5, 0xA1, 0xB2, 0xC3, 0x80, 0x00, 0x00, 0x00});
  EXPECT_EQ(out, expected);
}

TEST(NtpGram, ReadThenWriteReproducesTheBytes) {
  const std::string wire = CountingHeader(48);
  TNTPGram gram;
  ReadGram(gram, wire);
  std::string out;
  WriteGram(gram, out);
  EXPECT_EQ(out, wire);
  EXPECT_EQ(NetworkToHost32(gram.TransmitFraction), 0x2D2E2F30u);
  EXPECT_EQ(NetworkToHost32(gram.RootDelay), 0x05060708u);
}

// After reading n bytes of the counting header over a record full of 0xEE,
// the written image shows which bytes came from the input.
TEST(NtpGram, ReadFillsOnlyTheFieldsTheInputReaches) {
  struct Case {
    size_t length;
    size_t bytes_taken;  // whole fields only: a word never comes from a partial group
  };
  for (const Case c : {Case {0, 0}, Case {3, 3}, Case {4, 4}, Case {7, 4}, Case {8, 8}, Case {47, 44},
                       Case {48, 48}, Case {68, 48}}) {
    SCOPED_TRACE(c.length);
    std::string filler(48, '\xEE');
    TNTPGram gram;
    ReadGram(gram, filler);
    std::string input = CountingHeader(c.length);
    ReadGram(gram, input);
    std::string out;
    WriteGram(gram, out);
    const std::string expected = CountingHeader(48).substr(0, c.bytes_taken) + filler.substr(c.bytes_taken);
    EXPECT_EQ(out, expected);
  }
}

TEST(NtpGram, WordFromBytesKeepsTheMemoryImage) {
  const uint32_t word = WordFromBytes(0x12, 0x34, 0x56, 0x78);
  EXPECT_EQ(NetworkToHost32(word), 0x12345678u);
  EXPECT_EQ(HostToNetwork32(0x12345678u), word);
}

TEST(NtpGram, NewRecordIsAllZero) {
  std::string out;
  WriteGram(TNTPGram {}, out);
  EXPECT_EQ(out, std::string(48, '\0'));
}

}  // namespace
}  // namespace horalink
