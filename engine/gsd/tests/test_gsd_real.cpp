// The vendors' GSD files: every one installs, and what the reader takes from
// it matches the file's text (values spot-checked against the files).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "GsdTestSupport.h"
#include "gsd/GsdLibrary.h"
#include "gsd/ModuleRecord.h"

namespace pb {
namespace {

using test::GsdEngineTest;

// Installs vendors' GSD files through the engine and compares the entries read from them with
// values noted in a table. The folder comes from an environment variable; when that is unset or
// names no folder, SetUp skips the tests. The first test runs one set of checks over the table,
// and the second looks closer at single definitions, texts and diagnosis entries. Both install a
// file first and then read the entry at CurrentGsdIndex, so that order matters.
std::string RealDir() {
  const char* dir = std::getenv("TRELLAN_GSD_REAL_DIR");
  return dir ? dir : "";
}

// One module picked from a file as a sample. The byte strings hold three decimal digits and an @
// for each byte, so "225@209@" is 0xE1, 0xD1.
struct ModuleSpot {
  size_t number;  // 1-based
  std::string name;
  std::string cfg;  // ByteListString of CfgData
  // Both in bytes, also where the configuration counts in words.
  uint32_t in, out;
  std::string final;  // ByteListString of m_FinalUserPrmData
};

// The table rows fill these fields by position, so a new field has to be added to each row at the
// same place.
struct RealFile {
  std::string file;
  int32_t ident;
  // Blanks count: some files have one before the family number, and it shows up in the path.
  std::string treePath;
  // Sizes of Modules, ExtUserPrmDatas and PrmTexts.
  size_t modules, definitions, texts;
  uint32_t dpv1;
  std::string globalFinal;
  ModuleSpot module;
};

class RealGsdTest : public GsdEngineTest {
 protected:
  // The base class sets up first. Skipping here, not in a helper called by the tests, keeps the
  // test bodies from running at all.
  void SetUp() override {
    GsdEngineTest::SetUp();
    if (!std::filesystem::is_directory(RealDir())) GTEST_SKIP() << "no vendors' GSD files at " << RealDir() << "/";
  }
};

TEST_F(RealGsdTest, EveryFileInstallsAndReadsAsWritten) {
  const std::vector<RealFile> files = {
      {"SI028158.gsd",
       0x8158,
       "1@Siemens AG A&D@SINAMICS G120 CU240S DP F v3.00",
       7,
       9,
       3,
       1,
       "000@000@000@",
       {1, "Standard telegram 1", "225@209@", 4, 4, ""}},
      {"abb_acs880_pb_slave.gsd",
       0x0959,
       " 1@ABB Oy@ABB Drives FPBA-01 DP-V0",
       22,
       23,
       5,
       0,
       "000@000@008@026@129@000@000@000@000@030@004@126@000@000@000@000@000@000@000@000@000@000@000@000@000@000@000@"
       "000@000@000@",
       {3, "PPO-03, 0 PKW + 2 PZD", "241@", 4, 4, ""}},
      {"abb_acs_pb_slave.gsd",
       0x0812,
       " 1@ABB Oy@ABB Drives RPBA-01",
       5,
       14,
       3,
       0,
       "000@000@000@001@000@000@000@000@000@000@000@000@000@000@000@000@000@000@000@000@000@000@000@000@",
       {2, "PPO Type 2", "243@245@", 20, 20, ""}},
      {"eurotherm_tc3001_pbslave.gsd",
       0x0536,
       " 5@EUROTHERM Automation@TC Series Thyristor Unit",
       1,
       0,
       0,
       0,
       "000@000@017@000@021@000@023@000@024@000@025@000@026@",
       {1, "TC", "085@099@", 12, 8, ""}},
      {"janitza_umg96s.gsd",
       0x0781,
       "0@Janitza electronics GmbH@UMG96S",
       1,
       0,
       0,
       0,
       "",
       {1, "STD: 62 Word In, 2 Byte Out", "192@001@125@", 124, 2, ""}},
      {"sew_movidrive_pb_slave.gsd",
       0x6003,
       "1@SEW-EURODRIVE@MOVIDRIVE DFP21 (DPV1)",
       12,
       1,
       1,
       1,
       "000@000@000@006@129@000@000@001@001@",
       {2, "2 PD   (2 words)         ", "241@", 4, 4, ""}},
      {"si02806a.gse",
       0x806A,
       "3@SIEMENS@ET 200S (IM151)",
       253,
       373,
       128,
       0,
       "000@000@000@017@033@000@000@000@000@000@000@001@000@000@000@000@000@000@000@000@",
       {1, "6ES7 131-4BB00-0AB0  2DI DC24V", "016@", 1, 0, "052@009@000@"}},
      {"si0380a7.gsd",
       0x80A7,
       "0@SIEMENS AG@Diagnostic Repeater",
       2,
       5,
       2,
       1,
       "128@000@008@008@129@000@000@084@000@000@003@",
       {2, "TSYNC-Diag-Module", "192@000@130@", 3, 1, ""}},
      {"siemens_et200m_im153.gsd",
       0x801D,
       "3@SIEMENS@ET 200M (IM153-1)",
       111,
       534,
       47,
       0,
       "064@096@000@",
       {1, "Config for Slot1", "004@000@000@173@196@", 0, 0, ""}},
      {"siemens_et200s_im151.gsd",
       0x806A,
       "3@SIEMENS                       @ET 200S (IM151)",
       79,
       156,
       68,
       0,
       "000@000@000@016@129@000@000@064@000@192@000@001@001@001@001@001@001@001@001@",
       {1, "6ES7 138-4CA00-0AA0 PM-E DC24V", "000@", 0, 0, "032@001@000@"}},
  };
  for (const RealFile& f : files) {
    SCOPED_TRACE(f.file);
    std::string answer;
    // A file that fails to install ends the whole test, so the rows after it go unchecked; the
    // answer text is printed with the failure.
    ASSERT_EQ(Install(RealDir() + "/" + f.file, &answer), 1) << answer;
    EXPECT_EQ(answer, f.file);
    // The property is decimal text: 0x8158 is expected as "33112".
    EXPECT_EQ(Property(5), std::to_string(f.ident));
    // Fetched anew for each file, since the install has just moved the current index to the new
    // entry.
    GsdLibraryEntry* e = ReadGsdEntry(GetEngine(), GetEngine().gsd.CurrentGsdIndex);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->TreeViewPath(), f.treePath);
    EXPECT_EQ(e->Modules.size(), f.modules);
    EXPECT_EQ(e->ExtUserPrmDatas.size(), f.definitions);
    EXPECT_EQ(e->PrmTexts.size(), f.texts);
    EXPECT_EQ(e->DPV1_SLAVE, f.dpv1);
    EXPECT_EQ(ByteListString(e->GlobalModule.m_FinalUserPrmData), f.globalFinal);
    // Guards the index below, which turns the 1-based number into a position.
    ASSERT_GE(e->Modules.size(), f.module.number);
    const ModuleRecord& m = e->Modules[f.module.number - 1];
    EXPECT_EQ(m.Name, f.module.name);
    EXPECT_EQ(ByteListString(m.CfgData), f.module.cfg);
    // For "192@001@125@", 125 is 0x7D: the word bit is set and the low six bits are 61, so 62
    // words or 124 input bytes. The 001 before it stands for 2 output bytes.
    EXPECT_EQ(m.InputBytes, f.module.in);
    EXPECT_EQ(m.OutputBytes, f.module.out);
    EXPECT_EQ(ByteListString(m.m_FinalUserPrmData), f.module.final);
  }
  // One entry per file, even though two rows share the ident number 0x806A: the later install must
  // not replace the earlier one.
  EXPECT_EQ(GetEngine().gsd.GsdLibrary.size(), files.size());
}

TEST_F(RealGsdTest, DefinitionsTextsAndDiagnosis) {
  ASSERT_EQ(Install(RealDir() + "/abb_acs880_pb_slave.gsd"), 1);
  const GsdLibraryEntry* abb = ReadGsdEntry(GetEngine(), GetEngine().gsd.CurrentGsdIndex);
  // ExtUserPrmData = 1 "DP Mode" / Bit(7) 0 0-0 / Prm_Text_Ref = 1
  const ExtUserPrmData* mode = abb->FindExtUserPrmData(1);
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->Name, "DP Mode");
  EXPECT_EQ(mode->DataType, dtkw::BIT);
  EXPECT_EQ(mode->FirstBit, 7);
  // The definition also has a range, 0-0, but the text reference takes precedence.
  EXPECT_EQ(mode->ValueKind, kPrmValueTexts);
  EXPECT_EQ(mode->PrmTextRef, 1u);
  ASSERT_NE(abb->FindPrmText(1), nullptr);
  EXPECT_EQ(abb->FindPrmText(1)->Texts.front(), "DPV0");
  // at() throws when the list is too short, so a missing text fails the test instead of reading
  // past the end.
  EXPECT_EQ(abb->UnitDiagBitTexts.at(0), "Host communication lost");

