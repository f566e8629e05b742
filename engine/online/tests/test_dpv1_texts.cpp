// The texts of DP-V1 refusals and of the master module's identity.
#include <gtest/gtest.h>

#include <string>

#include "online/Dpv1.h"
#include "state/Engine.h"

namespace {

using namespace pb;
using namespace pb::online;

// The high four bits of the byte pick the error class and the low four the code, and the same code
// can read differently per class: 0xA9 is class 10, code 9, "Feature not supported", while 0xC9 is
// code 9 under class 12 and user specific.
TEST(Dpv1Texts, ErrorBytesByClassAndCode) {
  const std::pair<uint8_t, const char*> cases[] = {
      {0xB2, "Access error : invalid Slot"},
      {0xA5, "application error : Reserved error (5)"},
      {0xA9, "application error : Feature not supported"},
      {0xAC, "application error : User specific error (12)"},
      {0xC2, "resource error : resource busy"},
      {0xC9, "resource error : User specific error (9)"},
      {0xBF, "Access error : User specific error (15)"},
      {0xE1, "User specific error (ErrorClass = 14)"},
      {0x95, "Reserved error"},
  };
  for (const auto& [byte, text] : cases) EXPECT_EQ(Dpv1ErrorText(byte), text) << int(byte);
}

// 0x2F against 0x30 and 0x4E against 0x4F pin neighbouring codes where the text changes.
TEST(Dpv1Texts, StatusCodes) {
  EXPECT_EQ(Dpv1StatusText(0x2F), "Slave does not respond");
  EXPECT_EQ(Dpv1StatusText(0x30), "Unknown meaning");
  EXPECT_EQ(Dpv1StatusText(0x45), "Refer to Profibus DP specification");
  EXPECT_EQ(Dpv1StatusText(0x4E), "Profibus error for DPV1");
  EXPECT_EQ(Dpv1StatusText(0x4F), "Unknown meaning");
}

TEST(Dpv1Texts, ModuleIdentityFromTheControlAreaCopy) {
  pb::ResetEngineForTests();
  pb::Engine& e = pb::GetEngine();
  std::string text;
  EXPECT_TRUE(ModuleInfoText(e, 3, text));
  EXPECT_EQ(text, "00000000");  // nothing read yet
  {
    // The inner block releases the mutex before ModuleInfoText is called below.
    std::lock_guard lock(e.online.mutex);
    auto& a = e.online.controlArea;
    a[0] = 0x01;
    a[1] = 0x0A;
    // Serial number 0x0012ABCD and the words in host order.
    a[6] = 0xCD;
    a[7] = 0xAB;
    a[8] = 0x12;
    // Lowest byte first: CD AB 12 00 reads as 0x0012ABCD, and this zero byte gives the text its
    // leading "00".
    a[9] = 0x00;
    a[10] = 0x03;  // vendor 3: no text
    a[12] = 0x90;  // CC-Link
    a[32] = 0x01;
    a[33] = 0x02;  // Ferrix-M, 0x0201
  }
  // Id 6 shows bytes this test leaves at zero.
  const std::pair<int32_t, const char*> cases[] = {{0, "01.0A"},   {3, "0012ABCD"}, {4, ""},
                                                   {5, "CC-Link"}, {7, "Ferrix-M"}, {6, "00.00"}};
  for (const auto& [id, expected] : cases) {
    EXPECT_TRUE(ModuleInfoText(e, id, text));
    EXPECT_EQ(text, expected) << id;
  }
  // Ids outside the range return false, unlike the vendor without a text, which returns true with
  // an empty string.
  EXPECT_FALSE(ModuleInfoText(e, 8, text));
  EXPECT_FALSE(ModuleInfoText(e, -1, text));
  // The engine is shared, so the bytes written above must not reach a later test.
  pb::ResetEngineForTests();
}

}  // namespace
