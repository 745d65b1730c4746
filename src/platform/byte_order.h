// 32-bit conversions between host and network (big-endian) byte order.
#pragma once

#include <bit>
#include <cstdint>

namespace horalink::platform {

constexpr uint32_t ByteSwap32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// htonl: a host-order value to the word whose memory image is big-endian.
constexpr uint32_t HostToNetwork32(uint32_t v) {
  return std::endian::native == std::endian::big ? v : ByteSwap32(v);
}

// ntohl: the inverse of HostToNetwork32.
constexpr uint32_t NetworkToHost32(uint32_t v) { return HostToNetwork32(v); }

}  // namespace horalink::platform
