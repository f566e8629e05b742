#include "ModuleRunState.h"

namespace sim {

namespace {

// Bit by bit, so that it shares nothing with the engine's table-driven CRC.
uint32_t CrcRegister(uint32_t reg, const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    reg ^= static_cast<uint32_t>(data[i]) << 24;
    for (int bit = 0; bit < 8; ++bit) reg = (reg & 0x80000000u) ? (reg << 1) ^ 0x04C11DB7u : reg << 1;
  }
  return reg;
}

}  // namespace

uint32_t ModuleDatabase::Recompute() const {
  uint32_t c = ~CrcRegister(0xFFFFFFFFu, masterRecord.data(), masterRecord.size());
  for (const auto& [address, record] : slaves) {
    c = ~CrcRegister(c, record.data(), record.size());
    c = ~CrcRegister(c, &address, 1);
  }
  return c;
}

}  // namespace sim
