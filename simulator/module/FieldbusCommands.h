#pragma once

#include <map>

#include "CommandFamily.h"

namespace sim {

// The fieldbus application's commands, one handler per command code. The
// family starts with the commands of the module start-up and the
// configuration download; other command groups add theirs with Add.
class FieldbusCommands final : public CommandFamily {
 public:
  using Handler = void (*)(ModuleState& state, const QvsMailbox& request, std::vector<QvsMailbox>& answers);

  static constexpr uint16_t kFbInit = 0x01;
  static constexpr uint16_t kSetOperationMode = 0x02;
  static constexpr uint16_t kGetSlaveConfig = 0x05;
  static constexpr uint16_t kGetMasterDiag = 0x08;
  static constexpr uint16_t kStartDatabaseDownload = 0x10;
  static constexpr uint16_t kEndDatabaseDownload = 0x11;
  static constexpr uint16_t kMasterRecordDownload = 0x12;
  static constexpr uint16_t kSlaveRecordDownload = 0x14;
  static constexpr uint16_t kDeleteDatabase = 0x16;
  static constexpr uint16_t kGetDatabaseInfo = 0x17;

  // Reasons of the fieldbus application's refusals.
  static constexpr uint16_t kRefuseDatabaseDownload = 0x0002;
  static constexpr uint16_t kRefuseOperation = 0x0004;
  static constexpr uint16_t kRefuseBusy = 0x00FF;
  static constexpr uint16_t kNoDatabase = 0x0001;

  FieldbusCommands();
  void Add(uint16_t command, Handler handler) { handlers_[command] = handler; }
  // The handler of a command, null when there is none.
  Handler Find(uint16_t command) const {
    const auto it = handlers_.find(command);
    return it == handlers_.end() ? nullptr : it->second;
  }
  void Handle(ModuleState& state, const QvsMailbox& request, std::vector<QvsMailbox>& answers) override;

 private:
  std::map<uint16_t, Handler> handlers_;
};

}  // namespace sim
