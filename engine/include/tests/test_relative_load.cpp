// A client that finds the libraries through a relative search path: started in
// the program folder with LD_LIBRARY_PATH=. (as CTest runs this test), it
// loads the engine, the link library or the stand-ins by bare name, so the
// loader knows them as "./lib….so". Each must still load its companions from
// its own folder once the client has moved to another working folder, never
// from whatever lies in that folder.
//
// Each case runs in a process of its own (a child forked from a test process
// that never loads the libraries): a library stays loaded once it is, and the
// loader hands out a loaded one for any later request by the same name.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>

#include "InterfaceSupport.h"
#include "pbcore.h"
#include "qvmlink.h"

namespace {

namespace fs = std::filesystem;

// What a child found wrong; empty when all was well.
using Findings = std::string;

// The libraries a child loaded, by file name.
std::map<std::string, void*> loaded;
// The working folder a child moved to, removed when it ends.
std::string elsewhere;

// The libraries, loaded by bare name through the search path.
bool LoadByName(std::initializer_list<const char*> names, Findings& findings) {
  for (const char* name : names) {
    void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      findings += std::string(name) + " not loaded: " + dlerror() + "\n";
      continue;
    }
    loaded[name] = library;
  }
  return findings.empty();
}

template <typename F>
F Function(const char* library, const char* name) {
  const auto found = loaded.find(library);
  return found != loaded.end() ? reinterpret_cast<F>(dlsym(found->second, name)) : nullptr;
}

// The name the loader knows a loaded library by, through a function of it.
std::string LoadedName(const char* library, const char* function) {
  Dl_info info{};
  void* address = Function<void*>(library, function);
  if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
  return info.dli_fname;
}

// The loader knows the library by a relative name: else the case would not be
// the one at hand.
void ExpectRelativeName(const char* library, const char* function, Findings& findings) {
  const std::string name = LoadedName(library, function);
  if (name != std::string("./") + library) findings += std::string(library) + " is known as \"" + name + "\"\n";
}

// Into a fresh folder that holds none of the libraries, not even the demo bus.
void MoveElsewhere(Findings& findings) {
  std::string templ = (fs::temp_directory_path() / "relative-load-XXXXXX").string();
  if (::mkdtemp(templ.data()) == nullptr) {
    findings += "no temporary folder\n";
    return;
  }
  elsewhere = templ;
  fs::current_path(elsewhere);
}

// Selects each path through the link library and gives it back.
void SelectPaths(std::initializer_list<int32_t> pathIds, Findings& findings) {
  auto select = Function<QVS_SelectPath_t>("libqvmlink.so", "QVS_SelectPath");
  auto destroy = Function<QVS_DestroyPath_t>("libqvmlink.so", "QVS_DestroyPath");
  if (select == nullptr || destroy == nullptr) {
    findings += "the link library's functions are missing\n";
    return;
  }
  for (const int32_t id : pathIds) {
    QVS_PATH path = nullptr;
    const uint32_t status = select(id, &path);
    if (status != 0)
      findings += "path " + std::to_string(id) + " not selected: status " + std::to_string(status) + "\n";
    if (path != nullptr) destroy(path);
  }
}

// Runs one case in the forked child and ends it: exit code 0 when all was
// well, else 1 with the findings on stderr, which the test shows.
template <typename Case>
[[noreturn]] void RunChild(Case body) {
  Findings findings;
  const char* searchPath = std::getenv("LD_LIBRARY_PATH");
  if (searchPath == nullptr || std::string(searchPath) != "." || !fs::is_regular_file("libpbcore.so"))
    findings = "runs in the program folder with LD_LIBRARY_PATH=. (as CTest starts it)\n";
  else
    body(findings);
  if (!elsewhere.empty()) {
    std::error_code ec;
    fs::remove_all(elsewhere, ec);
  }
  std::fputs(findings.c_str(), stderr);
  std::fflush(stderr);
  std::_Exit(findings.empty() ? 0 : 1);
}

class RelativeLoad : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
};

// The engine binds its link library from its own folder and reads its own
// version from its own file.
TEST_F(RelativeLoad, TheEngineBindsTheLinkLibraryBesideIt) {
  EXPECT_EXIT(RunChild([](Findings& findings) {
                if (!LoadByName({"libpbcore.so"}, findings)) return;
                ExpectRelativeName("libpbcore.so", "PBCORE_Setup", findings);
                MoveElsewhere(findings);
                auto setup = Function<decltype(&PBCORE_Setup)>("libpbcore.so", "PBCORE_Setup");
                auto exitEngine = Function<decltype(&PBCORE_Exit)>("libpbcore.so", "PBCORE_Exit");
                if (setup == nullptr || exitEngine == nullptr) {
                  findings += "the engine's functions are missing\n";
                  return;
                }
                itest::Buffer text("libqvmlink.so?" + elsewhere);
                const int32_t result = setup(&text);
                if (result != 0) findings += "set-up answered " + std::to_string(result) + "\n";
                if (text.Str().rfind("unknown version", 0) == 0) findings += "version: " + text.Str() + "\n";
                exitEngine();
              }),
              ::testing::ExitedWithCode(0), "");
}

// The link library binds the router, and the driver for a driver path, from
// its own folder.
TEST_F(RelativeLoad, TheLinkLibraryBindsTheMakersLibrariesBesideIt) {
  EXPECT_EXIT(RunChild([](Findings& findings) {
                if (!LoadByName({"libqvmlink.so"}, findings)) return;
                ExpectRelativeName("libqvmlink.so", "QVS_SelectPath", findings);
                MoveElsewhere(findings);
                SelectPaths({2, 1}, findings);
              }),
              ::testing::ExitedWithCode(0), "");
}

// The stand-ins open their simulated module on the demo bus beside them: the
// serial path goes through the router alone, the driver path through the
// driver.
TEST_F(RelativeLoad, TheStandInsFindTheDemoBusBesideThem) {
  EXPECT_EXIT(RunChild([](Findings& findings) {
                if (!LoadByName({"libzeptprtr.so", "libzepqvs.so", "libqvmlink.so"}, findings)) return;
                ExpectRelativeName("libzeptprtr.so", "TP_SelectPath", findings);
                ExpectRelativeName("libzepqvs.so", "QVS_SelectPath", findings);
                MoveElsewhere(findings);
                SelectPaths({2, 1}, findings);
              }),
              ::testing::ExitedWithCode(0), "");
}

}  // namespace
