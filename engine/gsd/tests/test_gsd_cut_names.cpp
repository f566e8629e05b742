// Names that the ";" rule cuts to nothing: which lines give them, and that the
// file still installs with those names empty (the rule itself stays).
#include <gtest/gtest.h>

#include "GsdTestSupport.h"

namespace pb {
namespace {

using test::GsdEngineTest;
using test::TextBuffer;

class GsdCutNamesTest : public GsdEngineTest {
 protected:
  int32_t CutNames(const std::string& path, std::string& answer) {
    TextBuffer buf(path);
    const int32_t r = PBCORE_GetGSDCutNames(&buf);
    answer = buf.Str();
    return r;
  }
};

TEST_F(GsdCutNamesTest, NamesWithASemicolonInsideTheirQuotesAreFound) {
  const std::string file =
      dir.Write("cut.gsd",
                "#Profibus_DP\r\n"
                "GSD_Revision=2\r\n"
                "Vendor_Name = \"V &amp; Corp\"\r\n"  // line 3
                "model_name=\"Widget; 24 V\"\r\n"     // line 4
                "Station_Type=0\r\nIdent_Number=0x80A5\r\nMin_Slave_Intervall=1\r\n"
                "Max_Diag_Data_Len=16\r\nSlave_Family=3\r\n"
                "Info_Text=\"a; b\"\r\n"                 // line 10: no name
                "; Vendor_Name = \"commented out\"\r\n"  // line 11: a comment
                "User_Prm_Data_Len=1\r\n"
                "ExtUserPrmData = 2 \";Module check at start-up\"\r\n"  // line 13
                "Bit(0) 0 0-1\r\n"
                "EndExtUserPrmData\r\n"
                "  extuserprmdata=3 \"Mode; fast\"\r\n"  // line 16
                "Bit(1) 0 0-1\r\n"
                "EndExtUserPrmData\r\n"
                "Ext_User_Prm_Data_Def(1) = \"Speed; fast\"\r\n"  // line 19: a keyword the reader does not know
                "Module = \"In; 8 bit\" 0x10\r\n"                 // line 20
                "1\r\nEndModule\r\n"
                "Module = \"Out 8 bit\" 0x20 ; \"a remark\r\n"  // line 23: the name ends before the ";"
                "2\r\nEndModule\r\n"
                "Model_Names = \"x; y\"\r\n"      // line 26: a letter goes on: not Model_Name
                "Vendor_Name_2 = \"x; y\"\r\n");  // line 27: "_" ends the keyword: the reader takes it
  std::string answer;
  EXPECT_EQ(CutNames(file, answer), 6);
  EXPECT_EQ(answer,
            "3@Vendor_Name@Vendor_Name = \"V &amp; Corp\"\n"
            "4@model_name@model_name=\"Widget; 24 V\"\n"
            "13@ExtUserPrmData@ExtUserPrmData = 2 \";Module check at start-up\"\n"
            "16@extuserprmdata@  extuserprmdata=3 \"Mode; fast\"\n"
            "20@Module@Module = \"In; 8 bit\" 0x10\n"
            "27@Vendor_Name@Vendor_Name_2 = \"x; y\"");

  // The file installs as before, with exactly those names empty.
  ASSERT_GE(Install(file), 0);
  EXPECT_EQ(Property(2), "");
  EXPECT_EQ(Property(3), "");
}

TEST_F(GsdCutNamesTest, AFileWithoutCutNamesAndAFileThatCannotBeRead) {
  std::string answer;
  EXPECT_EQ(CutNames(dir.Write("clean.gsd", test::SlaveGsd("; a remark; with \"quotes\"\r\n")), answer), 0);
  EXPECT_EQ(answer, "");
  EXPECT_EQ(CutNames(dir.path() + "/missing.gsd", answer), -1);
}

}  // namespace
}  // namespace pb
