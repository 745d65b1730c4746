// The NTP header's wire layout (RFC 4330 section 4), in one place.
#include "sntp/ntp_gram.h"

#include <array>
#include <cstring>

namespace horalink {
namespace {

// The byte fields at offsets 0..3 and the words at offsets 4, 8, ..., 44.
constexpr std::array<uint8_t TNTPGram::*, 4> kByteFields = {
    &TNTPGram::LiVnMode, &TNTPGram::Stratum, &TNTPGram::Poll, &TNTPGram::Precision};
// Position in this table is the wire position, for writing and reading alike: entry k stands at
// offset 4 + 4 * k, so ReceiveSeconds, entry 7, is at 32.
constexpr std::array<uint32_t TNTPGram::*, 11> kWordFields = {
    &TNTPGram::RootDelay,        &TNTPGram::RootDispersion,    &TNTPGram::ReferenceIdentifier,
    &TNTPGram::ReferenceSeconds, &TNTPGram::ReferenceFraction, &TNTPGram::OriginateSeconds,
    &TNTPGram::OriginateFraction, &TNTPGram::ReceiveSeconds,   &TNTPGram::ReceiveFraction,
    &TNTPGram::TransmitSeconds,  &TNTPGram::TransmitFraction};

constexpr size_t kFirstWordOffset = kByteFields.size();
static_assert(kFirstWordOffset == 4, "the words start after the four byte fields");
static_assert(kFirstWordOffset + 4 * kWordFields.size() == kNtpGramSize, "the header is 48 bytes");
static_assert(kFirstWordOffset + 4 * 10 == 44, "TransmitFraction stands at offset 44");

}  // namespace

void WriteGram(const TNTPGram& gram, std::string& output) {
  output.clear();
  for (auto field : kByteFields) output.push_back(static_cast<char>(gram.*field));
  for (auto field : kWordFields) {
    char bytes[4];
    // Copied without a byte swap, since the field already holds network order; converting here
    // would reverse it on a little-endian host.
    std::memcpy(bytes, &(gram.*field), 4);
    output.append(bytes, 4);
  }
}

void ReadGram(TNTPGram& gram, std::string_view input) {
  const size_t n = input.size();
  // Does no bounds check, so each use below first compares the offset with n.
  const auto byte_at = [&](size_t i) { return static_cast<uint8_t>(input[i]); };
  for (size_t i = 0; i < kByteFields.size(); ++i) {
    if (n > i) gram.*kByteFields[i] = byte_at(i);
  }
  for (size_t k = 0; k < kWordFields.size(); ++k) {
    const size_t offset = kFirstWordOffset + 4 * k;
    // A word is taken whole or not at all: with 46 bytes, TransmitSeconds (40 to 43) is read, but
    // TransmitFraction would need 48 and is left alone.
    if (n >= offset + 4) {
      gram.*kWordFields[k] = WordFromBytes(byte_at(offset), byte_at(offset + 1), byte_at(offset + 2), byte_at(offset + 3));
    }
  }
}

uint32_t WordFromBytes(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  const uint8_t bytes[4] = {b0, b1, b2, b3};
  uint32_t word;
  // On a little-endian host bytes 0, 0, 0, 1 give 0x01000000, which NetworkToHost32 turns into 1.
  std::memcpy(&word, bytes, 4);
  return word;
}

}  // namespace horalink
