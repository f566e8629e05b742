#include "core/Crc32.h"

#include <array>

namespace pb {

namespace {

constexpr uint32_t kPolynomial = 0x04C11DB7u;

// Table k holds the register change of a byte followed by k zero bytes, so
// eight bytes are taken in one step (large project files are checked often).
constexpr std::array<std::array<uint32_t, 256>, 8> MakeTables() {
  std::array<std::array<uint32_t, 256>, 8> tables{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t reg = i << 24;
    for (int bit = 0; bit < 8; ++bit) reg = (reg & 0x80000000u) ? (reg << 1) ^ kPolynomial : reg << 1;
    tables[0][i] = reg;
  }
  for (size_t k = 1; k < 8; ++k)
    for (uint32_t i = 0; i < 256; ++i) {
      const uint32_t prev = tables[k - 1][i];
      tables[k][i] = (prev << 8) ^ tables[0][prev >> 24];
    }
  return tables;
}

constexpr std::array<std::array<uint32_t, 256>, 8> kTables = MakeTables();

}  // namespace

uint32_t Crc32Update(uint32_t reg, std::span<const uint8_t> bytes) {
  const uint8_t* p = bytes.data();
  size_t n = bytes.size();
  for (; n >= 8; n -= 8, p += 8) {
    const uint32_t a = reg ^ ((uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]);
    const uint32_t b = (uint32_t{p[4]} << 24) | (uint32_t{p[5]} << 16) | (uint32_t{p[6]} << 8) | p[7];
    reg = kTables[7][a >> 24] ^ kTables[6][(a >> 16) & 0xFFu] ^ kTables[5][(a >> 8) & 0xFFu] ^ kTables[4][a & 0xFFu] ^
          kTables[3][b >> 24] ^ kTables[2][(b >> 16) & 0xFFu] ^ kTables[1][(b >> 8) & 0xFFu] ^ kTables[0][b & 0xFFu];
  }
  for (; n > 0; --n, ++p) reg = (reg << 8) ^ kTables[0][((reg >> 24) ^ *p) & 0xFFu];
  return reg;
}

uint32_t Crc32(std::span<const uint8_t> bytes) {
  return ~Crc32Update(0xFFFFFFFFu, bytes);
}

uint32_t Crc32(std::string_view bytes) {
  return Crc32(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

void Crc32Stream::Add(std::string_view bytes) {
  reg_ = Crc32Update(reg_, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
  length_ += bytes.size();
}

namespace {

// a * b modulo the polynomial, both of degree below 32 (bit i the
// coefficient of x^i), as the register holds them.
uint32_t MultiplyModulo(uint32_t a, uint32_t b) {
  uint32_t product = 0;
  for (int bit = 31; bit >= 0; --bit) {
    product = (product & 0x80000000u) ? (product << 1) ^ kPolynomial : product << 1;
    if ((b >> bit) & 1u) product ^= a;
  }
  return product;
}

// x^(8 * bytes) modulo the polynomial: what a run of that many zero bytes
// multiplies a register by.
uint32_t ZeroBytesFactor(uint64_t bytes) {
  uint32_t factor = 1;        // x^0
  uint32_t square = 1u << 8;  // x^8, one zero byte
  for (; bytes != 0; bytes >>= 1) {
    if (bytes & 1u) factor = MultiplyModulo(factor, square);
    square = MultiplyModulo(square, square);
  }
  return factor;
}

}  // namespace

uint32_t Crc32OfPart(uint32_t before, uint32_t after, uint64_t length) {
  // The register is linear in what it starts from and in the bytes:
  // after = before * x^8n + part(0), and the part's own checksum starts from
  // all ones: ~(ones * x^8n + part(0)) = ~(after + (before + ones) * x^8n).
  return ~(after ^ MultiplyModulo(before ^ 0xFFFFFFFFu, ZeroBytesFactor(length)));
}

}  // namespace pb
