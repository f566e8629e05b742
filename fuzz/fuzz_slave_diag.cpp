// A slave's diagnosis answer from outside, with every monitor state around it,
// turned into the state and the text in each mode.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "gsd/GsdLibraryEntry.h"
#include "online/SlaveDiag.h"

namespace {

// A GSD file's diagnosis texts: bit texts, value areas (one across a byte
// boundary, one with a gap in its texts) and channel texts.
const pb::GsdLibraryEntry& DiagnosisTexts() {
  static const pb::GsdLibraryEntry entry = [] {
    pb::GsdLibraryEntry e;
    e.DPV1_SLAVE = 1;
    e.UnitDiagBitTexts = {"bit 0", "", "bit 2", "bit 3"};
    e.UnitDiagBitTexts.resize(40, "high bit");
    pb::UnitDiagArea low;
    low.FirstBit = 4;
    low.LastBit = 6;
    low.Texts = {"zero", "", "two", "three"};
    pb::UnitDiagArea across;
    across.FirstBit = 6;
    across.LastBit = 11;
    across.Texts = {"a", "b"};
    pb::UnitDiagArea wide;
    wide.FirstBit = 24;
    wide.LastBit = 31;
    wide.Texts.resize(256, "w");
    e.UnitDiagAreas = {low, across, wide};
    e.ChannelDiagTexts.resize(20, "channel text");
    return e;
  }();
  return entry;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  pb::online::SlaveDiagInput input;
  input.stationAddress = data[0];
  input.name = "Slave";
  input.dpv1 = (data[1] & 1) != 0;
  input.gsd = (data[1] & 2) != 0 ? &DiagnosisTexts() : nullptr;
  input.entry.HasDiag = (data[1] >> 2) & 1;
  input.entry.AnswerInfo = static_cast<uint16_t>((data[1] & 8) != 0 ? 0x8000 : 0);
  input.entry.AnswerStatus = data[2];
  input.summary.MasterState = data[3] & 3;
  input.summary.FirstCycleDone = (data[3] >> 2) & 1;
  // The length as the module states it, which need not match the bytes it sent.
  input.entry.DiagLength = static_cast<uint16_t>(data[4] | (data[5] << 8));
  const size_t n = std::min(size - 8, input.entry.DiagData.size());
  std::memcpy(input.entry.DiagData.data(), data + 8, n);
  for (int32_t mode = 0; mode <= 2; ++mode) {
    const pb::online::SlaveDiagResult r = pb::online::FormatSlaveDiagText(input, mode);
    if (r.state < 0 || r.state > 3) __builtin_trap();
  }
  return 0;
}
