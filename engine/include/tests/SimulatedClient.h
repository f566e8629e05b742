// A client of the engine's interface on the simulated master module: the
// engine set up with a folder of its own, the simulated modules reset, and the
// GSD files it needs installed, as a commissioning program starts.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "InterfaceSupport.h"
#include "simcontrol.h"
#include "model/KeptRules.h"
#include "state/Engine.h"

namespace itest {

class SimulatedClient : public ::testing::Test {
 protected:
  // `name` prefixes the test's folder; `gsdPaths` are installed in order.
  void StartEngine(const std::string& name, std::initializer_list<std::string> gsdPaths) {
    pb::ResetEngineForTests();
    folder = std::filesystem::temp_directory_path() / (name + std::to_string(::getpid()) + "-" +
                                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    simulator = dlopen((BinDir() + "/libzepqvs.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(simulator, nullptr) << dlerror();
    reinterpret_cast<SIM_ResetModules_t>(dlsym(simulator, "SIM_ResetModules"))();
    Buffer setup("libqvmlink.so?" + folder.string());
    ASSERT_EQ(PBCORE_Setup(&setup.text), 0);
    for (const std::string& path : gsdPaths) Install(path);
    // Every change held to the rules of the slaves it names is judged again
    // by all the rules of its master systems; a difference ends the test.
    pb::CheckKeptRuleBreaks(pb::GetEngine(), true);
  }

  void StopEngine() {
    PBCORE_EndInit();
    PBCORE_Exit();
    pb::ResetEngineForTests();
    if (simulator != nullptr) dlclose(simulator);
    simulator = nullptr;
    std::filesystem::remove_all(folder);
  }

  static void Install(const std::string& path) {
    Buffer b(path);
    ASSERT_EQ(PBCORE_Install(&b.text), 1) << path;
  }
  static void Select(const std::string& file, int32_t stationType) {
    Buffer b(file);
    ASSERT_EQ(PBCORE_SetCurrentGSD_GetTreeViewPath(&b.text), stationType) << file;
  }

  std::filesystem::path folder;
  void* simulator = nullptr;
};

}  // namespace itest
