// The lazy reader of a GSD file's details.
#include <gtest/gtest.h>

#include <filesystem>

#include "GsdTestSupport.h"
#include "gsd/GsdLibraryEntry.h"

namespace pb {
namespace {

using test::ScratchDir;

// Checks what ReadGsdFile takes from a GSD file into a GsdLibraryEntry, from baud rates to
// parameter bytes and diagnosis texts. The fixture fills the keyword arrays before each test body
// runs. Read then writes a few GSD lines to a scratch file, points a new entry's PendingPath at
// it, reads it and returns the entry. Two bodies in one test therefore share nothing but the file
// name. Several cases differ just in the order of their lines, because the reader acts on some
// lines in the light of those above them.
class GsdReaderTest : public ::testing::Test {
 protected:
  GsdReaderTest() {
    keywords.main.Assign(GsdKeywordTable);
    keywords.module.Assign(GsdModuleKeywordTable);
    keywords.dataType.Assign(GsdDataTypeTable);
  }
  // Supplies the #Profibus_DP line itself, so a body starts at its first keyword. Each call
  // overwrites f.gsd, which works because ReadGsdFile has already run when the entry is returned.
  GsdLibraryEntry Read(const std::string& body) {
    GsdLibraryEntry entry;
    entry.PendingPath = dir.Write("f.gsd", "#Profibus_DP\r\n" + body);
    entry.ReadGsdFile(keywords);
    return entry;
  }
  ScratchDir dir;
  // All three tables must be assigned before the first ReadGsdFile call, since the reader is
  // handed this object.
  GsdKeywordArrays keywords;
};

using Bytes = std::vector<uint8_t>;

// DPV1_Slave=1 needs GSD_Revision=3 above it: with revision 2, or with revision 3 one line too
// late, the flag stays 0. The last body has the right order, yet the C1 and C2 lines after it
// bring the flag back to 0.
TEST_F(GsdReaderTest, Dpv1SlaveNeedsRevision3First) {
  EXPECT_EQ(Read("GSD_Revision=2\nDPV1_Slave=1\nUser_Prm_Data_Len=1\n").DPV1_SLAVE, 0u);
  EXPECT_EQ(Read("DPV1_Slave=1\nGSD_Revision=3\nUser_Prm_Data_Len=1\n").DPV1_SLAVE, 0u);
  EXPECT_EQ(Read("GSD_Revision=3\nDPV1_Slave=1\nUser_Prm_Data_Len=1\n").DPV1_SLAVE, 1u);
  EXPECT_EQ(Read("GSD_Revision=3\nDPV1_Slave=1\nC1_Read_Write_supp=0\nC2_Read_Write_supp=1\n").DPV1_SLAVE, 0u);
}

TEST_F(GsdReaderTest, StationValues) {
  const GsdLibraryEntry e = Read(
      "Vendor_Name=\"Acme\"\nModel_Name=\" W 1 \"\nBitmap_Device=\"PIC1\"\nSlave_Family= 3@IO@Digital\n"
      "Max_Module=4\nModular_Station=0\nModul_Offset=1\nMin_Slave_Intervall=0x1FFFF\nMax_Input_Len=70000\n"
      "MaxTsdr_45.45=77\nMaxTsdr_1.5M=99\nFreeze_Mode_supp=1\nSync_Mode_supp=2\nSet_Slave_Add_supp=1\n"
      "Fail_Safe_required=1\nFail_Safe=1\n"
      "Adressing_Mode=2\nAdressing_Size_Inp=0x400\nMaster_DPV1_Alarm_supp=1\n");
  EXPECT_EQ(e.VENDOR_NAME, "Acme");
  EXPECT_EQ(e.MODEL_NAME, "W 1");
  EXPECT_EQ(e.BITMAP_DEVICE, "PIC1");
  // The blank after the equals sign survives here, while the quoted model name above loses its
  // outer blanks.
  EXPECT_EQ(e.SLAVE_FAMILY, " 3@IO@Digital");
  // The path takes the family only up to its first @, so " 3@IO@Digital" gives " 3", followed by
  // vendor and model.
  EXPECT_EQ(e.TreeViewPath(), " 3@Acme@W 1");
  EXPECT_EQ(e.MAX_MODULE, 1);  // not modular: one module, whatever came before
  EXPECT_EQ(e.MODUL_OFFSET, 1u);
  EXPECT_EQ(e.MIN_SLAVE_INTERVALL, 0xFFFF);
  // 70000 wraps to 4464 instead of stopping at 65535. The interval above cannot show the
  // difference, as 0x1FFFF gives 0xFFFF either way.
  EXPECT_EQ(e.MAX_INPUT_LEN, 70000 & 0xFFFF);
  // MaxTsdr has its own order: 45.45 sits in slot 11 and 1.5M in slot 6, whereas 1.5M is index 7
  // among the supported rates. The body names no other rate, so 60 and 400 below are values the
  // entry has without a line.
  EXPECT_EQ(e.MaxTsdr[11], 77u);
  EXPECT_EQ(e.MaxTsdr[6], 99u);
  EXPECT_EQ(e.MaxTsdr[0], 60u);
  EXPECT_EQ(e.MaxTsdr[10], 400u);
  // An exact match: Sync_Mode_supp=2 is not a yes, and the two Fail_Safe lines add no bit here.
  EXPECT_EQ(e.ModeFlags, kFreezeModeFlag);
  EXPECT_EQ(e.SET_SLAVE_ADD_SUPP, 1u);
  EXPECT_EQ(e.ADRESSING_MODE, 2u);
  EXPECT_EQ(e.ADRESSING_SIZE_INP, 0x400u);
  EXPECT_EQ(e.MASTER_DPV1_ALARM_SUPP, 1u);
  EXPECT_TRUE(e.PendingPath.empty());

  // The limit of one module is applied when Modular_Station=0 is read, so a Max_Module line below
  // it still stands.
  EXPECT_EQ(Read("Modular_Station=0\nMax_Module=4\n").MAX_MODULE, 4);
}

TEST_F(GsdReaderTest, MaxBaudRate) {
  EXPECT_EQ(Read("Vendor_Name=\"v\"\n").MaxBaudRateIndex, 0u);
  EXPECT_EQ(Read("9.6_supp=0\n12M_supp=0\n").MaxBaudRateIndex, 0u);
  EXPECT_EQ(Read("9.6_supp=1\n1.5M_supp=1\n12M_supp=2\n").MaxBaudRateIndex, 7u);
  // The highest rate wins, not the last one read.
  EXPECT_EQ(Read("12M_supp=1\n9.6_supp=1\n").MaxBaudRateIndex, 10u);
}

// The rates a file names, by keyword rate order (bit 0 9.6 kbit/s ... bit 10
// 12 Mbit/s): a rate left out below the highest one is not supported.
TEST_F(GsdReaderTest, SupportedRatesAreThoseTheFileNames) {
  struct Case {
    const char* body;
    // Bit n stands for rate n: 0x081 has bits 0 and 7, that is 9.6 kbit/s and 1.5 Mbit/s.
    uint16_t rates;
    uint32_t highest;
  };
  const Case cases[] = {
      {"Vendor_Name=\"v\"\n", 0x001, 0},                    // none named: 9.6 kbit/s alone
      {"9.6_supp=0\n12M_supp=0\n", 0x001, 0},               // all refused: the same
      {"9.6_supp=1\n1.5M_supp=1\n12M_supp=2\n", 0x081, 7},  // 2 is not a yes
      {"12M_supp=1\n9.6_supp=1\n", 0x401, 10},              // the gap between is not supported
      {"9.6_supp=1\n19.2_supp=1\n93.75_supp=1\n187.5_supp=1\n500_supp=1\n1.5M_supp=1\n3M_supp=1\n"
       "6M_supp=1\n12M_supp=1\n",
       0x7F3, 10},                                               // every rate but 31.25 and 45.45 kbit/s
      {"31.25_supp=1\n45.45_supp=1\n45.45_supp=0\n", 0x004, 2},  // the last line of a rate counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const GsdLibraryEntry e = Read(c.body);
    EXPECT_EQ(e.SupportedRates, c.rates);
    EXPECT_EQ(e.MaxBaudRateIndex, c.highest);
    // Rank 11 lies one past the last rate and must be answered with false. For 0x401 only ranks 0
    // and 10 give true.
    for (uint32_t rank = 0; rank <= 11; ++rank)
      EXPECT_EQ(e.SupportsRateRank(rank), rank < 11 && ((c.rates >> rank) & 1) != 0) << rank;
  }
  // Before the file is read nothing is refused.
  EXPECT_TRUE(GsdLibraryEntry{}.SupportsRateRank(3));
}

TEST_F(GsdReaderTest, GlobalUserParameterBytes) {
  EXPECT_EQ(Read("User_Prm_Data_Len=3\n").GlobalModule.m_FinalUserPrmData, Bytes({0, 0, 0}));
  // Two bytes are given but the length says four, so the rest is filled with zeros.
  EXPECT_EQ(Read("User_Prm_Data_Len=4\nUser_Prm_Data=1,0x20\n").GlobalModule.m_FinalUserPrmData,
            Bytes({1, 0x20, 0, 0}));
  EXPECT_EQ(Read("User_Prm_Data=1,2,3\n").GlobalModule.m_ExtUserPrmData, Bytes({1, 2, 3}));

  // A DP-V1 slave without any parameter bytes gets the three DP-V1 status bytes.
  const GsdLibraryEntry dpv1 = Read("GSD_Revision=3\nDPV1_Slave=1\n");
  EXPECT_EQ(dpv1.GlobalModule.m_ExtUserPrmDataConst, Bytes({0, 0, 0}));
  EXPECT_EQ(dpv1.GlobalModule.m_FinalUserPrmData, Bytes({0, 0, 0}));

  // The structured form wins over plain bytes whatever the order.
  const GsdLibraryEntry both =
      Read("User_Prm_Data_Len=2\nUser_Prm_Data=9,9\nExt_User_Prm_Data_Const(0)=1,2\nUser_Prm_Data=7,7\n");
  // The structured line drops the 9,9 read before it and keeps the 7,7 after it from being stored.
  EXPECT_TRUE(both.GlobalModule.m_ExtUserPrmData.empty());
  EXPECT_EQ(both.GlobalModule.m_FinalUserPrmData, Bytes({1, 2}));
}

// Definition 1 refers to text table 7, which appears only at the end, so the link is kept as a
// number and looked up through FindPrmText.
const std::string kDefinitions =
    "ExtUserPrmData=1 \"Mode\"\nBitArea(2-5) 3 0-15\nPrm_Text_Ref=7\nEndExtUserPrmData\n"
    "ExtUserPrmData=2 \"Speed\"\nUnsigned16 0x1234 0-65535\nEndExtUserPrmData\n"
    "ExtUserPrmData=3 \"Choice\"\nUnsigned8 2 1,2,4\nEndExtUserPrmData\n"
    "ExtUserPrmData=4 \"Offset\"\nSigned16 -1 -10-10\nEndExtUserPrmData\n"
    "ExtUserPrmData=5 \"Flag\"\nBit(7) 1 0-1\nEndExtUserPrmData\n"
    "PrmText=7\nText(0)=\"Off\"\nText(3)=\"On\"\nText(0x10002)=\"Wrapped\"\nEndPrmText\n";

TEST_F(GsdReaderTest, ParameterDefinitionsAndTexts) {
  const GsdLibraryEntry e = Read(kDefinitions);
  ASSERT_EQ(e.ExtUserPrmDatas.size(), 5u);
  const ExtUserPrmData* mode = e.FindExtUserPrmData(1);
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->Name, "Mode");
  EXPECT_EQ(mode->DataType, dtkw::BITAREA);
  EXPECT_EQ(mode->FirstBit, 2);
  EXPECT_EQ(mode->LastBit, 5);
  EXPECT_EQ(mode->Default, 3);
  EXPECT_EQ(mode->Minimum, 0);
  EXPECT_EQ(mode->Maximum, 15);
  // The text reference decides the kind even though the line also gives a range; the limits 0 and
  // 15 are kept beside it.
  EXPECT_EQ(mode->ValueKind, kPrmValueTexts);
  EXPECT_EQ(mode->PrmTextRef, 7u);

