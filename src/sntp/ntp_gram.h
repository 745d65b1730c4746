// TNTPGram: the 48-byte NTP header (RFC 4330 section 4) and its wire image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace horalink {

constexpr size_t kNtpGramSize = 48;

// One SNTP message. Every 32-bit field holds its value in network byte
// order: its memory image is the four bytes on the wire.
class TNTPGram {
 public:
  uint8_t LiVnMode = 0;  // Leap Indicator bits 7-6, Version bits 5-3, Mode bits 2-0
  uint8_t Stratum = 0;
  uint8_t Poll = 0;
  uint8_t Precision = 0;
  uint32_t RootDelay = 0;
  uint32_t RootDispersion = 0;
  uint32_t ReferenceIdentifier = 0;
  uint32_t ReferenceSeconds = 0;
  uint32_t ReferenceFraction = 0;
  uint32_t OriginateSeconds = 0;
  uint32_t OriginateFraction = 0;
  uint32_t ReceiveSeconds = 0;
  uint32_t ReceiveFraction = 0;
  uint32_t TransmitSeconds = 0;
  uint32_t TransmitFraction = 0;
};

// Replaces output with the 48-byte wire image of gram.
void WriteGram(const TNTPGram& gram, std::string& output);

// Copies the fields that input reaches into gram, in wire order; a field
// whose bytes are not all present keeps its value; bytes past 48 are ignored.
void ReadGram(TNTPGram& gram, std::string_view input);

// The word whose memory image, lowest address first, is b0 b1 b2 b3.
uint32_t WordFromBytes(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);

}  // namespace horalink
