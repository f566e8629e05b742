// Reaches the control interface of the stand-in libraries that the link
// library loads from the program folder.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "simcontrol.h"

namespace linktest {

// Opening a file that is already loaded gives the same instance, so faults set and calls counted
// here concern the very library the link library uses, provided both name the same file.
struct StandInControl {
  explicit StandInControl(const std::string& file) {
    library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      // A constructor cannot use the ASSERT macros, so the failure is recorded and the function
      // pointers stay null.
      ADD_FAILURE() << dlerror();
      return;
    }
    inject = reinterpret_cast<SIM_InjectFault_t>(dlsym(library, "SIM_InjectFault"));
    clear = reinterpret_cast<SIM_ClearFaults_t>(dlsym(library, "SIM_ClearFaults"));
    reset = reinterpret_cast<SIM_ResetModules_t>(dlsym(library, "SIM_ResetModules"));
    calls = reinterpret_cast<SIM_CallCount_t>(dlsym(library, "SIM_CallCount"));
    led = reinterpret_cast<SIM_ModuleLed_t>(dlsym(library, "SIM_ModuleLed"));
    read = reinterpret_cast<SIM_ModuleRead_t>(dlsym(library, "SIM_ModuleRead"));
  }
  ~StandInControl() {
    if (library != nullptr) dlclose(library);
  }
  // A copy would close the same handle a second time.
  StandInControl(const StandInControl&) = delete;
  StandInControl& operator=(const StandInControl&) = delete;

  void Fault(int32_t kind, int32_t count = 1, uint32_t value = 0, const char* function = nullptr, int32_t pathId = 0) {
    // The fields come in a different order from the parameters: the path id stands before the
    // function name.
    const SimFault fault{kind, count, value, pathId, function};
    ASSERT_EQ(inject(&fault), 0);
  }

  void* library = nullptr;
  SIM_InjectFault_t inject = nullptr;
  SIM_ClearFaults_t clear = nullptr;
  SIM_ResetModules_t reset = nullptr;
  SIM_CallCount_t calls = nullptr;
  SIM_ModuleLed_t led = nullptr;
  SIM_ModuleRead_t read = nullptr;
};

// Without the variable, the working directory is searched.
inline std::string BinDir() {
  const char* dir = std::getenv("TRELLAN_BIN_DIR");
  return dir != nullptr ? dir : ".";
}

}  // namespace linktest
