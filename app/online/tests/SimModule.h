// The simulated master module behind the built stand-in libraries, as the
// program's windows meet it: faults, the bus's stations and what a download
// left in the module. The link library loaded the driver from the program
// folder; opening the same file reaches the same module.
#pragma once

#include <QtTest>

#include <dlfcn.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "TestFolder.h"
#include "services/PbCore.h"
#include "simcontrol.h"

class SimModule {
 public:
  // Path 1, the driver path that a path selection without a stored choice
  // takes.
  static constexpr int32_t kPath = 1;

  SimModule() {
    const QByteArray file = (BuiltProgramFolder() + QStringLiteral("/libzepqvs.so")).toLocal8Bit();
    library_ = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) return;
    inject_ = Resolve<SIM_InjectFault_t>("SIM_InjectFault");
    clear_ = Resolve<SIM_ClearFaults_t>("SIM_ClearFaults");
    reset_ = Resolve<SIM_ResetModules_t>("SIM_ResetModules");
    database_ = Resolve<SIM_ModuleDatabase_t>("SIM_ModuleDatabase");
    diagnosis_ = Resolve<SIM_SetSlaveDiagnosis_t>("SIM_SetSlaveDiagnosis");
    present_ = Resolve<SIM_SetSlavePresent_t>("SIM_SetSlavePresent");
    calls_ = Resolve<SIM_CallCount_t>("SIM_CallCount");
    otherMaster_ = Resolve<SIM_AddBusMaster_t>("SIM_AddBusMaster");
    imageSizes_ = Resolve<SIM_SetImageSizes_t>("SIM_SetImageSizes");
    operationMode_ = Resolve<SIM_SetOperationMode_t>("SIM_SetOperationMode");
    read_ = Resolve<SIM_ModuleRead_t>("SIM_ModuleRead");
  }
  ~SimModule() {
    if (library_ != nullptr) {
      clear_();
      dlclose(library_);
    }
  }
  SimModule(const SimModule&) = delete;
  SimModule& operator=(const SimModule&) = delete;

  bool Loaded() const { return library_ != nullptr && reset_ != nullptr && inject_ != nullptr; }

  // A fresh module with the demo bus at the next path opening, no faults.
  void Reset() {
    clear_();
    reset_();
  }
  void Fault(int32_t kind, int32_t count, uint32_t value = 0, const char* function = nullptr) {
    const SimFault fault{kind, count, value, 0, function};
    QCOMPARE(inject_(&fault), 0);
  }
  void ClearFaults() { clear_(); }
  SimDatabase Database() {
    SimDatabase db{};
    if (database_(kPath, &db) != 0) db.complete = -1;
    return db;
  }
  int32_t SetDiagnosis(int32_t address, const std::vector<uint8_t>& bytes) {
    return diagnosis_(kPath, address, bytes.data(), static_cast<uint32_t>(bytes.size()));
  }
  int32_t SetPresent(int32_t address, bool present) { return present_(kPath, address, present ? 1 : 0); }
  int32_t Calls(const char* function) { return calls_(function); }
  int32_t AddBusMaster(int32_t address, uint16_t ident) { return otherMaster_(kPath, address, ident); }
  int32_t SetImageSizes(uint16_t input, uint16_t output) { return imageSizes_(kPath, input, output); }
  int32_t SetOperationMode(uint8_t modeByte) { return operationMode_(kPath, modeByte); }
  // Bytes of a memory area of the module (SIM_AREA_...); empty when it has none.
  std::vector<uint8_t> Read(int32_t area, uint32_t offset, uint32_t length) {
    std::vector<uint8_t> bytes(length, 0);
    if (read_(kPath, area, offset, bytes.data(), length) != 0) bytes.clear();
    return bytes;
  }

 private:
  template <typename F>
  F Resolve(const char* name) {
    return reinterpret_cast<F>(dlsym(library_, name));
  }

  void* library_ = nullptr;
  SIM_InjectFault_t inject_ = nullptr;
  SIM_ClearFaults_t clear_ = nullptr;
  SIM_ResetModules_t reset_ = nullptr;
  SIM_ModuleDatabase_t database_ = nullptr;
  SIM_SetSlaveDiagnosis_t diagnosis_ = nullptr;
  SIM_SetSlavePresent_t present_ = nullptr;
  SIM_CallCount_t calls_ = nullptr;
  SIM_AddBusMaster_t otherMaster_ = nullptr;
  SIM_SetImageSizes_t imageSizes_ = nullptr;
  SIM_SetOperationMode_t operationMode_ = nullptr;
  SIM_ModuleRead_t read_ = nullptr;
};

// A fresh bus view fixture whose engine talks to a freshly reset simulated
// module: the engine's set-up is ended, so online calls reach the module.
template <typename BusFixture>
[[nodiscard]] bool StartSimulatedBus(std::unique_ptr<BusFixture>& fx, std::unique_ptr<SimModule>& sim) {
  fx = std::make_unique<BusFixture>();
  if (!fx->Ready()) return false;
  sim = std::make_unique<SimModule>();
  if (!sim->Loaded()) return false;
  PbCore::Instance().PBCORE_EndInit();
  sim->Reset();
  return true;
}
