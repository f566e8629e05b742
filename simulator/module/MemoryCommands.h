#pragma once

#include "CommandFamily.h"

namespace sim {

// Commands on the module's memory areas: reading the control area, the
// fieldbus area and both images, writing the output image.
class MemoryCommands final : public CommandFamily {
 public:
  static constexpr uint16_t kReadOutputs = 0x05;
  static constexpr uint16_t kWriteOutputs = 0x06;
  static constexpr uint16_t kReadInputs = 0x08;
  static constexpr uint16_t kReadFieldbus = 0x0A;
  static constexpr uint16_t kReadControl = 0x0B;

  void Handle(ModuleState& state, const QvsMailbox& request, std::vector<QvsMailbox>& answers) override;
};

}  // namespace sim
