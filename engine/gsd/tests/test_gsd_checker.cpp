// The installation check: one fixture per group of rules, with the exact
// message and result the program shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gsd/GsdKeywords.h"
#include "gsd/GsdLibraryEntry.h"
#include "gsd/GsdText.h"

namespace pb {
namespace {

// Checks GSD texts held in memory with GsdLibraryEntry::CheckGsdFile and compares the result, the
// message and the fields the entry keeps. Slave assembles a text from an identity, basics,
// keywords and a module block, so that a case spells out just what it is about. Check runs the
// text through a fresh entry with newly filled keyword tables, which keeps the cases independent
// of each other and of the engine. The tests cover the rules, the wording of refusals, the stored
// values and the limits of the parameter bytes.
GsdKeywordArrays Keywords() {
  GsdKeywordArrays k;
  k.main.Assign(GsdKeywordTable);
  k.module.Assign(GsdModuleKeywordTable);
  k.dataType.Assign(GsdDataTypeTable);
  return k;
}

// Holds the entry along with the answer, so a test can look at the fields the check filled in.
struct Checked {
  int32_t result;
  std::string message;
  GsdLibraryEntry entry;
};

Checked Check(const std::string& content) {
  GsdTextFile file(content);
  // The start text shows whether the check wrote a message at all: an accepted master leaves
  // "untouched", while a slave without modules gets an empty message.
  Checked c{0, "untouched", {}};
  // The content comes from `file`. The path is just a name here, which the entry keeps as
  // PendingPath.
  c.result = c.entry.CheckGsdFile(file, "/x/file.gsd", c.message, Keywords());
  return c;
}

// The blanks inside the model name are there for KeepsWhatItReads, which expects them trimmed to
// "Widget".
const std::string kIdentity = "Vendor_Name=\"Acme\"\nModel_Name=\"  Widget \"\nStation_Type=0\nIdent_Number=0x80A5\n";
// The line "1" is the module reference, which a revision 3 file needs, so this block suits both
// revisions.
const std::string kModule = "Module=\"A\" 0x10\n1\nEndModule\n";

// A slave file of the given revision: identity, then `keywords`, then `tail`.
std::string Slave(int revision, const std::string& keywords, const std::string& tail = kModule,
                  const std::string& slaveBasics = "Min_Slave_Intervall=1\nMax_Diag_Data_Len=16\nSlave_Family=0\n") {
  // The keywords stand before the module block, so constant bytes given there belong to the
  // station itself and end up in GlobalModule.
  return "#Profibus_DP\nGSD_Revision=" + std::to_string(revision) + "\n" + kIdentity + slaveBasics + keywords + tail;
}

const std::string kDpv1 = "DPV1_Slave=1\n";
// Length and time-out are both above 0, which gets a DP-V1 case past the class 1 completeness
// rules and on to the rule it is about.
const std::string kC1 = "C1_Read_Write_supp=1\nC1_Max_Data_Len=10\nC1_Response_Timeout=10\n";
// Any length above 0 satisfies the DP-V1 rule for user parameters.
const std::string kPrmLen = "User_Prm_Data_Len=3\n";

// In the cases below, result 0 means accepted, -22 something missing, -23 values that contradict
// each other and -27 a slave without modules.
struct RuleCase {
  const char* name;
  std::string content;
  int32_t result;
  std::string message;
};

// An accepted slave still leaves a message, because the check writes the first half of a
// contradiction before it looks at the second. "C2_READ_WRITE_SUPP = 0 - " is such a half; with
// C2_Response_Timeout=100 the same text goes on with "C2_RESPONSE_TIMEOUT > 0" and the result is
// -23. Changing when these halves are written changes the expected text of accepted files too.
TEST(GsdChecker, Rules) {
  const std::string nl = "\n";
  // The identity cases each add the keyword the one before lacked, which fixes the order in which
  // gaps are reported. The first has a full identity but no #PROFIBUS_DP line, and still reports
  // IDENT_NUMBER, so keywords without that line do not count.
  const std::vector<RuleCase> cases = {
      // Completeness of the identity.
      {"no #PROFIBUS_DP line", kIdentity + kModule, -22, "IDENT_NUMBER"},
      {"no vendor", "#PROFIBUS_DP\nIdent_Number=1\n", -22, "VENDOR_NAME"},
      {"no model", "#PROFIBUS_DP\nIdent_Number=1\nVendor_Name=\"v\"\n", -22, "MODEL_NAME"},
      {"no station type", "#PROFIBUS_DP\nIdent_Number=1\nVendor_Name=\"v\"\nModel_Name=\"m\"\n", -22, "STATION_TYPE"},
      // Masters.
      {"master without poll time-out",
       "#PROFIBUS_DP\nIdent_Number=1\nVendor_Name=\"v\"\nModel_Name=\"m\"\nStation_Type=1\n", -22, "MIN_POLL_TIMEOUT"},
      {"master is read only up to its five keywords",
       "#PROFIBUS_DP\nGSD_Revision=3\nIdent_Number=1\nVendor_Name=\"v\"\nModel_Name=\"m\"\nStation_Type=1\n"
       "Min_Poll_Timeout=10\nModule=\"no reference\" 0x10\nEndModule\n",
       0, "untouched"},
      // Modules.
      {"slave without modules", Slave(2, "", ""), -27, ""},
      {"revision 3 module without reference line", Slave(3, "", "Module=\"A\" 0x10\nEndModule\n"), -22,
       " Module_Reference"},
      {"revision 2 needs no reference line", Slave(2, "", "Module=\"A\" 0x10\nEndModule\n"), 0,
       nl + "C2_READ_WRITE_SUPP = 0 - "},
      {"a reference line with blanks before it counts", Slave(3, "", "Module=\"A\" 0x10\n   12\nEndModule\n"), 0,
       nl + "C2_READ_WRITE_SUPP = 0 - "},
      // DP-V1 slaves.
      {"class 1 without data length", Slave(3, kDpv1 + "C1_Read_Write_supp=1\n"), -22, "C1_MAX_DATA_LEN > 0"},
      {"class 1 without response time-out", Slave(3, kDpv1 + "C1_Read_Write_supp=1\nC1_Max_Data_Len=8\n"), -22,
       "C1_RESPONSE_TIMEOUT > 0"},
      {"DP-V1 without user parameter length", Slave(3, kDpv1 + kC1 + "User_Prm_Data_Len=0\n"), -22,
       nl + "DPV1_SLAVE = 1 - USER_PRM_DATA_LEN = 0"},
      {"constant bytes beyond the maximum",
       Slave(3, kDpv1 + kC1 + "Max_User_Prm_Data_Len=2\nExt_User_Prm_Data_Const(0)=1,2,3\n"), -23,
       "size of EXT_USER_PRM_DATA_CONST > MAX_USER_PRM_DATA_LEN"},
      {"no class 1 or 2 but a supported alarm", Slave(3, kDpv1 + kPrmLen + "Process_Alarm_supp=1\n"), -23,
       nl + "DPV1_SLAVE = 1 - C1_READ_WRITE_SUPP = 0 - PROCESS_ALARM_SUPP = 1"},
      {"no class 1 or 2 but a class 1 length", Slave(3, kDpv1 + kPrmLen + "C1_Max_Data_Len=5\n"), -23,
       nl + "DPV1_SLAVE = 1 - C1_READ_WRITE_SUPP = 0 - C1_MAX_DATA_LEN > 0"},
      {"no class 1 or 2 but class 1 required", Slave(3, kDpv1 + kPrmLen + "C1_Read_Write_required=1\n"), -23,
       nl + "DPV1_SLAVE = 1 - C1_READ_WRITE_SUPP = 0 - C1_READ_WRITE_REQUIRED = 1"},
      // Plain DP slaves of revision 3.
      {"class 1 support without DP-V1", Slave(3, "C1_Read_Write_supp=1\n"), -23,
       nl + "DPV1_SLAVE = 0 - C1_READ_WRITE_SUPP = 1"},
      {"DP-V1 data types without DP-V1", Slave(3, "DPV1_Data_Types=1\n"), -23,
       nl + "DPV1_SLAVE = 0 - DPV1_DATA_TYPES = 1"},
      {"check configuration mode without DP-V1", Slave(3, "Check_Cfg_Mode=1\n"), -23,
       nl + "DPV1_SLAVE = 0 - CHECK_CFG_MODE = 1"},
      {"revision 2 ignores the DP-V1 keywords", Slave(2, "DPV1_Slave=1\nC1_Read_Write_supp=1\nCheck_Cfg_Mode=1\n"), 0,
       nl + "C2_READ_WRITE_SUPP = 0 - "},
      // Slave basics.
      {"revision 3 without diagnosis length", Slave(3, "", kModule, "Min_Slave_Intervall=1\nSlave_Family=0\n"), -22,
       "MAX_DIAG_DATA_LEN"},
      {"revision 3 without family", Slave(3, "", kModule, "Min_Slave_Intervall=1\nMax_Diag_Data_Len=16\n"), -22,
       "SLAVE_FAMILY"},
      {"no slave interval", Slave(2, "", kModule, ""), -22, "MIN_SLAVE_INTERVALL"},
      // Alarms of revision 3.
      {"supported alarm without alarm modes", Slave(3, "Diagnostic_Alarm_supp=1\n"), -23,
       nl + "ALARM_TYPE_MODE_SUPP = 0 - ALARM_SEQUENCE_MODE_COUNT = 0 with supported alarms"},
      {"required diagnostic alarm not supported",
       Slave(3, kDpv1 + kC1 + kPrmLen + "Alarm_Type_Mode_supp=1\nDiagnostic_Alarm_required=1\n"), -23,
       nl + "DPV1_SLAVE = 1 - C1_READ_WRITE_SUPP = 1 - " + nl + "DIAGNOSTIC_ALARM_REQUIRED = 1 - " +
           "DIAGNOSTIC_ALARM_SUPP = 0"},
      {"required process alarm after a supported diagnostic alarm",
       Slave(3, kDpv1 + kC1 + kPrmLen +
                    "Alarm_Type_Mode_supp=1\nDiagnostic_Alarm_required=1\nDiagnostic_Alarm_supp=1\n"
                    "Process_Alarm_required=1\n"),
       -23,
       nl + "DPV1_SLAVE = 1 - C1_READ_WRITE_SUPP = 1 - " + nl + "DIAGNOSTIC_ALARM_REQUIRED = 1 - " + nl +
           "PROCESS_ALARM_REQUIRED = 1 - PROCESS_ALARM_SUPP = 0"},
      {"required extra alarm SAP", Slave(3, "Extra_Alarm_SAP_required=1\n"), -23,
       nl + "EXTRA_ALARM_SAP_REQUIRED = 1 - EXTRA_ALARM_SAP_SUPP = 0"},
      {"fail-safe required without fail-safe", Slave(3, "Fail_Safe_required=1\n"), -23,
       nl + "FAIL_SAFE_REQUIRED = 1 - FAIL_SAFE = 0"},
      // Class 2 and watchdog, any revision.
      {"class 2 values without class 2", Slave(2, "C2_Response_Timeout=100\n"), -23,
       nl + "C2_READ_WRITE_SUPP = 0 - C2_RESPONSE_TIMEOUT > 0"},
      {"1 ms watchdog base without parameters", Slave(2, "WD_Base_1ms_supp=1\n"), -23,
       nl + "WD_BASE_1MS_SUPP = 1 - USER_PRM_DATA_LEN = 0"},
      {"1 ms watchdog base with parameters", Slave(2, "WD_Base_1ms_supp=1\nMax_User_Prm_Data_Len=10\n"), 0,
       nl + "WD_BASE_1MS_SUPP = 1 - "},
  };
  for (const auto& c : cases) {
    // A case that fails does not stop the loop, and its name in the output tells which one it was.
    const Checked checked = Check(c.content);
    EXPECT_EQ(checked.result, c.result) << c.name;
    EXPECT_EQ(checked.message, c.message) << c.name;
  }
}

// The reason a refused installation leaves for GetExtErrorInfo names what
// the file lacks, or the values that contradict each other, in words.
TEST(GsdChecker, RefusalReasonsNameTheKeywordOrTheContradiction) {
  // Needs no name, since a failure prints the message the check gave.
  struct ReasonCase {
    std::string content;
    std::string reason;
  };
  // Several cases share result -22 and differ in their message alone, and that decides between a
  // missing keyword, a missing reference line and a value that must be above 0.
  const std::vector<ReasonCase> cases = {
      {"#PROFIBUS_DP\nIdent_Number=1\nVendor_Name=\"v\"\n",
       "incomplete GSD file (-22): the keyword MODEL_NAME is missing"},
      {Slave(2, "", kModule, ""), "incomplete GSD file (-22): the keyword MIN_SLAVE_INTERVALL is missing"},
      {Slave(3, "", "Module=\"A\" 0x10\nEndModule\n"),
       "incomplete GSD file (-22): a Module block has no module reference line, which a file of GSD_Revision 3 or "
       "later needs"},
      {Slave(3, kDpv1 + "C1_Read_Write_supp=1\n"),
       "incomplete GSD file (-22): C1_READ_WRITE_SUPP = 1 needs C1_MAX_DATA_LEN > 0; the file gives none or 0"},
      {Slave(3, kDpv1 + kC1 + "User_Prm_Data_Len=0\n"),
       "incomplete GSD file (-22): DPV1_SLAVE = 1 needs USER_PRM_DATA_LEN above 0; the file gives none or 0"},
      {Slave(2, "", ""), "a slave's GSD file without modules (-27): it has no Module block"},
      {Slave(3, "C1_Read_Write_supp=1\n"),
       "inconsistent GSD file (-23): DPV1_SLAVE = 0 contradicts C1_READ_WRITE_SUPP = 1"},
      {Slave(3, kDpv1 + kPrmLen + "C1_Max_Data_Len=5\n"),
       "inconsistent GSD file (-23): DPV1_SLAVE = 1 and C1_READ_WRITE_SUPP = 0 contradict C1_MAX_DATA_LEN > 0"},
  };
  for (const auto& c : cases) {
    const Checked checked = Check(c.content);
    // The reason is worked out from the result and the message only. A new wording in the check
    // therefore has to be matched in CheckRefusalReason, or the sentence no longer fits.
    EXPECT_EQ(GsdLibraryEntry::CheckRefusalReason(checked.result, checked.message), c.reason) << checked.message;
  }
}

TEST(GsdChecker, KeepsWhatItReads) {
  // DPV1_Slave=1 comes with class 1 off and class 2 on, so the file is consistent although the
  // entry ends up with DPV1_SLAVE 0.
  const Checked c =
      Check(Slave(3, kDpv1 + "C1_Read_Write_supp=0\nC2_Read_Write_supp=1\nC2_Max_Data_Len=10\n" + kPrmLen +
                         "Max_User_Prm_Data_Len=20\nExt_User_Prm_Data_Const(2)=5,6\nFail_Safe=1\n"));
  // The fields are worth comparing only if the file was accepted, and the message says why it was
  // not.
  ASSERT_EQ(c.result, 0) << c.message;
  EXPECT_EQ(c.entry.DPV1_SLAVE, 0u);  // class 2 only: not a DP-V1 slave for the master
  EXPECT_EQ(c.entry.IDENT_NUMBER, 0x80A5);
  EXPECT_EQ(c.entry.VENDOR_NAME, "Acme");
  EXPECT_EQ(c.entry.MODEL_NAME, "Widget");
  // The family is kept as text, not as a number.
  EXPECT_EQ(c.entry.SLAVE_FAMILY, "0");
  EXPECT_EQ(c.entry.MAX_USER_PRM_DATA_LEN, 20);
  EXPECT_EQ(c.entry.FAIL_SAFE, 1u);
  // The two bytes start at offset 2, so the positions 0 and 1 before them are filled with zeros.
  EXPECT_EQ(c.entry.GlobalModule.m_ExtUserPrmDataConst, (std::vector<uint8_t>{0, 0, 5, 6}));
  EXPECT_EQ(c.entry.PendingPath, "/x/file.gsd");

  // Revision 2 may leave out family and diagnosis length and gets the defaults "0" and 244. The
  // Rules cases show that revision 3 refuses the same gaps with -22.
  const Checked old = Check(Slave(2, "", kModule, "Min_Slave_Intervall=1\n"));
  ASSERT_EQ(old.result, 0);
  EXPECT_EQ(old.entry.SLAVE_FAMILY, "0");
  EXPECT_EQ(old.entry.MAX_DIAG_DATA_LEN, 244);
}

TEST(GsdChecker, RefusesOffsetsOutsideTheParameterBytes) {
  // Offset -4 would put 1 and 2 at -4 and -3, so both are dropped. Offset 242 puts 7 at 242 and 8
  // at 243, while 9 and 10 would land on 244 and 245, past the end.
  const Checked c = Check(Slave(2, "Ext_User_Prm_Data_Const(-4)=1,2\nExt_User_Prm_Data_Const(242)=7,8,9,10\n"));
  // Bytes outside the range are left out without refusing the file.
  ASSERT_EQ(c.result, 0);
  // Positions run from 0 to 243. The size is asserted first, because the lines below index up to
  // 243.
  ASSERT_EQ(c.entry.GlobalModule.m_ExtUserPrmDataConst.size(), 244u);
  EXPECT_EQ(c.entry.GlobalModule.m_ExtUserPrmDataConst[242], 7);
  EXPECT_EQ(c.entry.GlobalModule.m_ExtUserPrmDataConst[243], 8);
  // Still 0, so bytes with a negative offset were not moved to the start.
  EXPECT_EQ(c.entry.GlobalModule.m_ExtUserPrmDataConst[0], 0);
}

}  // namespace
}  // namespace pb
