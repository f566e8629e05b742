// The link library end to end: paths selected through the router stand-in,
// mails over the driver path and over the serial path to simulated modules.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "SimMail.h"
#include "StandInControl.h"
#include "qvmlink.h"

namespace {

using linktest::BinDir;
using linktest::StandInControl;

// These ids exist without any configuration file, which is the state SetUp creates. Tests that
// write a file define their own ids.
constexpr int32_t kDriverPath = 1;
constexpr int32_t kSerialPath = 2;

using sim::Request;

// XDG_CONFIG_HOME must be set, as a std::string cannot be built from a null pointer.
std::string ConfigFile() {
  return std::string(std::getenv("XDG_CONFIG_HOME")) + "/trellan/simulator-paths.ini";
}

class LinkPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::remove(ConfigFile());
    router.clear();
    router.reset();
    driver.clear();
    driver.reset();
  }
  void TearDown() override {
    for (QVS_PATH path : open) QVS_DestroyPath(path);
    std::filesystem::remove(ConfigFile());
  }
  // A failed selection records a test failure and returns null, so callers assert on the result
  // before using it.
  QVS_PATH Select(int32_t id) {
    QVS_PATH path = nullptr;
    EXPECT_EQ(QVS_SelectPath(id, &path), 0u);
    if (path != nullptr) open.push_back(path);
    return path;
  }
  // The path is taken off the list as well, otherwise TearDown would destroy it a second time.
  void Close(QVS_PATH path) {
    EXPECT_EQ(QVS_DestroyPath(path), 0u);
    open.erase(std::remove(open.begin(), open.end(), path), open.end());
  }
  static void WriteConfig(const std::string& text) {
    // An ofstream does not create folders, so the parent is made first. The stream is a temporary
    // and closes at the end of its statement, which puts the text on disk before the next
    // selection reads it.
    std::filesystem::create_directories(std::filesystem::path(ConfigFile()).parent_path());
    std::ofstream(ConfigFile()) << text;
  }

  StandInControl router{BinDir() + "/libzeptprtr.so"};
  StandInControl driver{BinDir() + "/libzepqvs.so"};
  std::vector<QVS_PATH> open;
};

// What the module answers to the control-area read that opens every path.
void ExpectControlArea(const QvsMailbox& answer, uint32_t serialNumber) {
  EXPECT_EQ(sim::Get(answer, sim::kId), 1);
  EXPECT_EQ(sim::Get(answer, sim::kInfo), 0x0003);
  EXPECT_EQ(sim::Get(answer, sim::kCommand), 0x000B);
  EXPECT_EQ(sim::Get(answer, sim::kDataSize), 0x3E);
  EXPECT_EQ(sim::Get(answer, sim::kFrameTotal), 1);
  EXPECT_EQ(sim::Get(answer, sim::kFrameIndex), 1);
  // The first two extended words repeat the offset and length of the request, here 0 and 0x3E.
  EXPECT_EQ(sim::Extended(answer, 0), 0);
  EXPECT_EQ(sim::Extended(answer, 1), 0x3E);
  const uint8_t* data = sim::Data(answer);
  // The serial number is stored with its highest byte first: 00 A1 00 01 in bytes 6 to 9 gives
  // 0x00A10001. The casts keep the shifts unsigned.
  EXPECT_EQ(uint32_t(data[6]) << 24 | uint32_t(data[7]) << 16 | uint32_t(data[8]) << 8 | data[9], serialNumber);
  EXPECT_EQ(data[32] << 8 | data[33], 0x0201);  // Ferrix-M
}

