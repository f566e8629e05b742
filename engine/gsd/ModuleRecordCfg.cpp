// Decoding of a module's configuration (identifier) bytes into its input and
// output byte counts, and the text form of byte lists.
#include <cstdio>

#include "gsd/ModuleRecord.h"

namespace pb {

namespace {

// Bytes one general-format identifier or special-format length byte stands for.
uint32_t GeneralLength(uint8_t b) {
  return ((b & 0x0Fu) + 1u) * ((b & 0x40u) ? 2u : 1u);
}
uint32_t LengthByteLength(uint8_t b) {
  return ((b & 0x3Fu) + 1u) * ((b & 0x40u) ? 2u : 1u);
}

// Adds `len` to `count` unless that passes the per-slave limit.
bool AddBytes(uint32_t& count, uint32_t len) {
  if (count + len > kMaxSlaveIoBytes) return false;
  count += len;
  return true;
}

// Walks one identifier at `index`, adding its bytes to the two counts. Returns
// the index after it, or -1 (counts keep what was added before the failure).
int32_t WalkIdentifier(const std::vector<uint8_t>& cfg, size_t index, uint32_t& in, uint32_t& out) {
  const size_t n = cfg.size();
  const uint8_t b = cfg[index];
  size_t i = index + 1;
  if ((b & 0x30u) != 0) {
    const uint32_t len = GeneralLength(b);
    if ((b & 0x10u) && !AddBytes(in, len)) return -1;
    if ((b & 0x20u) && !AddBytes(out, len)) return -1;
    return static_cast<int32_t>(i);
  }
  // Special format: bits 7..6 say which length bytes follow (11: outputs, then inputs).
  const uint32_t kind = (b >> 6) & 0x03u;
  uint32_t* targets[2] = {nullptr, nullptr};
  size_t lengthBytes = 0;
  if (kind == 1) {
    targets[lengthBytes++] = &in;
  } else if (kind == 2) {
    targets[lengthBytes++] = &out;
  } else if (kind == 3) {
    targets[lengthBytes++] = &out;
    targets[lengthBytes++] = &in;
  }
  for (size_t k = 0; k < lengthBytes; ++k) {
    if (i >= n) return -1;
    if (!AddBytes(*targets[k], LengthByteLength(cfg[i]))) return -1;
    ++i;
  }
  const size_t manufacturerBytes = b & 0x0Fu;
  if (i + manufacturerBytes > n) return -1;
  return static_cast<int32_t>(i + manufacturerBytes);
}

}  // namespace

int32_t ModuleRecord::AnalyzeCfgData() {
  IdentifierCount = 0;
  InputBytes = 0;
  OutputBytes = 0;
  size_t i = 0;
  while (i < CfgData.size()) {
    ++IdentifierCount;
    const int32_t next = WalkIdentifier(CfgData, i, InputBytes, OutputBytes);
    if (next < 0) return -1;
    i = static_cast<size_t>(next);
  }
  return 1;
}

int32_t ModuleRecord::DecodeCfgIdentifier(int32_t index, uint32_t& inputBytes, uint32_t& outputBytes) const {
  inputBytes = 0;
  outputBytes = 0;
  if (index < 0) return -1;
  if (static_cast<size_t>(index) >= CfgData.size()) return 0;
  return WalkIdentifier(CfgData, static_cast<size_t>(index), inputBytes, outputBytes);
}

std::string ByteListString(const std::vector<uint8_t>& bytes) {
  std::string text;
  text.reserve(bytes.size() * 4);
  char item[8];
  for (uint8_t b : bytes) {
    std::snprintf(item, sizeof item, "%03d@", b);
    text += item;
  }
  return text;
}

}  // namespace pb
