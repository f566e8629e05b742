#pragma once

#include <cstddef>
#include <cstdint>

namespace qvm {

// CRC-16/XMODEM: polynomial 0x1021, register starting at 0, most significant
// bit first, no inversion. The serial frames carry it high byte first.
uint16_t Crc16Xmodem(const uint8_t* bytes, size_t count);

}  // namespace qvm
