// The router and driver stand-ins on their own, as the link library calls
// them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "SimTestMail.h"
#include "simcontrol.h"
#include "zepmaker.h"

namespace {

// TRELLAN_BIN_DIR has to be set, because a std::string cannot be built from a null pointer.
std::string BinDir() {
  return std::getenv("TRELLAN_BIN_DIR");
}
// The tests delete and overwrite this file, so XDG_CONFIG_HOME has to be set and point to a folder
// made for them.
std::string ConfigFile() {
  return std::string(std::getenv("XDG_CONFIG_HOME")) + "/trellan/simulator-paths.ini";
}

// Looks a name up in one given library. That matters because the router and the driver both export
// SIM_ResetModules.
template <class T>
T Bind(void* library, const char* name) {
  void* symbol = dlsym(library, name);
  EXPECT_NE(symbol, nullptr) << name;
  return reinterpret_cast<T>(symbol);
}

class StandIns : public ::testing::Test {
 protected:
  // Starts from the built-in paths, 1 for the driver and 2 for the serial line, by removing the
  // configuration. Both libraries are reset because a library that stays loaded would carry its
  // modules over from the test before.
  void SetUp() override {
    std::filesystem::remove(ConfigFile());
    router = dlopen((BinDir() + "/libzeptprtr.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    driver = dlopen((BinDir() + "/libzepqvs.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(router, nullptr) << dlerror();
    ASSERT_NE(driver, nullptr) << dlerror();
// Stores whatever dlsym finds, null included, since the router may lack its optional function. The
// export test checks the rest.
#define BIND_ROUTER(name, params) tp.name = reinterpret_cast<decltype(tp.name)>(dlsym(router, #name));
    ZEP_ROUTER_FUNCTIONS(BIND_ROUTER)
#undef BIND_ROUTER
#define BIND_DRIVER(name, params) qvs.name = reinterpret_cast<decltype(qvs.name)>(dlsym(driver, #name));
    ZEP_DRIVER_FUNCTIONS(BIND_DRIVER)
#undef BIND_DRIVER
    Bind<SIM_ResetModules_t>(router, "SIM_ResetModules")();
    Bind<SIM_ResetModules_t>(driver, "SIM_ResetModules")();
    Bind<SIM_ClearFaults_t>(router, "SIM_ClearFaults")();
  }
  void TearDown() override {
    std::filesystem::remove(ConfigFile());
    dlclose(router);
    dlclose(driver);
  }
  static void WriteConfig(const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(ConfigFile()).parent_path());
    std::ofstream(ConfigFile()) << text;
  }
  // Without a configuration, path 2 is the serial one. The line is left open, and the caller has
  // to destroy the handle.
  TpHandle OpenSerial(int32_t id = 2) {
    uint32_t type = 0;
    TpHandle handle = nullptr;
    EXPECT_EQ(tp.TP_SelectPath(&type, id, &handle), 0u);
    EXPECT_EQ(type, TP_PATH_SERIAL);
    EXPECT_EQ(tp.TP_SerialOpen(handle, 19200, 8, 0, 0), 0u);
    return handle;
  }
  // Waits, briefly, until the module's answer is on the line.
  uint16_t AwaitInput(TpHandle handle, uint16_t wanted) {
    uint16_t amount = 0;
    // Polls up to 2000 times with a sleep of 1 ms, so it gives up after about two seconds or
    // somewhat more. The amount returned may then be short, which the caller has to check.
    for (int i = 0; i < 2000 && amount < wanted; ++i) {
      tp.TP_SerialGetInAmount(handle, &amount);
      if (amount < wanted) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return amount;
  }

  // The function list of the header becomes one pointer member per function, with its exact
  // parameters. The binding in SetUp runs over the same list, so a function added there is
  // declared and bound together.
  struct Router {
#define ROUTER_MEMBER(name, params) uint32_t(*name) params = nullptr;
    ZEP_ROUTER_FUNCTIONS(ROUTER_MEMBER)
#undef ROUTER_MEMBER
  } tp;
  struct Driver {
#define DRIVER_MEMBER(name, params) uint32_t(*name) params = nullptr;
    ZEP_DRIVER_FUNCTIONS(DRIVER_MEMBER)
#undef DRIVER_MEMBER
  } qvs;
  void* router = nullptr;
  void* driver = nullptr;
};

TEST_F(StandIns, RouterExportsAllButTheOptionalFunction) {
// The optional function is skipped by name while the test runs, as the list itself does not mark
// it.
#define CHECK_ROUTER(name, params)                                 \
  if (std::string(#name) != ZEP_ROUTER_OPTIONAL_FUNCTION) {        \
    EXPECT_NE(reinterpret_cast<void*>(tp.name), nullptr) << #name; \
  }
  ZEP_ROUTER_FUNCTIONS(CHECK_ROUTER)
#undef CHECK_ROUTER
#define CHECK_DRIVER(name, params) EXPECT_NE(reinterpret_cast<void*>(qvs.name), nullptr) << #name;
  ZEP_DRIVER_FUNCTIONS(CHECK_DRIVER)
#undef CHECK_DRIVER
}

TEST_F(StandIns, SerialLineCarriesAFrameBothWaysInPartialReads) {
  TpHandle handle = OpenSerial();
  // The request carries no data: 1 + 32 + 2 = 35 bytes. The answer brings 0x3E = 62 data bytes,
  // hence 62 + 35 = 97.
  std::vector<uint8_t> frame(35);
  const QvsMailbox request = simtest::Request(0x4003, 0x000B, 0, 0x3E);
  std::copy(request.bytes, request.bytes + 32, frame.begin() + 1);
  const uint16_t crc = 0x34EA;  // of this very frame with sequence byte 0
  frame[33] = crc >> 8;
  frame[34] = crc & 0xFF;
  uint16_t count = static_cast<uint16_t>(frame.size());
  ASSERT_EQ(tp.TP_SerialWrite(handle, frame.data(), &count, 0), 0u);
  ASSERT_EQ(AwaitInput(handle, 97), 97);

  std::vector<uint8_t> answer;
  uint8_t piece[40];
  while (answer.size() < 97) {
    // Goes in as the room in the buffer and comes back as the number of bytes read, so it is set
    // again for each read. With 40 bytes of room, 97 bytes need at least three reads.
    uint16_t got = sizeof piece;
    ASSERT_EQ(tp.TP_SerialRead(handle, piece, &got, 0), 0u);
    // An empty read would otherwise keep the loop going for ever.
    ASSERT_GT(got, 0);
    answer.insert(answer.end(), piece, piece + got);
  }
  EXPECT_EQ(answer[0], 0);
  EXPECT_EQ(answer[7] | answer[8] << 8, 0x3E);
  // Starts at 1 so that the 0 expected below must have been written by the call.
  uint16_t amount = 1;
  EXPECT_EQ(tp.TP_SerialGetInAmount(handle, &amount), 0u);
  EXPECT_EQ(amount, 0);

  // Nothing waits: a read with a wait returns empty after it.
  uint16_t got = sizeof piece;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(tp.TP_SerialRead(handle, piece, &got, 20), 0u);
  EXPECT_EQ(got, 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));

  EXPECT_EQ(tp.TP_SerialClose(handle), 0u);
  EXPECT_EQ(tp.TP_DestroyPath(handle), 0u);
}

TEST_F(StandIns, RouterRefusals) {
  uint32_t type = 0;
  TpHandle handle = nullptr;
  EXPECT_EQ(tp.TP_SelectPath(&type, 77, &handle), TP_ERR_INVALIDPATHID);
  EXPECT_EQ(handle, nullptr);

  // A driver path has no serial line.
  ASSERT_EQ(tp.TP_SelectPath(&type, 1, &handle), 0u);
  EXPECT_EQ(type, TP_PATH_DRIVER);
  EXPECT_EQ(tp.TP_SerialOpen(handle, 19200, 8, 0, 0), TP_ERR_CONFIG);
  EXPECT_EQ(tp.TP_DestroyPath(handle), 0u);
  EXPECT_EQ(tp.TP_DestroyPath(handle), TP_ERR_NOTOPEN) << "a handle is gone once destroyed";

  handle = OpenSerial();
  uint32_t otherType = 0;
  TpHandle other = nullptr;
  // Selecting a path that is in use succeeds; it is opening the line that is refused.
  ASSERT_EQ(tp.TP_SelectPath(&otherType, 2, &other), 0u);
  EXPECT_EQ(tp.TP_SerialOpen(other, 19200, 8, 0, 0), TP_ERR_OPEN) << "one line, one user";
  EXPECT_EQ(tp.TP_SerialOpen(handle, 19200, 8, 0, 0), TP_ERR_OPEN);
  // The handle that did not get the line cannot close it for the one that did: the close of the
  // first handle still succeeds below.
  EXPECT_EQ(tp.TP_SerialClose(other), TP_ERR_NOTOPEN);
  tp.TP_DestroyPath(other);
  EXPECT_EQ(tp.TP_SerialClose(handle), 0u);
  // Tried after the close, so that the refusal is due to the speed and not to a line in use.
  EXPECT_EQ(tp.TP_SerialOpen(handle, 9600, 8, 0, 0), TP_ERR_CONFIG);

  // Room for 7 characters and the terminating zero.
  char name[8];
  EXPECT_EQ(tp.TP_PathName(handle, name, sizeof name), 0u);
  EXPECT_STREQ(name, "Simulat");  // cut to the room given
  EXPECT_EQ(tp.TP_PathName(handle, name, 0), TP_ERR_MEMSIZE);
  uint16_t count = 0;
  EXPECT_EQ(tp.TP_ParallelRead(handle, 0, name, &count), TP_ERR_NULLFUNCTION);
  tp.TP_DestroyPath(handle);
}

TEST_F(StandIns, UserSelectionHonoursTheWantedType) {
  // The type goes in as a wish and comes back as the type found. Path 1 is a driver path, so the
  // serial wish has to lead to path 2.
  uint32_t type = TP_PATH_SERIAL;
  int32_t id = 0;
  TpHandle handle = nullptr;
  ASSERT_EQ(tp.TP_UserSelectPath(&type, &id, &handle), 0u);
  EXPECT_EQ(id, 2);
  EXPECT_EQ(type, TP_PATH_SERIAL);
  tp.TP_DestroyPath(handle);

  // The libraries are already loaded and have answered once, so this also shows that the file is
  // read anew for a selection.
  WriteConfig("[Path4]\nType=driver\n");
  type = TP_PATH_SERIAL;
  EXPECT_EQ(tp.TP_UserSelectPath(&type, &id, &handle), TP_ERR_CONFIG);
  // The variable still held the old handle, so null shows that a failed call clears it.
  EXPECT_EQ(handle, nullptr);
}

TEST_F(StandIns, MissingBusFileFailsTheSelection) {
  // Path 2 is tried through the router and path 1 through the driver. Both fail on selection,
  // before a line is opened or a mail is sent.
  WriteConfig("[Path2]\nType=serial\nBus=/nonexistent/bus.xml\n[Path1]\nType=driver\nBus=/nonexistent/bus.xml\n");
  uint32_t type = 0;
  TpHandle handle = nullptr;
  EXPECT_EQ(tp.TP_SelectPath(&type, 2, &handle), TP_ERR_CONFIG);
  ZepDriverPath path = nullptr;
  EXPECT_EQ(qvs.QVS_SelectPath(1, &path), TP_ERR_CONFIG);
  EXPECT_EQ(path, nullptr);
}

TEST_F(StandIns, DriverOpensOnlyDriverPaths) {
  ZepDriverPath path = nullptr;
  EXPECT_EQ(qvs.QVS_SelectPath(2, &path), TP_ERR_INVALIDPATHID);
  int32_t id = 0;
  // Picks path 1, since the other built-in path is serial.
  ASSERT_EQ(qvs.QVS_UserSelectPath(&id, &path), 0u);
  EXPECT_EQ(id, 1);
  const QvsMailbox request = simtest::Request(0x4003, 0x000B, 0, 0x3E);
  ASSERT_EQ(qvs.QVS_SendMail(path, &request, 100), 0u);
  QvsMailbox answer{};
  ASSERT_EQ(qvs.QVS_ReceiveMail(path, &answer, 100), 0u);
  EXPECT_EQ(sim::Get(answer, sim::kDataSize), 0x3E);
  // One mail brings one answer, so a second receive runs into its timeout.
  EXPECT_EQ(qvs.QVS_ReceiveMail(path, &answer, 5), QVS_STATUS_TIMEOUT);
  EXPECT_EQ(qvs.QVS_DestroyPath(path), 0u);
  EXPECT_EQ(qvs.QVS_SendMail(path, &request, 100), TP_ERR_NOTOPEN);
}

}  // namespace
