#include "core/Crc32.h"

#include <array>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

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

uint32_t UpdateByTables(uint32_t reg, const uint8_t* p, size_t n) {
  for (; n >= 8; n -= 8, p += 8) {
    const uint32_t a = reg ^ ((uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]);
    const uint32_t b = (uint32_t{p[4]} << 24) | (uint32_t{p[5]} << 16) | (uint32_t{p[6]} << 8) | p[7];
    reg = kTables[7][a >> 24] ^ kTables[6][(a >> 16) & 0xFFu] ^ kTables[5][(a >> 8) & 0xFFu] ^ kTables[4][a & 0xFFu] ^
          kTables[3][b >> 24] ^ kTables[2][(b >> 16) & 0xFFu] ^ kTables[1][(b >> 8) & 0xFFu] ^ kTables[0][b & 0xFFu];
  }
  for (; n > 0; --n, ++p) reg = (reg << 8) ^ kTables[0][((reg >> 24) ^ *p) & 0xFFu];
  return reg;
}

// x^n modulo the polynomial, bit i the coefficient of x^i as the register
// holds it.
constexpr uint32_t PowerModulo(unsigned n) {
  uint32_t reg = 1;
  for (unsigned i = 0; i < n; ++i) reg = (reg & 0x80000000u) ? (reg << 1) ^ kPolynomial : reg << 1;
  return reg;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define PB_CRC32_FOLDS 1

// The bytes of a document saved or compared are most of the register's work
// (a large project's change test runs tens of megabytes through it): where
// the processor multiplies without carries, sixteen bytes at a time are
// folded onto the sixteen that follow at a fixed distance, four such lanes
// side by side, and only the last block and the tail go through the tables.
// Taken as a polynomial, a block A followed by d bits is A * x^d, which is
// A's high half * (x^(64 + d) mod P) + its low half * (x^d mod P) modulo the
// polynomial: two 64 x 32-bit products that fit the next block's 128 bits.
#define PB_CRC32_FOLDING __attribute__((target("pclmul,ssse3")))

// Sixteen bytes as a polynomial: the first byte is the most significant, so
// the bytes are turned around on the way into a vector and back.
PB_CRC32_FOLDING __m128i Turned(__m128i bytes) {
  return _mm_shuffle_epi8(bytes, _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
}

PB_CRC32_FOLDING __m128i BlockAt(const uint8_t* at) {
  return Turned(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
}

// `block` moved the distance `factors` stand for, onto `onto`.
PB_CRC32_FOLDING __m128i Fold(__m128i block, __m128i onto, __m128i factors) {
  return _mm_xor_si128(
      _mm_xor_si128(_mm_clmulepi64_si128(block, factors, 0x11), _mm_clmulepi64_si128(block, factors, 0x00)), onto);
}

PB_CRC32_FOLDING uint32_t UpdateByFolding(uint32_t reg, const uint8_t* p, size_t n) {
  // High lane: the factor of the block's high half; low lane: of its low half.
  static constexpr uint32_t kFourHigh = PowerModulo(64 + 512), kFourLow = PowerModulo(512);
  static constexpr uint32_t kOneHigh = PowerModulo(64 + 128), kOneLow = PowerModulo(128);
  const __m128i acrossFour = _mm_set_epi64x(kFourHigh, kFourLow);
  const __m128i acrossOne = _mm_set_epi64x(kOneHigh, kOneLow);
  // The register stands for its bits ahead of the bytes: it joins the first
  // four.
  __m128i lane[4] = {_mm_xor_si128(BlockAt(p), _mm_set_epi32(static_cast<int>(reg), 0, 0, 0)), BlockAt(p + 16),
                     BlockAt(p + 32), BlockAt(p + 48)};
  p += 64;
  n -= 64;
  for (; n >= 64; n -= 64, p += 64)
    for (int i = 0; i < 4; ++i) lane[i] = Fold(lane[i], BlockAt(p + 16 * i), acrossFour);
  __m128i block = Fold(Fold(Fold(lane[0], lane[1], acrossOne), lane[2], acrossOne), lane[3], acrossOne);
  for (; n >= 16; n -= 16, p += 16) block = Fold(block, BlockAt(p), acrossOne);
  // What is left: the register of the block's bytes (from none), then the tail's.
  alignas(16) uint8_t last[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(last), Turned(block));
  return UpdateByTables(UpdateByTables(0, last, sizeof last), p, n);
}

bool CanFold() {
  static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
  return can;
}
#endif

}  // namespace

uint32_t Crc32Update(uint32_t reg, std::span<const uint8_t> bytes) {
#ifdef PB_CRC32_FOLDS
  // Below a few blocks the tables are as quick.
  if (bytes.size() >= 128 && CanFold()) return UpdateByFolding(reg, bytes.data(), bytes.size());
#endif
  return UpdateByTables(reg, bytes.data(), bytes.size());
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