TEST_F(LinkPaths, MailExchangeOverBothPathKinds) {
  struct Case {
    int32_t id;
    uint32_t serialNumber;
    const char* name;
  };
  // The two simulated modules differ in serial number and name, so an answer coming from the wrong
  // one would be noticed.
  for (const Case& c : {Case{kDriverPath, 0x00A10001, "Simulated Ferrix-M (parallel)"},
                        Case{kSerialPath, 0x00A10002, "Simulated Ferrix-M (serial)"}}) {
    SCOPED_TRACE(c.name);
    QVS_PATH path = Select(c.id);
    ASSERT_NE(path, nullptr);
    char name[64] = {};
    EXPECT_EQ(QVS_PathName(path, name, sizeof name), 0u);
    EXPECT_STREQ(name, c.name);

    QvsMailbox request = Request(0x4003, 0x000B, 0, 0x3E);
    ASSERT_EQ(QVS_SendMail(path, &request, 20000), 0u);
    QvsMailbox answer{};
    ASSERT_EQ(QVS_ReceiveMail(path, &answer, 1000), 0u);
    ExpectControlArea(answer, c.serialNumber);

    // A write, then the same bytes read back.
    QvsMailbox write = Request(0x4003, 0x0006, 0x20, 4, {1, 2, 3, 4});
    ASSERT_EQ(QVS_SendMail(path, &write, 2000), 0u);
    // The write's answer has to be taken before the read is sent. Answers come oldest first, so
    // the later receive would otherwise return this one in place of the data.
    ASSERT_EQ(QVS_ReceiveMail(path, &answer, 1000), 0u);
    EXPECT_EQ(sim::Get(answer, sim::kInfo), 0x0003);
    QvsMailbox read = Request(0x4003, 0x0005, 0x20, 4);
    ASSERT_EQ(QVS_SendMail(path, &read, 2000), 0u);
    ASSERT_EQ(QVS_ReceiveMail(path, &answer, 1000), 0u);
    EXPECT_EQ(sim::Get(answer, sim::kDataSize), 4);
    EXPECT_EQ(std::vector<uint8_t>(sim::Data(answer), sim::Data(answer) + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
    Close(path);
  }
}

TEST_F(LinkPaths, SerialReceiveNeverWaits) {
  QVS_PATH path = Select(kSerialPath);
  ASSERT_NE(path, nullptr);
  QvsMailbox answer{};
  // Nothing has been sent yet, so the queue is empty and the result is a time-out even though 5000
  // ms are offered.
  EXPECT_EQ(QVS_ReceiveMail(path, &answer, 5000), QVS_STATUS_TIMEOUT);
  QvsMailbox request = Request(0x4003, 0x000A, 0x30, 1);
  ASSERT_EQ(QVS_SendMail(path, &request, 2000), 0u);
  EXPECT_EQ(QVS_ReceiveMail(path, &answer, 5000), 0u);
  EXPECT_EQ(sim::Data(answer)[0], 0x40);  // STOP
  // Receiving removes the answer from the queue, so one send serves exactly one receive.
  EXPECT_EQ(QVS_ReceiveMail(path, &answer, 5000), QVS_STATUS_TIMEOUT);
}

TEST_F(LinkPaths, DriverReceiveWaitsUpToItsTimeOut) {
  QVS_PATH path = Select(kDriverPath);
  ASSERT_NE(path, nullptr);
  QvsMailbox answer{};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(QVS_ReceiveMail(path, &answer, 30), QVS_STATUS_TIMEOUT);
  // Only the lower bound is checked, because a busy machine may stretch the wait by any amount.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));

  // A late answer is not lost: the next receive takes it.
  driver.Fault(SIM_FAULT_DELAY, 1, 60);
  QvsMailbox request = Request(0x4003, 0x000A, 0x30, 1);
  ASSERT_EQ(QVS_SendMail(path, &request, 2000), 0u);
  // The delayed answer misses the 10 ms receive. That time-out must not discard it, as the longer
  // receive that follows expects the same answer.
  EXPECT_EQ(QVS_ReceiveMail(path, &answer, 10), QVS_STATUS_TIMEOUT);
  EXPECT_EQ(QVS_ReceiveMail(path, &answer, 1000), 0u);
  EXPECT_EQ(sim::Get(answer, sim::kCommand), 0x000A);
}

TEST_F(LinkPaths, SerialLineFaultsAreRetriedOverTheRealLine) {
  QVS_PATH path = Select(kSerialPath);
  ASSERT_NE(path, nullptr);
  router.Fault(SIM_FAULT_SERIAL_BAD_CRC);
  router.Fault(SIM_FAULT_SERIAL_BYTEWISE, 1, 200);
  // Counts are compared as differences, so calls made before this point do not matter.
  const int writesBefore = router.calls("TP_SerialWrite");
  QvsMailbox request = Request(0x4003, 0x000B, 0, 0x3E);
  ASSERT_EQ(QVS_SendMail(path, &request, 5000), 0u);
  // One write is the original frame and the other its repeat after the damaged answer. The
  // bytewise fault slows the line but must not cause a third.
  EXPECT_EQ(router.calls("TP_SerialWrite") - writesBefore, 2);
  QvsMailbox answer{};
  // A time-out of 0 is enough, since the send has already queued the answer.
  ASSERT_EQ(QVS_ReceiveMail(path, &answer, 0), 0u);
  ExpectControlArea(answer, 0x00A10002);
}

TEST_F(LinkPaths, SerialTransportStatusReachesTheCaller) {
  QVS_PATH path = Select(kSerialPath);
  ASSERT_NE(path, nullptr);
  // The fault is tied to one function by name, and its value 8 is the status that function will
  // return.
  router.Fault(SIM_FAULT_STATUS, 1, 8, "TP_SerialWrite");
  QvsMailbox request = Request(0x4003, 0x000B, 0, 0x3E);
  EXPECT_EQ(QVS_SendMail(path, &request, 5000), 8u);
  QvsMailbox answer{};
  // A send that failed leaves no answer in the queue.
  EXPECT_EQ(QVS_ReceiveMail(path, &answer, 0), QVS_STATUS_TIMEOUT);
}

TEST_F(LinkPaths, UserSelectionTakesTheConfiguredPathElseTheFirst) {
  int32_t id = 0;
  QVS_PATH path = nullptr;
  // With no configuration file the id passed in as 0 comes back as 1, the first path.
  ASSERT_EQ(QVS_UserSelectPath(&id, &path), 0u);
  // These paths do not come from Select, so they are added to the list by hand for TearDown.
  open.push_back(path);
  EXPECT_EQ(id, kDriverPath);

  // Path 3 has the lower number but 7 is named as selected, so getting 7 shows that the setting
  // decides and not the order.
  WriteConfig("[Router]\nSelected=7\n[Path7]\nType=serial\nName=Bench line\n[Path3]\nType=driver\n");
  id = 0;
  ASSERT_EQ(QVS_UserSelectPath(&id, &path), 0u);
  open.push_back(path);
  EXPECT_EQ(id, 7);
  char name[64] = {};
  EXPECT_EQ(QVS_PathName(path, name, sizeof name), 0u);
  EXPECT_STREQ(name, "Bench line");

  // The selected path 9 is not defined here, so the choice falls back to the first one, path 3.
  // The file is replaced between calls, which also shows that each selection reads it afresh.
  WriteConfig("[Router]\nSelected=9\n[Path3]\nType=driver\n[Path7]\nType=serial\n");
  id = 0;
  ASSERT_EQ(QVS_UserSelectPath(&id, &path), 0u);
  open.push_back(path);
  EXPECT_EQ(id, 3);
}

TEST_F(LinkPaths, FailedSelectionLeavesNothingOpen) {
  struct Case {
    const char* name;
    StandInControl* standIn;
    const char* function;
    uint32_t status;
    int32_t id;
    int destroys;
  };
  // The last column is the number of provider paths that must be destroyed: 0 where the router
  // itself failed and handed out nothing, 1 where a later step failed with a provider path in
  // hand.
  const Case cases[] = {
      {"UnknownPathId", nullptr, nullptr, 11, 42, 0},
      {"RouterRefuses", &router, "TP_SelectPath", 5, kSerialPath, 0},
      {"SerialLineBusy", &router, "TP_SerialOpen", 7, kSerialPath, 1},
      {"DriverRefuses", &driver, "QVS_SelectPath", 0x2042, kDriverPath, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The unknown id needs no fault, since the router refuses 42 by itself.
    if (c.standIn != nullptr) c.standIn->Fault(SIM_FAULT_STATUS, 1, c.status, c.function);
    const int destroysBefore = router.calls("TP_DestroyPath");
    // The pointer starts as a value other than null, so the check below proves that the failing
    // call really wrote null.
    QVS_PATH path = reinterpret_cast<QVS_PATH>(0x1);
    EXPECT_EQ(QVS_SelectPath(c.id, &path), c.status);
    EXPECT_EQ(path, nullptr);
    EXPECT_EQ(router.calls("TP_DestroyPath") - destroysBefore, c.destroys);
  }
  // Nothing stays behind: the serial line opens again.
  EXPECT_NE(Select(kSerialPath), nullptr);
}

TEST_F(LinkPaths, UnknownPathTypeIsNotSupportedAndReleased) {
  // The router reports success but with type 3, which is neither driver nor serial. The provider
  // path was handed out all the same, so one destroy is expected.
  router.Fault(SIM_FAULT_PATH_TYPE, 1, 3);
  const int destroysBefore = router.calls("TP_DestroyPath");
  QVS_PATH path = reinterpret_cast<QVS_PATH>(0x1);
  EXPECT_EQ(QVS_SelectPath(kSerialPath, &path), QVS_STATUS_NOT_SUPPORTED);
  EXPECT_EQ(path, nullptr);
  EXPECT_EQ(router.calls("TP_DestroyPath") - destroysBefore, 1);
}

TEST_F(LinkPaths, DriverOnlyFunctionsOnASerialPathCallNothing) {
  QVS_PATH path = Select(kSerialPath);
  ASSERT_NE(path, nullptr);
  // The counts are taken after the selection, so opening the path does not affect them.
  const int routerCalls = router.calls("TP_SerialRead") + router.calls("TP_SerialWrite");
  const int driverCalls = driver.calls("QVS_ReadInArea");
  uint8_t buffer[16];
  EXPECT_EQ(QVS_ReadInArea(path, 0, buffer, 16, 100), QVS_STATUS_NOT_SUPPORTED);
  EXPECT_EQ(QVS_ModuleInfo(path, buffer, 16), QVS_STATUS_NOT_SUPPORTED);
  EXPECT_EQ(QVS_ParallelWrite(path, 0, buffer, 16), QVS_STATUS_NOT_SUPPORTED);
  EXPECT_EQ(QVS_Reset(path, 0, 100), QVS_STATUS_NOT_SUPPORTED);
  EXPECT_EQ(QVS_SetDpramSize(path, 0x4000), QVS_STATUS_NOT_SUPPORTED);
  // Unchanged counts show that the type check answered alone, before either library was asked to
  // do anything.
  EXPECT_EQ(router.calls("TP_SerialRead") + router.calls("TP_SerialWrite"), routerCalls);
  EXPECT_EQ(driver.calls("QVS_ReadInArea"), driverCalls);
}

TEST_F(LinkPaths, ApplicationLed) {
  QVS_PATH serial = Select(kSerialPath);
  QVS_PATH parallel = Select(kDriverPath);
  ASSERT_NE(serial, nullptr);
  ASSERT_NE(parallel, nullptr);

  EXPECT_EQ(QVS_SetApplicationLed(serial, 1, 2), 0u);
  EXPECT_EQ(router.led(kSerialPath, 1), 2);
  // The provider carries the command but answers that it refuses the led number or the state, and
  // the link library turns that answer into 0x1002.
  EXPECT_EQ(QVS_SetApplicationLed(serial, 9, 1), QVS_STATUS_REFUSED);
  EXPECT_EQ(QVS_SetApplicationLed(serial, 0, 7), QVS_STATUS_REFUSED);

  EXPECT_EQ(QVS_SetApplicationLed(parallel, 3, 1), 0u);
  EXPECT_EQ(driver.led(kDriverPath, 3), 1);
  EXPECT_EQ(QVS_SetApplicationLed(parallel, 4, 1), QVS_STATUS_REFUSED);

  // A provider that does not know the command.
  QvsProviderCommand block{};
  // The command word is little-endian, so setting byte 0 of a zeroed block makes the command 99.
  block.bytes[0] = 99;
  // The call itself succeeds. That the command is unknown shows only in the answer, which replaces
  // the command in word 0.
  EXPECT_EQ(QVS_ProviderSpecificCommand(serial, &block), 0u);
  EXPECT_EQ(block.bytes[0], 1);
  // The provider's other answers.
  router.Fault(SIM_FAULT_PROVIDER_ANSWER, 1, 1);
  EXPECT_EQ(QVS_SetApplicationLed(serial, 1, 1), QVS_STATUS_NOT_SUPPORTED);
  router.Fault(SIM_FAULT_PROVIDER_ANSWER, 1, 2);
  // Answer 2 is none of those the LED function names, so it falls to the default case and becomes
  // 1.
  EXPECT_EQ(QVS_SetApplicationLed(serial, 1, 1), QVS_STATUS_FAILURE);
  // A router status passes through.
  router.Fault(SIM_FAULT_STATUS, 1, 3, "TP_ProviderSpecificCommand");
  // The router status 3 is returned before any answer is looked at.
  EXPECT_EQ(QVS_SetApplicationLed(serial, 1, 1), 3u);
}

TEST_F(LinkPaths, DriverFunctionsAreForwarded) {
  QVS_PATH path = Select(kDriverPath);
  ASSERT_NE(path, nullptr);
  uint8_t bytes[8] = {9, 8, 7, 6, 5, 4, 3, 2};
  uint8_t back[8] = {};

  EXPECT_EQ(QVS_WriteInArea(path, 0x10, bytes, 8, 100), 0u);
  EXPECT_EQ(QVS_ReadInArea(path, 0x10, back, 8, 100), 0u);
  EXPECT_EQ(std::memcmp(bytes, back, 8), 0);
  // Offset 1020 plus 8 bytes ends at 1028, past 1024. The refusal comes from the driver, since the
  // link library passes offsets on unchecked.
  EXPECT_EQ(QVS_ReadInArea(path, 1020, back, 8, 100), QVS_STATUS_REFUSED);  // past the 1024-byte area

  uint8_t control[16] = {};
  EXPECT_EQ(QVS_ReadControlArea(path, 0, control, 16, 100), 0u);
  // This is the last byte of the serial number 0x00A10001, and the 0xA1 at index 7 below is its
  // second byte, so both reads place it at bytes 6 to 9.
  EXPECT_EQ(control[9], 0x01);
  EXPECT_EQ(QVS_ModuleInfo(path, control, 16), 0u);
  EXPECT_EQ(control[7], 0xA1);
  uint8_t status[17] = {};
  EXPECT_EQ(QVS_ModuleStatus(path, status, 17), 0u);
  EXPECT_EQ(status[16], 0x40);

  EXPECT_EQ(QVS_ParallelVerifyWrite(path, 0x200, bytes, 8, 100), 0u);
  EXPECT_EQ(QVS_ParallelRead(path, 0x200, back, 8), 0u);
  EXPECT_EQ(std::memcmp(bytes, back, 8), 0);
  uint8_t out[8] = {};
  // The output area begins at 0x140 in the parallel address range, so parallel address 0x200 is
  // byte 0xC0 of that area. Reading it from the module itself shows where the write landed.
  EXPECT_EQ(driver.read(kDriverPath, SIM_AREA_OUTPUT, 0x200 - 0x140, out, 8), 0);
  EXPECT_EQ(std::memcmp(bytes, out, 8), 0);

  EXPECT_EQ(QVS_RequestArea(path, 2, 100), 0u);
  EXPECT_EQ(QVS_ReleaseArea(path, 2, 100), 0u);
  EXPECT_EQ(QVS_RequestArea(path, 9, 100), QVS_STATUS_REFUSED);
  EXPECT_EQ(QVS_SetDpramSize(path, 0x4000), 0u);
  EXPECT_EQ(QVS_Reset(path, 0, 100), 0u);
  // The same offset held 9 before the reset.
  EXPECT_EQ(QVS_ReadInArea(path, 0x10, back, 8, 100), 0u);
  EXPECT_EQ(back[0], 0) << "a reset clears the images";

  // Every driver status reaches the caller unchanged.
  driver.Fault(SIM_FAULT_STATUS, 1, 0x2077, "QVS_ParallelRead");
  // 0x2077 is not one of the link library's own codes, so it can only have come through from the
  // driver.
  EXPECT_EQ(QVS_ParallelRead(path, 0, back, 8), 0x2077u);
}

TEST_F(LinkPaths, ModuleStateOutlivesThePath) {
  QVS_PATH path = Select(kSerialPath);
  ASSERT_NE(path, nullptr);
  QvsMailbox write = Request(0x4003, 0x0006, 0, 2, {0xC0, 0xDE});
  ASSERT_EQ(QVS_SendMail(path, &write, 2000), 0u);
  Close(path);
  path = Select(kSerialPath);
  ASSERT_NE(path, nullptr);
  QvsMailbox read = Request(0x4003, 0x0005, 0, 2);
  ASSERT_EQ(QVS_SendMail(path, &read, 2000), 0u);
  QvsMailbox answer{};
  ASSERT_EQ(QVS_ReceiveMail(path, &answer, 0), 0u);
  EXPECT_EQ(sim::Data(answer)[0], 0xC0);
  EXPECT_EQ(sim::Data(answer)[1], 0xDE);
}

TEST_F(LinkPaths, ModuleRefusalsComeBackAsFaultAnswers) {
  for (int32_t id : {kDriverPath, kSerialPath}) {
    QVS_PATH path = Select(id);
    ASSERT_NE(path, nullptr);
    (id == kDriverPath ? driver : router).Fault(SIM_FAULT_REFUSE, 1, 0xFF);
    QvsMailbox request = Request(0x4002, 0x0004, 3 << 8, 0);
    // A refusal by the module is not a transport failure: the send and the receive both give 0,
    // and the refusal is found in the answer's info word, with the fault's value 0xFF in extended
    // word 7.
    ASSERT_EQ(QVS_SendMail(path, &request, 2000), 0u);
    QvsMailbox answer{};
    ASSERT_EQ(QVS_ReceiveMail(path, &answer, 1000), 0u);
    EXPECT_EQ(sim::Get(answer, sim::kInfo), 0x8F02);
    EXPECT_EQ(sim::Extended(answer, 7), 0xFF);
  }
}

TEST_F(LinkPaths, SendAndReceiveOnTwoThreads) {
  QVS_PATH path = Select(kSerialPath);
  ASSERT_NE(path, nullptr);
  constexpr int kMails = 20;
  std::thread sender([&] {
    for (int i = 0; i < kMails; ++i) {
      // The loop index serves as the offset. The answer repeats it in extended word 0, which gives
      // the receiving side a number to check the order by.
      QvsMailbox request = Request(0x4003, 0x0005, static_cast<uint16_t>(i), 1);
      // A failed assertion leaves only this lambda. The receiving loop then runs to its deadline
      // and the final count fails.
      ASSERT_EQ(QVS_SendMail(path, &request, 2000), 0u);
    }
  });
  int received = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The deadline makes a lost answer end in a failed count instead of an endless loop.
  while (received < kMails && std::chrono::steady_clock::now() < deadline) {
    QvsMailbox answer{};
    if (QVS_ReceiveMail(path, &answer, 0) == 0) {
      EXPECT_EQ(sim::Extended(answer, 0), received) << "answers come oldest first";
      ++received;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // The thread must be joined before the test returns, as it uses the local path by reference.
  sender.join();
  EXPECT_EQ(received, kMails);
}

TEST_F(LinkPaths, NullArgumentsAreRefused) {
  EXPECT_EQ(QVS_SelectPath(kSerialPath, nullptr), QVS_STATUS_FAILURE);
  QVS_PATH path = reinterpret_cast<QVS_PATH>(0x1);
  // Even with a null id the out value has to be cleared, so the path starts as something other
  // than null.
  EXPECT_EQ(QVS_UserSelectPath(nullptr, &path), QVS_STATUS_FAILURE);
  EXPECT_EQ(path, nullptr);
  EXPECT_EQ(QVS_DestroyPath(nullptr), QVS_STATUS_FAILURE);
  QvsMailbox mail{};
  EXPECT_EQ(QVS_SendMail(nullptr, &mail, 0), QVS_STATUS_FAILURE);
  EXPECT_EQ(QVS_ReceiveMail(nullptr, &mail, 0), QVS_STATUS_FAILURE);
  // This one goes through ToDriver, whose null check serves all the exports that are only
  // forwarded.
  EXPECT_EQ(QVS_ReadInArea(nullptr, 0, &mail, 1, 0), QVS_STATUS_FAILURE);
}

TEST(LinkExports, AllTwentyFiveAreVisibleAndNothingElse) {
  void* library = dlopen((BinDir() + "/libqvmlink.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  const char* names[] = {"QVS_SelectPath",
                         "QVS_UserSelectPath",
                         "QVS_DestroyPath",
                         "QVS_SendMail",
                         "QVS_ReceiveMail",
                         "QVS_PathName",
                         "QVS_ProviderSpecificCommand",
                         "QVS_SetApplicationLed",
                         "QVS_ModuleInfo",
                         "QVS_ModuleStatus",
                         "QVS_ParallelRead",
                         "QVS_ParallelWrite",
                         "QVS_ParallelVerifyRead",
                         "QVS_ParallelVerifyWrite",
                         "QVS_ReadControlArea",
                         "QVS_ReadFieldbusArea",
                         "QVS_ReadInArea",
                         "QVS_ReadOutArea",
                         "QVS_WriteControlArea",
                         "QVS_WriteFieldbusArea",
                         "QVS_WriteInArea",
                         "QVS_ReleaseArea",
                         "QVS_RequestArea",
                         "QVS_Reset",
                         "QVS_SetDpramSize"};
  // This guards the list itself: a name dropped from it would otherwise go unnoticed.
  EXPECT_EQ(std::size(names), 25u);
  for (const char* name : names) EXPECT_NE(dlsym(library, name), nullptr) << name;
  // This is the mangled name of qvm::BindTransportProvider(), which the library calls internally.
  // Finding it here would mean that internal symbols are exported too.
  EXPECT_EQ(dlsym(library, "_ZN3qvm21BindTransportProviderEv"), nullptr);
  dlclose(library);
}

}  // namespace
