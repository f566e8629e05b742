// A load parses a file a master system at a time where the file's layout
// allows it, else as a whole; whichever way it takes, it must leave exactly
// what the whole-file parse leaves (answers, error texts with the whole file's
// offsets, log lines, model), and a file that is not well-formed changes nothing.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "LoadOutcome.h"
#include "ProjectFileTestSupport.h"
#include "model/projectfile/MasterSystemSpans.h"

namespace pb::test {
namespace {

using projectfile::LoadRoute;

class LoadByMasterSystemsTest : public ProjectFileTest {
 protected:
  void SetUp() override {
    ProjectFileTest::SetUp();
    golden_ = ReadFile(std::string(PROJECTFILE_GOLDEN_DIR) + "/small_project.xml");
    ASSERT_FALSE(golden_.empty());
  }
  // The golden file with one text replaced.
  std::string Edited(const std::string& from, const std::string& to) const {
    std::string xml = golden_;
    const size_t at = xml.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) xml.replace(at, from.size(), to);
    return xml;
  }
  // A restarted engine holding another project than any case's, so a load that
  // changes nothing can be told from one that reads the file.
  void StartProject() {
    RestartWithCatalog({"rack8.gsd", "meter96.gsd"});
    const std::string path = dir() + "/start.xml";
    WriteFile(path, Edited("<Name Value=\"Line 1\"/>", "<Name Value=\"Before\"/>"));
    ASSERT_EQ(LoadProject(engine(), path).result, 1);
    std::string line;
    while (NextLoadInfoLine(engine(), line) == 0) {
    }
  }
  LoadOutcome LoadBytes(const std::string& bytes, LoadRoute route) {
    StartProject();
    const std::string path = dir() + "/case.xml";
    WriteFile(path, bytes);
    return LoadAndCollect(engine(), path, route);
  }
  std::string golden_;
};

TEST_F(LoadByMasterSystemsTest, TheSpansAreTheMasterSystemsOfTheRoot) {
  const std::optional<std::vector<projectfile::ByteSpan>> spans = projectfile::FindMasterSystemSpans(golden_);
  ASSERT_TRUE(spans);
  ASSERT_EQ(spans->size(), 2u);
  const std::string_view file = golden_;
  EXPECT_EQ((*spans)[0].begin, golden_.find("<PROFIBUS BusNo=\"0\">"));
  EXPECT_EQ((*spans)[1].begin, golden_.find("<PROFIBUS BusNo=\"5\">"));
  EXPECT_EQ((*spans)[0].end, (*spans)[1].begin);
  EXPECT_EQ(file.substr(0, (*spans)[1].end).substr((*spans)[1].end - 11), "</PROFIBUS>");
  EXPECT_EQ(file.substr((*spans)[1].end), "</ZEP_PROFIBUS_CONFIGURATION>\r\n");
}

TEST_F(LoadByMasterSystemsTest, EveryFileLoadsAsTheWholeFileParseLoadsIt) {
  enum class Form { kWellFormed, kNotWellFormed, kEither };
  struct Case {
    const char* name;
    std::string bytes;
    LoadRoute route;  // the way the load takes
    Form form;
  };
  const std::string cutMark = "<Name Value=\"Line 2\"/>";
  // The largest master system is checked last where its bytes stand: a check
  // that fails there must leave the bytes as the file holds them.
  const std::vector<projectfile::ByteSpan> spans = projectfile::FindMasterSystemSpans(golden_).value();
  const auto largest = std::max_element(spans.begin(), spans.end(),
                                        [](const auto& a, const auto& b) { return a.end - a.begin < b.end - b.begin; });
  std::string versionInLargest = golden_;
  versionInLargest.insert(golden_.find("<Master>", largest->begin) + 8, "<GUIVersion Value=\"1.1.0\"/>");
  std::string unclosedInLargest = golden_;
  unclosedInLargest.insert(golden_.find("<Master>", largest->begin) + 8, "<Open>");
  const std::vector<Case> cases = {
      {"a program version inside the largest master system", versionInLargest, LoadRoute::kWholeDocument,
       Form::kWellFormed},
      {"an unclosed element in the largest master system", unclosedInLargest, LoadRoute::kWholeDocument,
       Form::kNotWellFormed},
      {"as saved", golden_, LoadRoute::kByMasterSystems, Form::kWellFormed},
      {"a comment outside holding a master system",
       Edited("<PROFIBUS BusNo=\"0\">",
              "<!-- <PROFIBUS BusNo=\"3\"><Master/></PROFIBUS> -->\r\n<PROFIBUS BusNo=\"0\">"),
       LoadRoute::kByMasterSystems, Form::kWellFormed},
      {"CDATA outside holding a master system",
       Edited("<DLLVersion", "<![CDATA[<PROFIBUS BusNo=\"3\"></PROFIBUS>]]><DLLVersion"), LoadRoute::kByMasterSystems,
       Form::kWellFormed},
      {"a processing instruction outside holding a master system",
       Edited("<DLLVersion", "<?note <PROFIBUS BusNo=\"3\"/> ?><DLLVersion"), LoadRoute::kByMasterSystems,
       Form::kWellFormed},
      {"quoted '>' and '/' in the root's start tag",
       Edited("<ZEP_PROFIBUS_CONFIGURATION>", "<ZEP_PROFIBUS_CONFIGURATION note='a/>b' other=\"<PROFIBUS>\">"),
       LoadRoute::kByMasterSystems, Form::kEither},
      {"a master system written as an empty element",
       Edited("</ZEP_PROFIBUS_CONFIGURATION>", "<PROFIBUS BusNo=\"7\"/></ZEP_PROFIBUS_CONFIGURATION>"),
       LoadRoute::kByMasterSystems, Form::kWellFormed},
      {"UTF-8 declared", Edited("<?xml version=\"1.0\"?>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
       LoadRoute::kByMasterSystems, Form::kWellFormed},
      {"a comment inside a master system holding its end tag", Edited("<Master>", "<!-- </PROFIBUS> --><Master>"),
       LoadRoute::kWholeDocument, Form::kWellFormed},
      {"CDATA inside a master system holding its end tag", Edited("<Master>", "<![CDATA[</PROFIBUS>]]><Master>"),
       LoadRoute::kWholeDocument, Form::kWellFormed},
      {"a processing instruction holding the end tag", Edited("<Master>", "<?note </PROFIBUS> ?><Master>"),
       LoadRoute::kWholeDocument, Form::kWellFormed},
      {"a value holding the end tag", Edited("<PB_Name Value=\"Hall A\"/>", "<PB_Name Value=\"a</PROFIBUS>b\"/>"),
       LoadRoute::kWholeDocument, Form::kEither},
      {"an end tag with a blank before its '>'", Edited("</PROFIBUS><PROFIBUS", "</PROFIBUS ><PROFIBUS"),
       LoadRoute::kWholeDocument, Form::kWellFormed},
      {"a master system nested in another element",
       Edited("<DLLVersion", "<Extra><PROFIBUS BusNo=\"9\"/></Extra><DLLVersion"), LoadRoute::kWholeDocument,
       Form::kWellFormed},
      {"a master system nested in a master system", Edited("<Master>", "<PROFIBUS BusNo=\"9\"/><Master>"),
       LoadRoute::kWholeDocument, Form::kWellFormed},
      {"a program version inside a master system", Edited("<Master>", "<GUIVersion Value=\"1.1.0\"/><Master>"),
       LoadRoute::kWholeDocument, Form::kWellFormed},
      {"a second root inside a master system", Edited("<Master>", "<ZEP_PROFIBUS_CONFIGURATION/><Master>"),
       LoadRoute::kWholeDocument, Form::kWellFormed},
      {"a second root element", golden_ + "<ZEP_PROFIBUS_CONFIGURATION/>", LoadRoute::kWholeDocument, Form::kEither},
      {"text after the root", golden_ + "tail", LoadRoute::kWholeDocument, Form::kEither},
      {"a document type declaration",
       Edited("<ZEP_PROFIBUS_CONFIGURATION>", "<!DOCTYPE ZEP_PROFIBUS_CONFIGURATION>\r\n<ZEP_PROFIBUS_CONFIGURATION>"),
       LoadRoute::kWholeDocument, Form::kWellFormed},
      {"a byte order mark", "\xEF\xBB\xBF" + golden_, LoadRoute::kWholeDocument, Form::kWellFormed},
      {"Latin-1 declared", Edited("<?xml version=\"1.0\"?>", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"),
       LoadRoute::kWholeDocument, Form::kWellFormed},
      {"cut short inside the last master system", golden_.substr(0, golden_.find(cutMark)), LoadRoute::kWholeDocument,
       Form::kNotWellFormed},
      {"cut short inside the first master system", golden_.substr(0, golden_.find("Rack 5")), LoadRoute::kWholeDocument,
       Form::kNotWellFormed},
      {"cut short after the master systems", golden_.substr(0, golden_.size() - 10), LoadRoute::kWholeDocument,
       Form::kNotWellFormed},
      {"an unquoted value in the second master system", Edited(cutMark, "<Name Value=Line/>"),
       LoadRoute::kWholeDocument, Form::kNotWellFormed},
      {"a mismatched end tag in the first master system", Edited("</Slave><Slave>", "</Slav><Slave>"),
       LoadRoute::kWholeDocument, Form::kNotWellFormed},
      {"a mismatched end tag outside the master systems",
       Edited("<DLLVersion Value=\"1.0.0 test\"/>", "<DLLVersion Value=\"1.0.0 test\"></DLL>"),
       LoadRoute::kWholeDocument, Form::kNotWellFormed},
      {"an unclosed comment in the second master system", Edited(cutMark, "<!-- " + cutMark), LoadRoute::kWholeDocument,
       Form::kNotWellFormed},
      {"a bus number the reader refuses in the second master system",
       Edited("<PROFIBUS BusNo=\"5\">", "<PROFIBUS BusNo=\"16\">"), LoadRoute::kByMasterSystems, Form::kWellFormed},
      {"a slave whose GSD file is not installed", Edited("meter96.gsd", "absent.gsd"), LoadRoute::kByMasterSystems,
       Form::kWellFormed},
      {"an older program version", Edited("<GUIVersion Value=\"2.1.0\"/>", "<GUIVersion Value=\"1.1.3\"/>"),
       LoadRoute::kByMasterSystems, Form::kWellFormed},
  };

  StartProject();
  const std::string startModel = ModelText(engine());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LoadOutcome whole = LoadBytes(c.bytes, LoadRoute::kWholeDocument);
    const LoadOutcome asPlanned = LoadBytes(c.bytes, LoadRoute::kByMasterSystems);
    EXPECT_EQ(whole.route, LoadRoute::kWholeDocument);
    EXPECT_EQ(asPlanned.route, c.route);
    ExpectSameOutcome(asPlanned, whole);
    const bool notWellFormed = asPlanned.error.find("is not well-formed XML") != std::string::npos;
    if (c.form != Form::kEither) {
      EXPECT_EQ(notWellFormed, c.form == Form::kNotWellFormed) << asPlanned.error;
    }
    if (notWellFormed) {
      EXPECT_EQ(asPlanned.result, -1);
      EXPECT_TRUE(asPlanned.model == startModel) << "a file that is not well-formed changed the model";
    }
  }
}

// The text as UTF-16, little-endian, after its byte order mark.
std::string Utf16(const std::string& utf8) {
  std::string wide = "\xFF\xFE";
  for (size_t i = 0; i < utf8.size(); ++i) {
    auto c = static_cast<unsigned char>(utf8[i]);
    unsigned unit = c;
    if (c >= 0xC0 && i + 1 < utf8.size()) unit = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
    wide += static_cast<char>(unit & 0xFF);
    wide += static_cast<char>(unit >> 8);
  }
  return wide;
}

// The parser takes a NUL character for the end of its text, wherever it
// stands: a part of the file ending in other bytes than the whole may read
// on past it, or the whole stop in front of what a part reads. Every file
// that holds one is refused as not well-formed, on either way, with the same
// reason, and changes nothing. Its GSD folder is read from the file's head
// (up to the first master system) where the head settles it, whatever
// follows, as for any other fault: a NUL character there refuses it too.
TEST_F(LoadByMasterSystemsTest, ANulCharacterIsRefusedOnEveryRoadAlike) {
  const std::string nul(1, '\0');
  const std::string inStartTag(
      "<?l ?>\n<ZEP_PROFIBUS_CONFIGURATION>\n<PROFIBUS/\0\"2\"></PROFIBUS>\n</ZEP_PROFIBUS_CONFIGURATION>\r", 93);
  const std::string inValue = Edited("<Name Value=\"Line 2\"/>", "<Name Value=\"Line" + nul + " 2\"/>");
  const std::string outside = Edited("<DLLVersion", nul + "<DLLVersion");
  const std::string afterRoot = golden_ + nul + "tail";
  const std::string endOfHead = Edited("<PROFIBUS BusNo=\"0\">", nul + "<PROFIBUS BusNo=\"0\">");
  const std::string wide = Utf16(golden_);
  // A NUL byte in front of the first "<" or just after it spells the "<" as
  // a UTF-16 file would: the file is read as one all the same.
  std::string secondByte = golden_;
  secondByte[1] = '\0';
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<size_t> offset;  // of the NUL character; none: the file loads
    bool folderRead;               // the GSD folder answered
  };
  const std::vector<Case> cases = {
      {"in a master system's start tag", inStartTag, 46, false},
      {"in a value of a master system", inValue, inValue.find(nul), true},
      {"outside the master systems", outside, outside.find(nul), false},
      {"after the root element", afterRoot, golden_.size(), true},
      {"as the file's last byte", golden_ + nul, golden_.size(), true},
      {"at the end of the file's head", endOfHead, endOfHead.find(nul), false},
      {"in front of the file", nul + golden_, 0, false},
      {"as the file's second byte", secondByte, 1, false},
      {"inserted after the first \"<\"", "<" + nul + golden_.substr(1), 1, false},
      {"in a UTF-16 file, after its root", wide + std::string(2, '\0') + Utf16("x").substr(2), wide.size(), false},
      {"none, in a UTF-16 file, whose characters hold NUL bytes", wide, std::nullopt, true},
      {"none, as saved", golden_, std::nullopt, true},
  };
  StartProject();
  const std::string startModel = ModelText(engine());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LoadOutcome whole = LoadBytes(c.bytes, LoadRoute::kWholeDocument);
    const LoadOutcome asPlanned = LoadBytes(c.bytes, LoadRoute::kByMasterSystems);
    ExpectSameOutcome(asPlanned, whole);
    const std::string path = dir() + "/case.xml";
    if (c.offset) {
      EXPECT_EQ(asPlanned.result, PBCORE_ERR_GENERAL);
      EXPECT_EQ(asPlanned.error, "project file " + path + " is not well-formed XML: a NUL character at offset " +
                                     std::to_string(*c.offset));
      EXPECT_TRUE(asPlanned.model == startModel) << "a file holding a NUL character changed the model";
    } else {
      EXPECT_EQ(asPlanned.result, 1) << asPlanned.error;
    }
    const ProjectFileAnswer folder = LoadProjectGsdPath(engine(), path);
    if (c.folderRead) {
      EXPECT_EQ(folder.result, 1);
      EXPECT_EQ(folder.text, "/opt/trellan/GSD");
    } else {
      EXPECT_EQ(folder.result, PBCORE_ERR_GENERAL);
      EXPECT_EQ(engine().error.Snapshot().lastErrorText, asPlanned.error);
    }
  }
}

