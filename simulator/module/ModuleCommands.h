#pragma once

#include "CommandFamily.h"

namespace sim {

// The module commands of the start-up sequence: START_INIT, FERRIX_INIT and
// END_INIT, which must come in that order.
class ModuleCommands final : public CommandFamily {
 public:
  static constexpr uint16_t kStartInit = 0x01;
  static constexpr uint16_t kFerrixInit = 0x02;
  static constexpr uint16_t kEndInit = 0x03;
  static constexpr uint16_t kFerrixInitSize = 18;

  void Handle(ModuleState& state, const QvsMailbox& request, std::vector<QvsMailbox>& answers) override;
};

// The module restart: the module starts again without initialisation and is
// busy for a while.
class RestartCommand final : public CommandFamily {
 public:
  static constexpr uint16_t kRestart = 0x01;

  void Handle(ModuleState& state, const QvsMailbox& request, std::vector<QvsMailbox>& answers) override;
};

}  // namespace sim
