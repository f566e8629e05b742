/*
 * Holds the areas of the module's memory in a single byte vector. Base and Size turn an area into
 * a place in that vector; Read and Write check a range against its area, while the flat variants
 * check only against the whole vector. PowerOn sets the sizes, clears everything and writes the
 * identity into the control area.
 */
#include "ModuleMemory.h"

#include <algorithm>
#include <cstring>

namespace sim {

namespace {

void PutBig16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value >> 8);
  at[1] = static_cast<uint8_t>(value & 0xFF);
}

}  // namespace

ModuleMemory::ModuleMemory(const ModuleIdentity& identity) {
  PowerOn(identity);
}

void ModuleMemory::PowerOn(const ModuleIdentity& identity) {
  // Both sizes must be set first, because the allocation and the input area's place depend on
  // them.
  inputSize_ = identity.inputImageSize;
  outputSize_ = identity.outputImageSize;
  bytes_.assign(kControlAreaSize + kFieldbusAreaSize + outputSize_ + inputSize_, 0);

  uint8_t* control = bytes_.data() + Base(Area::Control);
  std::copy(identity.bootloaderVersion.begin(), identity.bootloaderVersion.end(), control + 0);
  std::copy(identity.versionAt2.begin(), identity.versionAt2.end(), control + 2);
  std::copy(identity.versionAt4.begin(), identity.versionAt4.end(), control + 4);
  // Serial number 0x01020304 is stored as 01 02 03 04 at offsets 6 to 9.
  control[6] = static_cast<uint8_t>(identity.serialNumber >> 24);
  control[7] = static_cast<uint8_t>(identity.serialNumber >> 16);
  control[8] = static_cast<uint8_t>(identity.serialNumber >> 8);
  control[9] = static_cast<uint8_t>(identity.serialNumber);
  PutBig16(control + 10, identity.vendor);
  PutBig16(control + 12, identity.fieldbusType);
  std::copy(identity.moduleVersion.begin(), identity.moduleVersion.end(), control + 14);
  PutBig16(control + 32, identity.moduleType);
  PutBig16(control + kControlOutputImageSize, identity.outputImageSize);
  PutBig16(control + kControlInputImageSize, identity.inputImageSize);

  At(Area::Fieldbus, kFieldbusOperationMode) = kModeStop;
}

size_t ModuleMemory::Size(Area area) const {
  switch (area) {
    case Area::Control:
      return kControlAreaSize;
    case Area::Fieldbus:
      return kFieldbusAreaSize;
    case Area::Output:
      return outputSize_;
    case Area::Input:
      return inputSize_;
  }
  return 0;
}

// The output image lies before the input image, although the enum numbers them the other way
// round. With 512 output bytes the input image starts at 64 + 256 + 512 = 832.
size_t ModuleMemory::Base(Area area) const {
  switch (area) {
    case Area::Control:
      return 0;
    case Area::Fieldbus:
      return kControlAreaSize;
    case Area::Output:
      return kControlAreaSize + kFieldbusAreaSize;
    case Area::Input:
      return kControlAreaSize + kFieldbusAreaSize + outputSize_;
  }
  return 0;
}

bool ModuleMemory::Inside(Area area, size_t offset, size_t length) const {
  const size_t size = Size(area);
  // Subtracting instead of adding offset and length keeps a huge length from wrapping round. In an
  // area of 256 bytes, offset 250 allows length 6 but not 7; offset 256 allows only length 0.
  return offset <= size && length <= size - offset;
}

bool ModuleMemory::Read(Area area, size_t offset, uint8_t* out, size_t length) const {
  if (!Inside(area, offset, length)) return false;
  // An empty range inside the area succeeds without calling memcpy, which must not be given a null
  // pointer even for zero bytes.
  if (length > 0) std::memcpy(out, bytes_.data() + Base(area) + offset, length);
  return true;
}

bool ModuleMemory::Write(Area area, size_t offset, const uint8_t* in, size_t length) {
  if (!Inside(area, offset, length)) return false;
  if (length > 0) std::memcpy(bytes_.data() + Base(area) + offset, in, length);
  return true;
}

// The offset counts from the start of the control area and a range may cross areas: offset 60 with
// length 8 takes the last four control bytes and the first four fieldbus bytes.
bool ModuleMemory::ReadFlat(size_t offset, uint8_t* out, size_t length) const {
  if (offset > bytes_.size() || length > bytes_.size() - offset) return false;
  if (length > 0) std::memcpy(out, bytes_.data() + offset, length);
  return true;
}

bool ModuleMemory::WriteFlat(size_t offset, const uint8_t* in, size_t length) {
  if (offset > bytes_.size() || length > bytes_.size() - offset) return false;
  if (length > 0) std::memcpy(bytes_.data() + offset, in, length);
  return true;
}

}  // namespace sim
