// Binding the maker's libraries: they are found beside the link library only,
// a missing or incomplete one gives 2 and is tried again at the next
// selection. Each case runs on its own copy of the link library in a folder
// of its own, since a bound library stays bound for the life of the process.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "StandInControl.h"
#include "qvmlink.h"

namespace {

namespace fs = std::filesystem;
using linktest::BinDir;

class CopiedLink {
 public:
  explicit CopiedLink(const std::string& name) {
    dir_ = fs::path(std::getenv("HOME")) / ("link-" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::copy_file(fs::path(BinDir()) / "libqvmlink.so", dir_ / "libqvmlink.so");
    library_ = dlopen((dir_ / "libqvmlink.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(library_, nullptr) << dlerror();
    select = reinterpret_cast<QVS_SelectPath_t>(dlsym(library_, "QVS_SelectPath"));
    destroy = reinterpret_cast<QVS_DestroyPath_t>(dlsym(library_, "QVS_DestroyPath"));
    // The copied stand-ins find no demo bus beside them; name the shipped one.
    const std::string bus = BinDir() + "/Simulator/DemoBus.xml";
    const fs::path config = fs::path(std::getenv("XDG_CONFIG_HOME")) / "trellan" / "simulator-paths.ini";
    fs::create_directories(config.parent_path());
    std::ofstream(config) << "[Path1]\nType=driver\nBus=" << bus << "\n[Path2]\nType=serial\nBus=" << bus << "\n";
  }
  ~CopiedLink() {
    if (library_ != nullptr) dlclose(library_);
  }

  // Puts a stand-in beside the copy under the maker's file name.
  void Place(const std::string& builtName, const std::string& makerName) {
    fs::remove(dir_ / makerName);
    fs::copy_file(fs::path(BinDir()) / builtName, dir_ / makerName);
  }
  uint32_t SelectAndClose(int32_t id) {
    QVS_PATH path = reinterpret_cast<QVS_PATH>(0x1);
    const uint32_t status = select(id, &path);
    if (status == 0) {
      EXPECT_NE(path, nullptr);
      destroy(path);
    } else {
      EXPECT_EQ(path, nullptr) << "a failed selection hands out no path";
    }
    return status;
  }
  std::string Dir() const { return dir_.string(); }

  QVS_SelectPath_t select = nullptr;
  QVS_DestroyPath_t destroy = nullptr;

 private:
  fs::path dir_;
  void* library_ = nullptr;
};

TEST(MakerBinding, RouterMissingOrIncompleteThenFound) {
  CopiedLink link("router");
  EXPECT_EQ(link.SelectAndClose(2), QVS_STATUS_LIBRARY);

  link.Place("libtestzeptprtr_incomplete.so", "libzeptprtr.so");
  EXPECT_EQ(link.SelectAndClose(2), QVS_STATUS_LIBRARY);

  link.Place("libzeptprtr.so", "libzeptprtr.so");
  EXPECT_EQ(link.SelectAndClose(2), 0u);
  // Once bound, it stays bound.
  EXPECT_EQ(link.SelectAndClose(2), 0u);
}

TEST(MakerBinding, DriverIncompleteGivesTwoAndReleasesTheProviderPath) {
  CopiedLink link("driver");
  link.Place("libzeptprtr.so", "libzeptprtr.so");
  link.Place("libtestzepqvs_incomplete.so", "libzepqvs.so");
  linktest::StandInControl router(link.Dir() + "/libzeptprtr.so");

  const int destroys = router.calls("TP_DestroyPath");
  EXPECT_EQ(link.SelectAndClose(1), QVS_STATUS_LIBRARY);
  EXPECT_EQ(router.calls("TP_DestroyPath") - destroys, 1);
  // A serial path needs no driver.
  EXPECT_EQ(link.SelectAndClose(2), 0u);

  link.Place("libzepqvs.so", "libzepqvs.so");
  EXPECT_EQ(link.SelectAndClose(1), 0u);
}

}  // namespace
