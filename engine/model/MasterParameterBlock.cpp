/*
 * Converts the master's parameter block between its host-order fields and the 96-byte big-endian
 * wire form. ToWire and FromWire walk the fields in the same order through a cursor that starts at
 * byte 0, so a field's place follows only from the widths of the fields before it. A field added,
 * dropped or moved in one must change the same way in the other, and the widths must still add up
 * to 96.
 */
#include "model/MasterParameterBlock.h"

#include <algorithm>

namespace pb {

namespace {

// The cursor has no bounds check, so the fields written must not exceed the 96 bytes.
class WireWriter {
 public:
  explicit WireWriter(std::array<uint8_t, kMasterParameterBlockSize>& out) : out_(out) {}
  void U8(uint8_t v) { out_[pos_++] = v; }
  // High byte first whatever the host's order: 300 (0x012C) goes out as 01 2C.
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v >> 8));
    U8(static_cast<uint8_t>(v));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v >> 16));
    U16(static_cast<uint16_t>(v));
  }
  template <size_t N>
  void Bytes(const std::array<uint8_t, N>& bytes) {
    for (uint8_t b : bytes) U8(b);
  }
  size_t pos() const { return pos_; }

 private:
  std::array<uint8_t, kMasterParameterBlockSize>& out_;
  size_t pos_ = 0;
};

class WireReader {
 public:
  explicit WireReader(const std::array<uint8_t, kMasterParameterBlockSize>& in) : in_(in) {}
  uint8_t U8() { return in_[pos_++]; }
  uint16_t U16() {
    // Read in a statement of its own: C++ does not fix which operand of | is evaluated first, and
    // each read moves the cursor.
    const uint16_t hi = U8();
    return static_cast<uint16_t>((hi << 8) | U8());
  }
  uint32_t U32() {
    const uint32_t hi = U16();
    return (hi << 16) | U16();
  }
  template <size_t N>
  void Bytes(std::array<uint8_t, N>& bytes) {
    for (uint8_t& b : bytes) b = U8();
  }

 private:
  const std::array<uint8_t, kMasterParameterBlockSize>& in_;
  size_t pos_ = 0;
};

}  // namespace

std::array<uint8_t, kMasterParameterBlockSize> MasterParameterBlock::ToWire(std::string_view masterName) const {
  std::array<uint8_t, kMasterParameterBlockSize> out{};
  WireWriter w(out);
  w.U16(BlockLength);
  w.U8(StationAddress);
  w.U8(BaudRate);
  w.U16(Tsl);
  w.U16(MinTSDR);
  w.U16(MaxTSDR);
  w.U8(TQui);
  w.U8(TSet);
  w.U32(TTR);
  w.U8(G);
  w.U8(HSA);
  w.U8(MaxRetryLimit);
  w.U8(BusParaFlags);
  w.U16(MinSlaveInterval);
  w.U16(PollTimeout);
  w.U16(DataControlTime);
  w.Bytes(Reserved26);
  w.U16(MasterUserDataLen);
  std::array<uint8_t, 32> name = MasterName;
  if (!masterName.empty()) {
    // Cleared first so that a short name leaves no tail of the block's old one; a name of 32 or
    // more characters fills the field without a terminating zero.
    name.fill(0);
    std::copy_n(masterName.begin(), std::min(masterName.size(), name.size()), name.begin());
  }
  w.Bytes(name);
  w.U16(TID1);
  w.U16(TID2);
  w.U16(Reserved70);
  w.U32(Delta_TTR);
  w.U32(Reserved76);
  w.U16(RepeaterCount);
  w.U8(GroupSync);
  w.U8(GroupFreeze);
  w.U16(IdentNumber);
  w.U8(WordAddr_Mode);
  w.U8(Motorola__Format);
  w.U32(Reserved88);
  w.U32(Reserved92);
  return out;
}

MasterParameterBlock MasterParameterBlock::FromWire(const std::array<uint8_t, kMasterParameterBlockSize>& bytes) {
  MasterParameterBlock b;
  WireReader r(bytes);
  // Stored like any other field: the length read here does not steer the reading, whose extent is
  // fixed by the parameter's type.
  b.BlockLength = r.U16();
  b.StationAddress = r.U8();
  b.BaudRate = r.U8();
  b.Tsl = r.U16();
  b.MinTSDR = r.U16();
  b.MaxTSDR = r.U16();
  b.TQui = r.U8();
  b.TSet = r.U8();
  b.TTR = r.U32();
  b.G = r.U8();
  b.HSA = r.U8();
  b.MaxRetryLimit = r.U8();
  b.BusParaFlags = r.U8();
  b.MinSlaveInterval = r.U16();
  b.PollTimeout = r.U16();
  b.DataControlTime = r.U16();
  r.Bytes(b.Reserved26);
  b.MasterUserDataLen = r.U16();
  r.Bytes(b.MasterName);
  b.TID1 = r.U16();
  b.TID2 = r.U16();
  b.Reserved70 = r.U16();
  b.Delta_TTR = r.U32();
  b.Reserved76 = r.U32();
  b.RepeaterCount = r.U16();
  b.GroupSync = r.U8();
  b.GroupFreeze = r.U8();
  b.IdentNumber = r.U16();
  b.WordAddr_Mode = r.U8();
  b.Motorola__Format = r.U8();
  b.Reserved88 = r.U32();
  b.Reserved92 = r.U32();
  return b;
}

}  // namespace pb