// A reference to the character 0 is decoded by the parser to one that cuts
// its text there, and one past U+10FFFF, the last character, to bytes that
// read as other characters: wherever it stands as a reference (a value, a
// text, the GSD folder; in any spelling the parser decodes to 0, or whose
// number as written is past the last; in a wide file too) the file is
// refused as not well-formed, on either way alike, naming where it stands,
// and changes nothing. In a comment, inside CDATA, escaped ("&amp;#0;") or
// spelled as no reference ("&#X0;") it is text; the last character itself
// is one outside Latin-1.
TEST_F(LoadByMasterSystemsTest, AReferenceToNoCharacterIsRefusedOnEveryRoadAlike) {
  const std::string line2 = "<Name Value=\"Line 2\"/>";
  const std::string inValue = Edited(line2, "<Name Value=\"Line&#0; 2\"/>");
  struct Case {
    const char* name;
    std::string bytes;
    std::string where;  // the refusal's place and detail; empty: the file loads
    bool folderRead;    // the GSD folder answered
  };
  const std::string reference = "\", a reference to the character 0, which no XML document may hold";
  const std::string past = "\", a reference past the last character (U+10FFFF), which no XML document may hold";
  const std::vector<Case> cases = {
      {"in a value of a master system", inValue, "master system 6 (BusNo 5), master: Name holds \"&#0;" + reference,
       true},
      {"in the GSD folder",
       Edited("<GSDPathName Value=\"/opt/trellan/GSD\"/>", "<GSDPathName Value=\"/opt&#x00;/GSD\"/>"),
       "GSDPathName holds \"&#x00;" + reference, false},
      {"outside the master systems", Edited("<DLLVersion Value=\"1.0.0", "<DLLVersion Value=\"&#00;1.0.0"),
       "DLLVersion holds \"&#00;" + reference, false},
      {"in a station's comment, as a number the parser takes modulo 2^32",
       Edited("<Comment Value=\"Station, left;", "<Comment Value=\"Station&#4294967296;, left;"),
       "master system 1 (BusNo 0), station 5: Comment holds \"&#4294967296;" + reference, true},
      {"in a tag's name",
       Edited("<m_InputTagList><Name Value=\"Speed\"/>", "<m_InputTagList><Name Value=\"Speed&#x100000000;\"/>"),
       "master system 1 (BusNo 0), station 5, module 1, input tag 1: Name holds \"&#x100000000;" + reference, true},
      {"past the last character, in a station's name",
       Edited("<Name Value=\"Rack 5\"/>", "<Name Value=\"Rack&#x110000;5\"/>"),
       "master system 1 (BusNo 0), station 5: Name holds \"&#x110000;" + past, true},
      {"past the last character, in decimal, in the GSD folder",
       Edited("<GSDPathName Value=\"/opt/trellan/GSD\"/>", "<GSDPathName Value=\"/opt&#1114112;/GSD\"/>"),
       "GSDPathName holds \"&#1114112;" + past, false},
      {"past the last character as written, which the parser takes modulo 2^32 to \"A\"",
       Edited("<Comment Value=\"Station, left;", "<Comment Value=\"Station&#x100000041;, left;"),
       "master system 1 (BusNo 0), station 5: Comment holds \"&#x100000041;" + past, true},
      {"the last character", Edited(line2, "<Name Value=\"Line&#x10FFFF; 2\"/>"), "", true},
      {"in a text where elements belong", Edited(line2, line2 + "&#0;"),
       "master system 6 (BusNo 5), master: the text in the Master element holds \"&#0;" + reference, true},
      {"in a UTF-16 file", Utf16(inValue), "master system 6 (BusNo 5), master: Name holds \"&#0;" + reference, false},
      {"in a comment", Edited(line2, line2 + "<!-- &#0; -->"), "", true},
      {"inside CDATA of a value element", Edited(line2, "<Name Value=\"Line 2\"><![CDATA[&#0;]]></Name>"), "", true},
      {"escaped", Edited(line2, "<Name Value=\"Line &amp;#0; 2\"/>"), "", true},
      {"spelled as no reference", Edited(line2, "<Name Value=\"Line &#X0; &#x; 2\"/>"), "", true},
  };
  StartProject();
  const std::string startModel = ModelText(engine());
  const std::string path = dir() + "/case.xml";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LoadOutcome whole = LoadBytes(c.bytes, LoadRoute::kWholeDocument);
    const LoadOutcome asPlanned = LoadBytes(c.bytes, LoadRoute::kByMasterSystems);
    ExpectSameOutcome(asPlanned, whole);
    if (c.where.empty()) {
      EXPECT_EQ(asPlanned.result, 1) << asPlanned.error;
    } else {
      EXPECT_EQ(asPlanned.result, PBCORE_ERR_GENERAL);
      EXPECT_EQ(asPlanned.error, "project file " + path + " is not well-formed XML: " + c.where);
      EXPECT_TRUE(asPlanned.model == startModel) << "a file referencing no character changed the model";
    }
    const ProjectFileAnswer folder = LoadProjectGsdPath(engine(), path);
    if (c.folderRead) {
      EXPECT_EQ(folder.result, 1);
      EXPECT_EQ(folder.text, "/opt/trellan/GSD");
    } else {
      EXPECT_EQ(folder.result, PBCORE_ERR_GENERAL);
      EXPECT_EQ(engine().error.Snapshot().lastErrorText, asPlanned.error);
    }
  }
  // A text that holds the spellings no reference makes reads them as written.
  ASSERT_EQ(LoadBytes(Edited(line2, "<Name Value=\"Line &#X0; &amp;#0; 2\"/>"), LoadRoute::kByMasterSystems).result, 1);
  EXPECT_EQ(engine().project.Masters[5].Name, "Line &#X0; &#0; 2");
  // The last character is one outside Latin-1, read as "?".
  ASSERT_EQ(LoadBytes(Edited(line2, "<Name Value=\"Line&#x10FFFF; 2\"/>"), LoadRoute::kByMasterSystems).result, 1);
  EXPECT_EQ(engine().project.Masters[5].Name, "Line? 2");
}