  const ExtUserPrmData* speed = e.FindExtUserPrmData(2);
  EXPECT_EQ(speed->DataType, dtkw::UNSIGNED16);
  EXPECT_EQ(speed->Default, 0x1234);
  EXPECT_EQ(speed->Maximum, 65535);
  EXPECT_EQ(speed->ValueKind, kPrmValueRange);

  const ExtUserPrmData* choice = e.FindExtUserPrmData(3);
  EXPECT_EQ(choice->ValueKind, kPrmValueList);
  EXPECT_EQ(choice->AllowedValues, (std::vector<uint32_t>{1, 2, 4}));

  const ExtUserPrmData* offset = e.FindExtUserPrmData(4);
  EXPECT_EQ(offset->Default, -1);
  // In "-10-10" the first minus is a sign and the second separates the limits.
  EXPECT_EQ(offset->Minimum, -10);
  EXPECT_EQ(offset->Maximum, 10);

  EXPECT_EQ(e.FindExtUserPrmData(5)->FirstBit, 7);
  EXPECT_EQ(e.FindExtUserPrmData(99), nullptr);  // a miss is a miss, not the last record

  const PrmText* texts = e.FindPrmText(7);
  ASSERT_NE(texts, nullptr);
  // Entries stay in file order, not sorted, and Values[i] belongs to Texts[i]. Index 0x10002 is
  // cut to 16 bits, which leaves 2.
  EXPECT_EQ(texts->Values, (std::vector<uint16_t>{0, 3, 2}));
  EXPECT_EQ(texts->Texts, (std::vector<std::string>{"Off", "On", "Wrapped"}));
  EXPECT_EQ(e.FindPrmText(8), nullptr);
}

TEST_F(GsdReaderTest, ValueReferencesOfSlaveAndModules) {
  const GsdLibraryEntry e = Read(kDefinitions +
                                 "Ext_User_Prm_Data_Const(0)=0,0,0,0\nExt_User_Prm_Data_Ref(5)=2\n"
                                 "Ext_User_Prm_Data_Ref(1)=99\nExt_User_Prm_Data_Ref(-1)=2\n"
                                 "Ext_User_Prm_Data_Ref(300)=2\n"
                                 "Module=\"M1\" 0x13,0x23\nExt_Module_Prm_Data_Len=4\n"
                                 "Ext_User_Prm_Data_Const(0)=0x0F\nExt_User_Prm_Data_Ref(0)=5\n"
                                 "Ext_User_Prm_Data_Ref(2)=2\nExt_User_Prm_Data_Ref(5)=2\nEndModule\n"
                                 "Module=\"M2\" 0xC2,0x41,0x05,0xAA,0xBB\nEndModule\n");
  // Only the defined reference inside the bytes is kept; the constant bytes grow to hold it.
  ASSERT_EQ(e.GlobalModule.ExtUserPrmDataObjectRef.size(), 1u);
  // Offset 5, definition 2 and that definition's default. The other three are dropped: 99 is not
  // defined, and offsets -1 and 300 lie outside the parameter bytes.
  EXPECT_EQ(e.GlobalModule.ExtUserPrmDataObjectRef[0], (ExtUserPrmDataValue{5, 2, 0x1234}));
  // Four bytes were given; a 16-bit value at offset 5 fills bytes 5 and 6, so the length becomes
  // 7.
  EXPECT_EQ(e.GlobalModule.m_ExtUserPrmDataConst, Bytes({0, 0, 0, 0, 0, 0, 0}));
  // The value goes in high byte first: 0x12 at offset 5, 0x34 at 6.
  EXPECT_EQ(e.GlobalModule.m_FinalUserPrmData, Bytes({0, 0, 0, 0, 0, 0x12, 0x34}));

  ASSERT_EQ(e.Modules.size(), 2u);
  const ModuleRecord& m1 = e.Modules[0];
  EXPECT_EQ(m1.Name, "M1");
  EXPECT_EQ(m1.CfgData, Bytes({0x13, 0x23}));
  // In 0x13 the low digit 3 means four bytes and the high digit marks input; 0x23 is the same
  // length as output.
  EXPECT_EQ(m1.InputBytes, 4u);
  EXPECT_EQ(m1.OutputBytes, 4u);
  // Inside a module the constant bytes are not extended for a reference.
  EXPECT_EQ(m1.m_ExtUserPrmDataConst, Bytes({0x0F, 0, 0, 0}));
  EXPECT_EQ(m1.ExtUserPrmDataObjectRef.size(), 3u);
  // Bit 7 of definition 5 is merged into the constant 0x0F, giving 0x8F. The word at offset 2 fits
  // in the four constant bytes, while the one at offset 5 stretches just the final bytes to 7.
  EXPECT_EQ(m1.m_FinalUserPrmData, Bytes({0x8F, 0, 0x12, 0x34, 0, 0x12, 0x34}));

  const ModuleRecord& m2 = e.Modules[1];
  // 0xC2 announces an output length, an input length and two further bytes. 0x41 means two words,
  // so 4 output bytes; 0x05 means six input bytes; 0xAA and 0xBB add nothing to either sum.
  EXPECT_EQ(m2.OutputBytes, 4u);
  EXPECT_EQ(m2.InputBytes, 6u);
}

TEST_F(GsdReaderTest, DefinitionWithoutDataTypeContributesNoBytes) {
  const GsdLibraryEntry e = Read(
      "ExtUserPrmData=3 \"Empty\"\nPrm_Text_Ref=1\nEndExtUserPrmData\n"
      "Ext_User_Prm_Data_Const(0)=0xAA\nExt_User_Prm_Data_Ref(4)=3\n");
  ASSERT_NE(e.FindExtUserPrmData(3), nullptr);
  EXPECT_EQ(e.FindExtUserPrmData(3)->DataType, kNoPrmDataType);
  ASSERT_EQ(e.GlobalModule.ExtUserPrmDataObjectRef.size(), 1u);
  EXPECT_EQ(e.GlobalModule.ExtUserPrmDataObjectRef[0].Value, 0);
  // The reference at offset 4 is recorded with value 0, but with no data type it has no width, so
  // neither growth nor padding follows.
  EXPECT_EQ(e.GlobalModule.m_FinalUserPrmData, Bytes({0xAA}));
}

TEST_F(GsdReaderTest, DiagnosisTexts) {
  const GsdLibraryEntry e = Read(
      "Unit_Diag_Bit(3)=\"Overheat\"\nUnit_Diag_Bit(-2)=\"neg\"\nUnit_Diag_Bit(99999)=\"far\"\n"
      "Channel_Diag(9)=\"Short circuit\"\n"
      "Unit_Diag_Area=16-19\nValue(0)=\"ok\"\nValue(2)=\"bad\"\nValue(-1)=\"neg\"\nUnit_Diag_Area_End\n"
      "Unit_Diag_Bit(1951)=\"last\"\nUnit_Diag_Bit(1952)=\"beyond\"\n");
  // The list is as long as its highest accepted index plus one. Bit 1951 is the last accepted; -2,
  // 1952 and 99999 are dropped without disturbing the others.
  ASSERT_EQ(e.UnitDiagBitTexts.size(), 1952u);
  EXPECT_EQ(e.UnitDiagBitTexts[3], "Overheat");
  EXPECT_EQ(e.UnitDiagBitTexts[1951], "last");
  ASSERT_EQ(e.ChannelDiagTexts.size(), 10u);
  EXPECT_EQ(e.ChannelDiagTexts[9], "Short circuit");
  ASSERT_EQ(e.UnitDiagAreas.size(), 1u);
  EXPECT_EQ(e.UnitDiagAreas[0].FirstBit, 16);
  EXPECT_EQ(e.UnitDiagAreas[0].LastBit, 19);
  // Value(1) is not in the file, so its slot is an empty text that keeps "bad" at index 2.
  // Value(-1) is dropped.
  EXPECT_EQ(e.UnitDiagAreas[0].Texts, (std::vector<std::string>{"ok", "", "bad"}));
}

TEST_F(GsdReaderTest, ReadsOnceAndSurvivesAMissingFile) {
  GsdLibraryEntry entry;
  entry.PendingPath = dir.Write("once.gsd", "#Profibus_DP\nModule=\"A\" 0x10\nEndModule\n");
  entry.ReadGsdFile(keywords);
  ASSERT_EQ(entry.Modules.size(), 1u);
  dir.Write("once.gsd", "#Profibus_DP\nModule=\"A\" 0x10\nEndModule\nModule=\"B\" 0x20\nEndModule\n");
  entry.ReadGsdFile(keywords);
  // The file now holds two modules, but the first read emptied PendingPath, so the second call
  // changes nothing.
  EXPECT_EQ(entry.Modules.size(), 1u);

  GsdLibraryEntry gone;
  gone.VENDOR_NAME = "kept";
  gone.PendingPath = dir.path() + "/missing.gsd";
  gone.ReadGsdFile(keywords);
  // A failed read must leave what the entry already held.
  EXPECT_EQ(gone.VENDOR_NAME, "kept");
  EXPECT_TRUE(gone.Modules.empty());
  EXPECT_EQ(gone.PendingPath, dir.path() + "/missing.gsd");  // tried again next time
}

}  // namespace
}  // namespace pb
