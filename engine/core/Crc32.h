// CRC-32/BZIP2: polynomial 0x04C11DB7, bits taken from the most significant,
// register starting at 0xFFFFFFFF, result inverted ("123456789" -> 0xFC891918).
// The project file's checksum and the configuration checksum of a download
// both use it; the download chains the register across its records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace pb {

// Runs the register over the bytes; no initial value and no final inversion.
uint32_t Crc32Update(uint32_t reg, std::span<const uint8_t> bytes);

// The whole checksum of one block of bytes.
uint32_t Crc32(std::span<const uint8_t> bytes);
uint32_t Crc32(std::string_view bytes);

// The checksum of bytes that arrive in pieces: Value() is what Crc32 gives
// for all of them at once.
class Crc32Stream {
 public:
  void Add(std::string_view bytes);
  uint32_t Value() const { return ~reg_; }
  // The register as the bytes so far left it (for Crc32OfPart).
  uint32_t Register() const { return reg_; }
  // The count of bytes added.
  uint64_t Length() const { return length_; }

 private:
  uint32_t reg_ = 0xFFFFFFFFu;
  uint64_t length_ = 0;
};

// The checksum (as Crc32 gives it) of the `length` bytes that took a
// stream's register from `before` to `after`, without reading them again:
// one pass over a document gives the checksum of one of its parts as well.
uint32_t Crc32OfPart(uint32_t before, uint32_t after, uint64_t length);

}  // namespace pb