// A UTF-16 file without a byte order mark is known by how its first
// characters are spelled ("<" and "?" each with a NUL byte): it opens as the
// same file in UTF-8 does, in either byte order, on either way, and its NUL
// bytes are no NUL characters.
TEST_F(LoadByMasterSystemsTest, AUtf16FileWithoutAByteOrderMarkOpens) {
  const LoadOutcome utf8 = LoadBytes(golden_, LoadRoute::kWholeDocument);
  ASSERT_EQ(utf8.result, 1) << utf8.error;
  const std::string little = Utf16(golden_).substr(2);
  std::string big = little;
  for (size_t i = 0; i + 1 < big.size(); i += 2) std::swap(big[i], big[i + 1]);
  for (const auto& [order, bytes] : {std::pair{"little-endian", little}, std::pair{"big-endian", big}}) {
    for (const LoadRoute route : {LoadRoute::kWholeDocument, LoadRoute::kByMasterSystems}) {
      SCOPED_TRACE(order);
      SCOPED_TRACE(testing::PrintToString(route));
      const LoadOutcome wide = LoadBytes(bytes, route);
      EXPECT_EQ(wide.result, 1) << wide.error;
      EXPECT_TRUE(wide.model == utf8.model) << FirstDifference(wide.model, utf8.model);
      EXPECT_EQ(wide.loadInfo, utf8.loadInfo);
      const ProjectFileAnswer folder = LoadProjectGsdPath(engine(), dir() + "/case.xml");
      EXPECT_EQ(folder.result, 1);
      EXPECT_EQ(folder.text, "/opt/trellan/GSD");
    }
  }
}

