// Every name of the export list resolves in the built library, and nothing
// but the exports is visible.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "pbcore.h"

namespace {

TEST(Exports, EveryListedFunctionResolves) {
  const std::string path = std::string(std::getenv("TRELLAN_BIN_DIR")) + "/libpbcore.so";
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  int count = 0;
#define PBCORE_CHECK_EXPORT(name, params) \
  EXPECT_NE(dlsym(lib, #name), nullptr) << #name; \
  ++count;
  PBCORE_FUNCTIONS(PBCORE_CHECK_EXPORT)
#undef PBCORE_CHECK_EXPORT
  EXPECT_GT(count, 0);
  // Internals stay hidden.
  EXPECT_EQ(dlsym(lib, "_ZN2pb9GetEngineEv"), nullptr);
  dlclose(lib);
}

}  // namespace
