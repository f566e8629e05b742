// Installing, removing, enumerating, selecting and querying GSD files through
// the exports, as the program calls them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "GsdTestSupport.h"

namespace pb {
namespace {

using test::GsdEngineTest;
using test::SlaveGsd;
using test::TextBuffer;

// Calls the exports on files written to a scratch folder and compares the result, the text left in
// the caller's buffer and the engine's state behind them. SlaveGsd and the master text here supply
// the contents, and each test varies the few lines it is about. The calls share state, namely the
// library, the current GSD, the selected module list and the last error, so the steps inside a
// test depend on their order. The fixture resets the engine before and after each test.
const std::string kMaster =
    "#Profibus_DP\nVendor_Name=\"Acme\"\nModel_Name=\"Master\"\nStation_Type=1\nIdent_Number=0x18F0\n"
    "Min_Poll_Timeout=10\nAdressing_Size_Inp=512\nAdressing_Size_Outp=512\n";

// Returns the text of the last error the engine holds, so it belongs right after the step whose
// reason is wanted. The two numbers are not looked at.
std::string ErrorText() {
  TextBuffer buf;
  int32_t log = 0, ext = 0;
  PBCORE_GetExtErrorInfo(&log, &ext, &buf);
  return buf.Str();
}

TEST_F(GsdEngineTest, InstallAnswers) {
  std::string answer;
  // Undoes the fixture's set-up, so that the first installation meets an engine without keyword
  // tables.
  ResetEngineForTests();  // not set up
  TextBuffer untouched("/x/a.gsd");
  EXPECT_EQ(PBCORE_Install(&untouched), -1);
  // Without set-up the caller's text stays as it was; the reason is found in the error information
  // alone.
  EXPECT_EQ(untouched.Str(), "/x/a.gsd");
  EXPECT_EQ(ErrorText(), "No DLL - Setup applied");
  ResetGsdForSetup(GetEngine());

  EXPECT_EQ(Install(dir.path() + "/nothere.gsd", &answer), -1);
  // The answer gives the file's name without its folder.
  EXPECT_EQ(answer, "Unable to open file : nothere.gsd");
  EXPECT_EQ(ErrorText(), "Unable to open file : nothere.gsd");

  // Neither a folder nor a FIFO is read (a FIFO would block forever).
  ASSERT_EQ(::mkdir((dir.path() + "/folder.gsd").c_str(), 0700), 0);
  // The folder exists under a fitting name, so it is refused for not being a regular file.
  EXPECT_EQ(Install(dir.path() + "/folder.gsd"), -1);
  ASSERT_EQ(::mkfifo((dir.path() + "/pipe.gsd").c_str(), 0600), 0);
  EXPECT_EQ(Install(dir.path() + "/pipe.gsd"), -1);

  dir.Write("bad.gsd", "#PROFIBUS_DP\nVendor_Name=\"v\"\n");
  // Model name, station type and ident number are all missing. The ident number is checked first,
  // so it is the one named.
  EXPECT_EQ(Install(dir.path() + "/bad.gsd", &answer), -22);
  EXPECT_EQ(answer, "IDENT_NUMBER");
  // The buffer gets the bare keyword, while the error text adds the export, the file's name and
  // the reason in words.
  EXPECT_EQ(ErrorText(), "PBCORE_Install: bad.gsd: incomplete GSD file (-22): the keyword IDENT_NUMBER is missing");
  dir.Write("nomod.gsd", "#PROFIBUS_DP\nVendor_Name=\"v\"\nModel_Name=\"m\"\nStation_Type=0\nIdent_Number=1\n");
  EXPECT_EQ(Install(dir.path() + "/nomod.gsd", &answer), -27);
  EXPECT_EQ(answer, "");
  EXPECT_EQ(ErrorText(), "PBCORE_Install: nomod.gsd: a slave's GSD file without modules (-27): it has no Module block");
  // None of the refused files may leave an entry behind.
  EXPECT_TRUE(GetEngine().gsd.GsdLibrary.empty());

  // A file name holding "@" could not be told apart in the answers that join
  // a name and the GSD file's name by "@".
  dir.Write("Wid@get.GSD", SlaveGsd(""));
  EXPECT_EQ(Install(dir.path() + "/Wid@get.GSD", &answer), -1);
  EXPECT_NE(ErrorText().find("\"@\""), std::string::npos) << ErrorText();
  EXPECT_TRUE(GetEngine().gsd.GsdLibrary.empty());

  dir.Write("Widget.GSD", SlaveGsd(""));
  EXPECT_EQ(Install(dir.path() + "/Widget.GSD", &answer), 1);
  EXPECT_EQ(answer, "Widget.GSD");
  // A successful installation also makes the new entry the current GSD.
  EXPECT_EQ(GetEngine().gsd.CurrentGsdIndex, 0);
  EXPECT_EQ(GetEngine().gsd.GsdFolder, dir.path());
}

// What every slave of a file downloads should fit the file's own limit: the
// station's parameter bytes (and a compact station's one module's) against
// Max_User_Prm_Data_Len, the constant bytes and the bytes the parameters reach.
// A file that contradicts itself so installs all the same (projects made with
// it must open), answering the warning that names the contradiction.
TEST_F(GsdEngineTest, AFileWhoseOwnParameterBytesExceedItsLimitInstallsWithAWarning) {
  // One byte to start with and 31 from the loop make 32.
  std::string thirtyTwo = "0x00";
  for (int i = 1; i < 32; ++i) thirtyTwo += ",0x00";
  // Unsigned16 at offset 5 fills bytes 5 and 6, so the station sends 7 bytes although just one
  // constant byte is given.
  const std::string refs =
      "ExtUserPrmData=1 \"Far\"\r\nUnsigned16 0 0-10\r\nEndExtUserPrmData\r\n"
      "Ext_User_Prm_Data_Const(0)=0x00\r\nExt_User_Prm_Data_Ref(5)=1\r\n";  // reaches byte 6
  struct Case {
    const char* name;
    std::string body;
    std::string contradiction;  // empty: none
  };
  // The limit itself is allowed: 3 bytes with a limit of 3 and 7 with a limit of 7 give no
  // warning, 7 with a limit of 6 does. User_Prm_Data_Len counts as well, so 9 against a limit of 8
  // warns without any constant bytes.
  const Case cases[] = {
      {"const32.gsd", "Max_User_Prm_Data_Len=3\r\nExt_User_Prm_Data_Const(0)=" + thirtyTwo + "\r\n",
       "Max_User_Prm_Data_Len 3 is less than the 32 parameter bytes every station of the file sends (its own)"},
      {"const3.gsd", "Max_User_Prm_Data_Len=3\r\nExt_User_Prm_Data_Const(0)=0x00,0x00,0x00\r\n", ""},
      {"refs7.gsd", "Max_User_Prm_Data_Len=6\r\n" + refs,
       "Max_User_Prm_Data_Len 6 is less than the 7 parameter bytes every station of the file sends (its own)"},
      {"refs7ok.gsd", "Max_User_Prm_Data_Len=7\r\n" + refs, ""},
      {"len9.gsd", "Max_User_Prm_Data_Len=8\r\nUser_Prm_Data_Len=9\r\n",
       "Max_User_Prm_Data_Len 8 is less than the 9 parameter bytes every station of the file sends (its own)"},
      {"default.gsd", "Ext_User_Prm_Data_Const(0)=" + thirtyTwo + "\r\n", ""},  // 237 when the file names none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string answer;
    dir.Write(c.name, SlaveGsd(c.body));
    // Replaces the error text left by the previous case, so the warning read below must come from
    // this installation.
    GetEngine().error.SetText("before");
    const int32_t installed = Install(dir.path() + "/" + c.name, &answer);
    EXPECT_EQ(answer, c.name);
    // The entry is there with or without a warning.
    EXPECT_GE(GetEngine().gsd.FindGsdLibraryEntry(c.name), 0);
    if (c.contradiction.empty()) {
      EXPECT_EQ(installed, 1);
      continue;
    }
    EXPECT_EQ(installed, PBCORE_INSTALLED_WITH_WARNING);
    EXPECT_EQ(ErrorText(), std::string(c.name) + ": " + c.contradiction +
                               ": no station of it can be added, and the stations of a project made with it are "
                               "marked and not downloaded until a corrected file is installed");
  }
  // A compact station's one module counts: every slave of the file carries it.
  const std::string compact = "Modular_Station=0\r\nMax_User_Prm_Data_Len=2\r\nExt_User_Prm_Data_Const(0)=0x00\r\n";
  std::string withModule = SlaveGsd(compact);
  // Goes in front of the last EndModule and so belongs to the module. The station's own constant
  // byte and these two make 3, against a limit of 2.
  withModule.insert(withModule.rfind("EndModule"), "Ext_User_Prm_Data_Const(0)=0x00,0x00\r\n");
  dir.Write("compact.gsd", withModule);
  EXPECT_EQ(Install(dir.path() + "/compact.gsd"), PBCORE_INSTALLED_WITH_WARNING);
  EXPECT_NE(ErrorText().find("the 3 parameter bytes every station of the file sends (its own, with its one module)"),
            std::string::npos)
      << ErrorText();
}

TEST_F(GsdEngineTest, FileNamesIgnoreLetterCase) {
  dir.Write("Widget.GSD", SlaveGsd(""));
  std::string answer;
  // The folder holds Widget.GSD, yet the answer repeats the spelling the caller used.
  EXPECT_EQ(Install(dir.path() + "/widget.gsd", &answer), 1);  // opened by its real name
  EXPECT_EQ(answer, "widget.gsd");
  EXPECT_EQ(GetEngine().gsd.FindGsdLibraryEntry("WIDGET.gsd"), 0);
  // Leads out of the scratch folder and back in, so ".." in the middle of a path is accepted.
  EXPECT_EQ(Install(dir.path() + "/../" + dir.path().substr(dir.path().rfind('/') + 1) + "/WIDGET.gsd"), 1);
  // Here ".." is the last part, where a file's name has to stand.
  EXPECT_EQ(Install(dir.path() + "/.."), -1);
}

TEST_F(GsdEngineTest, FoldersOfTheLastInstallation) {
  dir.Write("w.gsd", SlaveGsd(""));
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  // The working directory belongs to the whole process. Result and folder are therefore stored,
  // and compared only after the old directory is back.
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  const int32_t bare = Install("w.gsd");
  const std::string folderAfterBare = GetEngine().gsd.GsdFolder;
  ASSERT_EQ(::chdir(cwd), 0);
  EXPECT_EQ(bare, 1);
  // A bare file name has no folder part, so both folders stay empty.
  EXPECT_EQ(folderAfterBare, "");
  EXPECT_EQ(GetEngine().gsd.GsdBaseFolder, "");

  // Starts from a fresh engine, so the folders below can come only from the installation with a
  // full path.
  ResetEngineForTests();
  ResetGsdForSetup(GetEngine());
  EXPECT_EQ(Install(dir.path() + "/w.gsd"), 1);
  EXPECT_EQ(GetEngine().gsd.GsdFolder, dir.path());
  // The base folder is the parent of the GSD folder: for /tmp/x/w.gsd they would be /tmp and
  // /tmp/x.
  EXPECT_EQ(GetEngine().gsd.GsdBaseFolder, dir.path().substr(0, dir.path().rfind('/')));
}

TEST_F(GsdEngineTest, RemovingEntries) {
  dir.Write("a.gsd", SlaveGsd(""));
  std::string beta = SlaveGsd("");
  // The two files differ only in their vendor, so property 2 tells which of them is current.
  dir.Write("b.gsd", beta.replace(beta.find("Acme"), 4, "Beta"));
  ASSERT_EQ(Install(dir.path() + "/a.gsd"), 1);
  ASSERT_EQ(Install(dir.path() + "/b.gsd"), 1);
  // A reference to the engine's own library, so the sizes and fields below follow each call.
  auto& lib = GetEngine().gsd.GsdLibrary;
  // A file installed again takes its entry's place, which becomes current:
  // one entry per file name.
  lib[0].VENDOR_NAME = "first installation";
  ASSERT_EQ(Install(dir.path() + "/A.GSD"), 1);  // the name as another system spells it
  // Still two entries: A.GSD replaced a.gsd at position 0, and its name and vendor were read anew.
  ASSERT_EQ(lib.size(), 2u);
  EXPECT_EQ(lib[0].FileName, "A.GSD");
  EXPECT_EQ(lib[0].VENDOR_NAME, "Acme");
  EXPECT_EQ(Property(2), "Acme");

  TextBuffer unknown("zzz.gsd");
  EXPECT_EQ(PBCORE_DeInstall(&unknown), -1);
  EXPECT_EQ(ErrorText(), "GSD entry not found");

  // An entry that a project uses cannot be removed. The count goes back to 0 below, so that the
  // same call can succeed later.
  lib[0].ProjectUseCount = 1;
  TextBuffer name("a.gsd");
  EXPECT_EQ(PBCORE_DeInstall(&name), PBCORE_ERR_GSD_IN_USE);
  EXPECT_EQ(lib.size(), 2u);
  lib[0].ProjectUseCount = 0;

  // The current GSD (b.gsd) stays on its entry while a.gsd goes.
  TextBuffer current("b.gsd");
  ASSERT_EQ(PBCORE_SetCurrentGSD_GetTreeViewPath(&current), 0);
  // Removing position 0 moves b.gsd from 1 to 0, and the current index has to move with it;
  // otherwise property 2 would no longer answer "Beta".
  EXPECT_EQ(PBCORE_DeInstall(&name), 1);
  ASSERT_EQ(lib.size(), 1u);
  EXPECT_EQ(Property(2), "Beta");

  // Removing the current entry leaves no current GSD rather than another file.
  TextBuffer b("b.gsd");
  EXPECT_EQ(PBCORE_DeInstall(&b), 1);
  int32_t r = 0;
  Property(2, &r);
  EXPECT_EQ(r, -1);
  EXPECT_EQ(ErrorText(), "GSD entry not found");

  lib[0].ProjectUseCount = 2;
  EXPECT_EQ(PBCORE_DeInstallAll(), 1);
  EXPECT_TRUE(lib.empty());
}

TEST_F(GsdEngineTest, ProjectGsdNamesAndCatalogPaths) {
  dir.Write("s.gsd", SlaveGsd("Bitmap_Device=\"PIC\"\n"));
  dir.Write("old.gsd",
            "#Profibus_DP\nVendor_Name=\"Old\"\nModel_Name=\"Timer\"\nStation_Type=0\nIdent_Number=5\n"
            "Min_Slave_Intervall=1\nModule=\"A\" 0x10\nEndModule\n");
  dir.Write("m.gsd", kMaster);
  ASSERT_EQ(Install(dir.path() + "/s.gsd"), 1);
  ASSERT_EQ(Install(dir.path() + "/old.gsd"), 1);
  ASSERT_EQ(Install(dir.path() + "/m.gsd"), 1);

  TextBuffer out("untouched");
  EXPECT_EQ(PBCORE_GetFirstProjectGSDName(&out), 0);
  // With no file in use the answer is 0 and the caller's text is kept.
  EXPECT_EQ(out.Str(), "untouched");

  auto& lib = GetEngine().gsd.GsdLibrary;
  lib[0].ProjectUseCount = 1;
  // The entries 0 and 2 are in use and 1 is not, so the enumeration must skip old.gsd.
  lib[2].ProjectUseCount = 3;
  EXPECT_EQ(PBCORE_GetFirstProjectGSDName(&out), 1);
  EXPECT_EQ(out.Str(), "s.gsd@PIC");  // a slave file is read whole as it is installed
  EXPECT_EQ(PBCORE_GetNextProjectGSDName(&out), 1);
  // The name and the bitmap are joined by "@". The separator stays even when the file names no
  // bitmap.
  EXPECT_EQ(out.Str(), "m.gsd@");
  EXPECT_EQ(PBCORE_GetNextProjectGSDName(&out), 0);
  // At the end of the list the buffer keeps the last answer, so callers must go by the result.
  EXPECT_EQ(out.Str(), "m.gsd@");

  TextBuffer path("m.gsd");
  EXPECT_EQ(PBCORE_SetCurrentGSD_GetTreeViewPath(&path), 1);
  // The result is the station type, 1 for a master. A master has no family, so its path begins
  // with "@".
  EXPECT_EQ(path.Str(), "@Acme@Master");
  path.Set("S.gsd");
  EXPECT_EQ(PBCORE_SetCurrentGSD_GetTreeViewPath(&path), 0);
  // Of the family "3@IO@Digital" only the leading number enters the path.
  EXPECT_EQ(path.Str(), "3@Acme@Widget");
  path.Set("OLD.GSD");
  EXPECT_EQ(PBCORE_SetCurrentGSD_GetTreeViewPath(&path), 0);
  // The file names no Slave_Family, and the path begins with the default "0".
  EXPECT_EQ(path.Str(), "0@Old@Timer");
  path.Set("none.gsd");
  EXPECT_EQ(PBCORE_SetCurrentGSD_GetTreeViewPath(&path), -1);
  // An unknown name clears the selection instead of leaving the previous GSD current.
  EXPECT_EQ(GetEngine().gsd.CurrentGsdIndex, -1);
}

TEST_F(GsdEngineTest, Properties) {
  dir.Write("p.gsd", SlaveGsd("Diagnostic_Alarm_required=1\nAlarm_Sequence_Mode_Count=6\nAlarm_Type_Mode_supp=2\n"
                              "Process_Alarm_supp=1\nMax_Module=0x20\nModular_Station=1\n"
                              "9.6_supp=1\n12M_supp=1\nFreeze_Mode_supp=1\n"));
  dir.Write("q.gsd", SlaveGsd("Alarm_Sequence_Mode_Count=8\nAlarm_Type_Mode_supp=1\n"));
  ASSERT_EQ(Install(dir.path() + "/p.gsd"), 1);

  struct Case {
    int32_t id;
    std::string text;
  };
  // Numbers are answered in decimal, however the file writes them: Max_Module=0x20 gives "32" and
  // Ident_Number=0x80A5 gives "32933". Id 54 names the highest rate the file supports, here 12M
  // rather than 9.6.
  for (const Case& c : std::vector<Case>{{0, "1"},
                                         {1, "32"},
                                         {2, "Acme"},
                                         {3, "Widget"},
                                         {4, "3@IO@Digital"},
                                         {5, "32933"},
                                         {8, "1"},
                                         {9, "0"},
                                         {10, "0"},
                                         {11, "1"},
                                         {23, "2"},
                                         {24, "1"},
                                         {25, "0"},
                                         {30, "0"},
                                         {31, "0"},
                                         {41, "0"},
                                         {54, "12000 kBit/sec"}}) {
    EXPECT_EQ(Property(c.id), c.text) << "id " << c.id;
  }
  // These ids have no answer: the result is -1 and the caller's text must survive.
  for (int32_t id : {13, 14, 16, 18, 22, 32, 36, 40, 55, -1}) {
    TextBuffer buf("keep");
    EXPECT_EQ(PBCORE_GetGSDProperty(id, &buf), -1) << id;
    EXPECT_EQ(buf.Str(), "keep");
  }

  // Installing q.gsd makes it current, so the same ids now answer for its alarm modes.
  ASSERT_EQ(Install(dir.path() + "/q.gsd"), 1);
  EXPECT_EQ(Property(30), "3");
  EXPECT_EQ(Property(31), "1");
  // The file states no rate at all, which gives the lowest one, written with a decimal comma.
  EXPECT_EQ(Property(54), "9,6 kBit/sec");
}

TEST_F(GsdEngineTest, ModuleQueries) {
  std::string content = SlaveGsd("");
  content.replace(content.find("Mod A"), 5, "Module A");
  // The second module has five configuration bytes against two in the first.
  dir.Write("m.gsd", content + "Module=\"Module B\" 0xC2,0x41,0x05,0xAA,0xBB\n1\nEndModule\n");
  dir.Write("none.gsd", kMaster);
  ASSERT_EQ(Install(dir.path() + "/m.gsd"), 1);

  TextBuffer buf;
  EXPECT_EQ(PBCORE_GetGSDFirstModuleName(1, &buf), 2);
  // The bytes 0x13 and 0x23 appear as three decimal digits each, 019 and 035, followed by the
  // name. That is 4 + 4 + 8 = 16 characters, the length checked next.
  EXPECT_EQ(buf.Str(), "019@035@Module A");
  EXPECT_EQ(buf.text.length, 16);
  EXPECT_EQ(GetEngine().project.CurrentModuleList, ModuleListKind::GsdModules);
  // Whether the bytes are included is decided anew by each call, not by the one that began the
  // list.
  EXPECT_EQ(PBCORE_GetGSDNextModuleName(0, &buf), 2);
  EXPECT_EQ(buf.Str(), "Module B");
  buf.Set("keep");
  EXPECT_EQ(PBCORE_GetGSDNextModuleName(1, &buf), 0);
  EXPECT_EQ(buf.Str(), "keep");

  // The library grows: the selected list still answers.
  EXPECT_EQ(PBCORE_GetGSDFirstModuleName(0, &buf), 2);
  // Makes the master's file current, but the module list selected before still belongs to m.gsd,
  // so the next call goes on with Module B.
  ASSERT_EQ(Install(dir.path() + "/none.gsd"), 1);
  EXPECT_EQ(PBCORE_GetGSDNextModuleName(0, &buf), 2);
  EXPECT_EQ(buf.Str(), "Module B");

  // A master file has no modules: 0 and the text untouched.
  buf.Set("keep");
  EXPECT_EQ(PBCORE_GetGSDFirstModuleName(1, &buf), 0);
  EXPECT_EQ(buf.Str(), "keep");

  // The entry of the selected list goes: the list is gone too.
  TextBuffer path("m.gsd");
  ASSERT_EQ(PBCORE_SetCurrentGSD_GetTreeViewPath(&path), 0);
  EXPECT_EQ(PBCORE_GetGSDFirstModuleName(0, &buf), 2);
  TextBuffer name("m.gsd");
  ASSERT_EQ(PBCORE_DeInstall(&name), 1);
  // Removing the entry also ends its list. The answer is -1, in contrast to the 0 at the regular
  // end of a list.
  EXPECT_EQ(PBCORE_GetGSDNextModuleName(0, &buf), -1);
  EXPECT_EQ(GetEngine().gsd.SelectedGsdModules(), nullptr);
  EXPECT_EQ(PBCORE_GetGSDFirstModuleName(0, &buf), -1);  // and there is no current GSD
}

// A master's file that states no area size owns none: it installs, and the
// warning names what it lacks. A slave's file has no areas to state.
TEST_F(GsdEngineTest, AMasterFileWithoutAreaSizesInstallsWithAWarningNamingThem) {
  // The same master as kMaster, without the two area sizes.
  const std::string bare =
      "#Profibus_DP\nVendor_Name=\"Acme\"\nModel_Name=\"Master\"\nStation_Type=1\n"
      "Ident_Number=0x18F0\nMin_Poll_Timeout=10\n";
  // The bits of `stated` tell which sizes the file gives: 0b01 the input area, 0b10 the output
  // area. A slave's file counts as 0b11, since it lacks nothing.
  struct Case {
    const char* file;
    std::string text;
    int32_t answer;
    const char* named;  // in the warning; nullptr: none
    uint8_t stated;
  };
  const Case cases[] = {
      {"both.gsd", kMaster, 1, nullptr, 0b11},
      {"none.gsd", bare, PBCORE_INSTALLED_WITH_WARNING, "states no Adressing_Size_Inp, Adressing_Size_Outp", 0b00},
      {"outp.gsd", bare + "Adressing_Size_Inp=64\n", PBCORE_INSTALLED_WITH_WARNING, "states no Adressing_Size_Outp",
       0b01},
      {"slave.gsd", SlaveGsd(""), 1, nullptr, 0b11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    dir.Write(c.file, c.text);
    EXPECT_EQ(Install(dir.path() + "/" + c.file), c.answer);
    if (c.named != nullptr) {
      // rfind with position 0 matches only at the start, so this tests that the warning begins
      // with the file's name and the missing keywords.
      EXPECT_EQ(ErrorText().rfind(std::string(c.file) + ": the master's GSD file " + c.named, 0), 0u) << ErrorText();
    }
    // back() needs an entry, and since each case has its own file name, the newest one stands
    // last.
    ASSERT_FALSE(GetEngine().gsd.GsdLibrary.empty());
    EXPECT_EQ(GetEngine().gsd.GsdLibrary.back().MasterAreaSizesStated, c.stated);
  }
}

TEST_F(GsdEngineTest, SearchByIdentNumber) {
  dir.Write("a.gsd", SlaveGsd(""));
  dir.Write("b.gsd", SlaveGsd(""));
  dir.Write("c.gsd", kMaster);
  ASSERT_EQ(Install(dir.path() + "/a.gsd"), 1);
  ASSERT_EQ(Install(dir.path() + "/c.gsd"), 1);
  // The installation order gives a.gsd position 0, c.gsd 1 and b.gsd 2, which the index checks
  // below rely on.
  ASSERT_EQ(Install(dir.path() + "/b.gsd"), 1);

  // On the way in the buffer carries the preferred file's name. Quotes and letter case do not
  // matter, so this picks b.gsd.
  TextBuffer buf("\"B.GSD\"");
  // The result is one less than the number of files found in each search here: 1 for two files, 0
  // for one and -1 for none.
  EXPECT_EQ(PBCORE_SearchGSDIdx(0x80A5, &buf), 1);
  // The answer lists each file with this ident number in library order, whichever was preferred.
  EXPECT_EQ(buf.Str(), "a.gsd@b.gsd");
  EXPECT_EQ(GetEngine().gsd.CurrentGsdIndex, 2);

  buf.Set("");
  EXPECT_EQ(PBCORE_SearchGSDIdx(0x80A5, &buf), 1);
  // Without a preferred name the first match becomes current.
  EXPECT_EQ(GetEngine().gsd.CurrentGsdIndex, 0);

  // A single quote at the start is dropped as well.
  buf.Set("\"c.gsd");
  EXPECT_EQ(PBCORE_SearchGSDIdx(0x18F0, &buf), 0);
  EXPECT_EQ(buf.Str(), "c.gsd");
  EXPECT_EQ(GetEngine().gsd.CurrentGsdIndex, 1);

  buf.Set("x");
  // The number has the same low 16 bits as 0x80A5 but must not be cut down to it. Nothing is
  // found, the text becomes empty and the current GSD stays.
  EXPECT_EQ(PBCORE_SearchGSDIdx(0x80A5 + 0x10000, &buf), -1);
  EXPECT_EQ(buf.text.length, 0);
  EXPECT_EQ(GetEngine().gsd.CurrentGsdIndex, 1);
}

}  // namespace
}  // namespace pb