  ASSERT_EQ(Install(RealDir() + "/si0380a7.gsd"), 1);
  // A new pointer for the new current entry; the one from the first file is not used after this
  // install.
  const GsdLibraryEntry* repeater = ReadGsdEntry(GetEngine(), GetEngine().gsd.CurrentGsdIndex);
  EXPECT_EQ(repeater->UnitDiagBitTexts.at(28), "====== Segment DP3 ======");

  ASSERT_EQ(Install(RealDir() + "/siemens_et200m_im153.gsd"), 1);
  const GsdLibraryEntry* et200m = ReadGsdEntry(GetEngine(), GetEngine().gsd.CurrentGsdIndex);
  EXPECT_EQ(et200m->ChannelDiagTexts.at(16), "Parameter assignment error");
  EXPECT_EQ(et200m->ChannelDiagTexts.at(18), "Fuse defect");
  // ExtUserPrmData=1 "Diagnostic Interrupt" / Bit(5) 1 0-1 / Prm_Text_Ref=4
  const ExtUserPrmData* diag = et200m->FindExtUserPrmData(1);
  ASSERT_NE(diag, nullptr);
  EXPECT_EQ(diag->FirstBit, 5);
  EXPECT_EQ(diag->Default, 1);
  EXPECT_EQ(diag->Minimum, 0);
  EXPECT_EQ(diag->Maximum, 1);
  EXPECT_EQ(diag->PrmTextRef, 4u);

  // The module query answers the first definition with its configuration bytes.
  test::TextBuffer buf;
  // The query works on the current GSD, so it has to follow the install above. 111 is the module
  // count, the same as in the table of the first test.
  EXPECT_EQ(PBCORE_GetGSDFirstModuleName(1, &buf), 111);
  // The configuration bytes come first, each closed by an @, and the name follows directly after
  // the last one.
  EXPECT_EQ(buf.Str(), "004@000@000@173@196@Config for Slot1");
}

}  // namespace
}  // namespace pb