// A setting an element lacks is read as the value it stands for, with that
// value's note, as an empty one is noted: a master's hot-standby switch, rate,
// groups and profile, a station's groups, a tag's type and positions.
TEST_F(LoadByMasterSystemsTest, AMissingSettingIsReadWithItsValuesNote) {
  struct Case {
    const char* element;  // deleted (its first)
    const char* note;     // the end of the note it gets
  };
  const std::vector<Case> cases = {
      {"<HotStandby Value=\"0\"/>", "master: HotStandby is missing; it is read as 0, no hot-standby master"},
      {"<mRecord_Data_rate Value=\"6\"/>", "master: mRecord_Data_rate is missing; it is read as 6 ("},
      {"<mRecord_Group_Sync Value=\"10000001\"/>",
       "master: mRecord_Group_Sync is missing; it is read as no group (00000000)"},
      {"<mRecord_Group_Freeze Value=\"00000100\"/>",
       "master: mRecord_Group_Freeze is missing; it is read as no group (00000000)"},
      {"<Profile Value=\"0\"/>", "master: Profile is missing; it is read as 0 ("},
      {"<Group_Ident Value=\"00000101\"/>", ": Group_Ident is missing; it is read as no group (00000000)"},
      {"<typeName Value=\"BYTE\"/>", "input tag 1: typeName is missing; it is read as EMPTY, no type"},
      {"<EndPos Value=\"7\"/>", "input tag 1: EndPos is missing; it is read as 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    const LoadOutcome loaded = LoadBytes(Edited(std::string(c.element) + "\r\n", ""), LoadRoute::kWholeDocument);
    ASSERT_EQ(loaded.result, 1) << loaded.error;
    EXPECT_TRUE(std::any_of(loaded.loadInfo.begin(), loaded.loadInfo.end(), [&](const std::string& line) {
      return line.find(c.note) != std::string::npos;
    })) << (loaded.loadInfo.empty() ? std::string("no notes") : loaded.loadInfo.front());
  }
  // The file as saved has every element: no such note.
  const LoadOutcome whole = LoadBytes(golden_, LoadRoute::kWholeDocument);
  for (const std::string& line : whole.loadInfo) EXPECT_EQ(line.find(" is missing; "), std::string::npos) << line;
}

// The caller's callback sees a load's progress rise to its end, whichever way
// the load parses the file: a step for reading, for checking and for each
// master system built. A load that fails ends it all the same.
TEST_F(LoadByMasterSystemsTest, ALoadReportsItsProgressRisingToTheEnd) {
  std::vector<int32_t> seen;
  const auto collect = [](void* context, int32_t permille) {
    static_cast<std::vector<int32_t>*>(context)->push_back(permille);
  };
  const auto watch = [&] {
    seen.clear();
    engine().project.file.loadProgress = collect;
    engine().project.file.loadProgressContext = &seen;
  };
  for (const LoadRoute route : {LoadRoute::kByMasterSystems, LoadRoute::kWholeDocument}) {
    StartProject();
    const std::string path = dir() + "/case.xml";
    WriteFile(path, golden_);
    watch();
    const LoadOutcome outcome = LoadAndCollect(engine(), path, route);
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.route, route);
    ASSERT_GE(seen.size(), 4u) << static_cast<int>(route);
    EXPECT_TRUE(std::adjacent_find(seen.begin(), seen.end(), std::greater_equal<>()) == seen.end())
        << "not rising, route " << static_cast<int>(route);
    EXPECT_GE(seen.front(), 0);
    EXPECT_EQ(seen.back(), 1000);
  }

  StartProject();
  const std::string path = dir() + "/case.xml";
  WriteFile(path, Edited("<Name Value=\"Line 2\"/>", "<Name Value=\"Line 2\">"));
  watch();
  EXPECT_EQ(LoadProject(engine(), path).result, PBCORE_ERR_GENERAL);
  EXPECT_TRUE(std::adjacent_find(seen.begin(), seen.end(), std::greater_equal<>()) == seen.end());
  ASSERT_FALSE(seen.empty());
  EXPECT_LT(seen.front(), 1000);
  EXPECT_EQ(seen.back(), 1000);

  engine().project.file.loadProgress = nullptr;
  engine().project.file.loadProgressContext = nullptr;
}

}  // namespace
}  // namespace pb::test
