#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "SimBus.h"

namespace sim {

enum class Area { Control = 0, Fieldbus = 1, Input = 2, Output = 3 };

// Layout of the areas the engine reads.
constexpr size_t kControlAreaSize = 0x40;
constexpr size_t kFieldbusAreaSize = 0x100;
constexpr size_t kControlOutputImageSize = 0x30;
constexpr size_t kControlInputImageSize = 0x36;
constexpr size_t kFieldbusDiagnosisList = 0x20;
constexpr size_t kFieldbusOperationMode = 0x30;
constexpr uint8_t kModeStop = 0x40;
constexpr uint8_t kModeClear = 0x80;
constexpr uint8_t kModeOperate = 0xC0;

// The module's dual-port memory: the control area, the fieldbus area and the
// output and input images, one after the other. Multi-byte values the module
// keeps in its areas are big-endian.
class ModuleMemory {
 public:
  explicit ModuleMemory(const ModuleIdentity& identity);

  size_t Size(Area area) const;
  size_t Base(Area area) const;
  size_t DpramSize() const { return bytes_.size(); }

  // False, touching nothing, when the range does not lie inside.
  bool Read(Area area, size_t offset, uint8_t* out, size_t length) const;
  bool Write(Area area, size_t offset, const uint8_t* in, size_t length);
  bool ReadFlat(size_t offset, uint8_t* out, size_t length) const;
  bool WriteFlat(size_t offset, const uint8_t* in, size_t length);

  uint8_t& At(Area area, size_t offset) { return bytes_[Base(area) + offset]; }

  // Back to the state of a module just switched on.
  void PowerOn(const ModuleIdentity& identity);

 private:
  bool Inside(Area area, size_t offset, size_t length) const;
  size_t inputSize_ = 0;
  size_t outputSize_ = 0;
  std::vector<uint8_t> bytes_;
};

}  // namespace sim
