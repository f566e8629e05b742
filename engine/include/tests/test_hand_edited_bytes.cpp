// A saved project edited by hand opens marked wherever a call would refuse
// what the edit put there: each element that gives a station or a module
// bytes (the CfgData of the station's own element and of each module), and
// each tag type with a span one bit short and one bit long of what it holds.
// The download refuses while such a mark stands, a save and reopen keep it,
// and the mend it names lifts it. A BOOL array that an earlier version saved
// breaks no rule: it opens unmarked and downloads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SimulatedClient.h"
#include "gsd/TagRecord.h"

namespace {

using itest::Buffer;

struct Mark {
  int32_t station;
  int32_t module;
  std::string reason;
};

std::vector<Mark> Marks() {
  std::vector<Mark> marks;
  Mark m;
  Buffer reason;
  for (int32_t n = PBCORE_GetFirstMark(1, &m.station, &m.module, &reason.text); n > 0 && marks.size() < 100;
       n = PBCORE_GetNextMark(&m.station, &m.module, &reason.text)) {
    m.reason = reason.Str();
    marks.push_back(m);
  }
  return marks;
}

std::string Listed(const std::vector<Mark>& marks) {
  std::string all;
  for (const Mark& m : marks)
    all += "  " + std::to_string(m.station) + "/" + std::to_string(m.module) + ": " + m.reason + "\n";
  return all;
}

// One element that gives bytes, as the saved file holds it.
struct BytesElement {
  size_t at;  // of its value's first character
  std::string value;
  int32_t station;
  int32_t module;  // 0: the station's own element
};

// Every CfgData element of the saved text, with the station and the module
// it belongs to (the save writes a station's Address before its modules).
std::vector<BytesElement> BytesElements(const std::string& text) {
  std::vector<BytesElement> found;
  const std::string cfg = "<CfgData Value=\"";
  for (size_t at = text.find(cfg); at != std::string::npos; at = text.find(cfg, at + 1)) {
    const size_t slave = text.rfind("<Slave>", at);
    if (slave == std::string::npos) continue;
    const size_t address = text.find("<Address Value=\"", slave);
    int32_t module = 0;
    for (size_t m = text.find("<Module>", slave); m != std::string::npos && m < at; m = text.find("<Module>", m + 1))
      ++module;
    const size_t from = at + cfg.size();
    found.push_back({from, text.substr(from, text.find('"', from) - from),
                     std::stoi(text.substr(address + 16, text.find('"', address + 16) - address - 16)), module});
  }
  return found;
}

class HandEditedBytes : public itest::SimulatedClient {
 protected:
  void SetUp() override {
    const std::string gsd = itest::DemoGsdDir() + "/";
    StartEngine("trellan-hand-edited-",
                {gsd + "ZEPF0A1C.GSD", gsd + "ZEP0B10.GSD", gsd + "ZEP0B11.GSD", gsd + "ZEP0B12.GSD"});
    // A compact station, a modular one with an empty first slot, and a drive
    // of 20 input bytes whose one tag the tag table edits.
    Select("ZEPF0A1C.GSD", 1);
    Buffer name("Master");
    ASSERT_EQ(PBCORE_AddMaster(1, 1, &name.text), 1);
    AddStation(3, "ZEP0B10.GSD", {});
    AddStation(4, "ZEP0B11.GSD", {{2, 1}, {3, 5}});
    AddStation(5, "ZEP0B12.GSD", {{1, 2}});
    ASSERT_GE(PBCORE_SetActiveSlave(1, 5), 0);
    Buffer tag("Probe@15@0@0@1@7@0@0");
    ASSERT_EQ(PBCORE_AddModuleTag(1, 0, &tag.text), 1) << itest::LastErrorText();
    ASSERT_TRUE(Marks().empty()) << Listed(Marks());
    Buffer save((folder / "project.xml").string() + "@" + itest::DemoGsdDir() + "@3.1.0");
    ASSERT_EQ(PBCORE_SaveXML(&save.text), 0) << itest::LastErrorText();
    std::ifstream in(save.Str(), std::ios::binary);
    saved.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void TearDown() override { StopEngine(); }

  void AddStation(int32_t address, const std::string& file, const std::vector<std::pair<int32_t, int32_t>>& modules) {
    Select(file, 0);
    Buffer name(file);
    ASSERT_GE(PBCORE_AddSlave(1, address, &name.text), 0) << itest::LastErrorText();
    for (const auto& [slot, gsdModule] : modules) {
      ASSERT_GE(PBCORE_SetActiveSlave(1, address), 0);
      ASSERT_GE(PBCORE_AddSlaveModule(slot, gsdModule), 1) << file << ": " << itest::LastErrorText();
    }
  }

  // `text` written and loaded: its notes.
  std::vector<std::string> Load(const std::string& text) {
    const std::filesystem::path path = folder / "edited.xml";
    std::ofstream(path, std::ios::binary) << text;
    Buffer load(path.string());
    EXPECT_EQ(PBCORE_LoadXML(&load.text), 1) << itest::LastErrorText();
    return itest::Notes();
  }

  // Saved over its file and opened again.
  void SaveAndReopen() {
    Buffer save((folder / "edited.xml").string() + "@" + itest::DemoGsdDir() + "@3.1.0");
    ASSERT_GE(PBCORE_SaveXML(&save.text), 0) << itest::LastErrorText();
    Buffer load(save.Str());
    ASSERT_EQ(PBCORE_LoadXML(&load.text), 1) << itest::LastErrorText();
  }

  std::string saved;
};

bool MarkedAt(const std::vector<Mark>& marks, int32_t station, int32_t module) {
  for (const Mark& m : marks)
    if (m.station == station && m.module == module) return true;
  return false;
}

// The call that a mark of the station's module names as its mend
// (`SetModuleUserPrmData(2, "")`, `ReplaceSlaveModule(2, 5)`), or nothing.
std::string NamedMend(const std::vector<Mark>& marks, int32_t station, int32_t module) {
  for (const Mark& m : marks) {
    if (m.station != station || m.module != module) continue;
    for (const char* call : {"SetModuleUserPrmData(", "ReplaceSlaveModule("}) {
      const size_t at = m.reason.find(call);
      if (at != std::string::npos) return m.reason.substr(at, m.reason.find(')', at) + 1 - at);
    }
  }
  return {};
}

// The GSD module of the station's file named `name`: its number, 0 for none.
int32_t GsdModuleNamed(const std::string& file, const std::string& name) {
  Buffer b(file);
  if (PBCORE_SetCurrentGSD_GetTreeViewPath(&b.text) < 0) return 0;
  Buffer listed;
  int32_t n = PBCORE_GetGSDFirstModuleName(0, &listed.text) > 0 ? 1 : 0;
  for (; n > 0; n = PBCORE_GetGSDNextModuleName(0, &listed.text))
    if (listed.Str() == name) return n;
  return 0;
}

TEST_F(HandEditedBytes, EveryElementGivingBytesOpensMarkedWhereACallWouldRefuseIt) {
  const std::vector<BytesElement> elements = BytesElements(saved);
  // Three own elements and five modules (the empty first slot among them).
  ASSERT_EQ(elements.size(), 8u);
  const char* const kEdits[] = {"0x11", "0x21", "0x31", "0xF1", "0x10 0x20"};
  size_t judged = 0;
  for (const BytesElement& e : elements) {
    std::vector<std::string> edits(std::begin(kEdits), std::end(kEdits));
    edits.push_back(e.value.empty() ? "0x00" : "");
    edits.push_back(e.value + (e.value.empty() ? "" : " ") + "0x10");
    for (const std::string& edit : edits) {
      if (edit == e.value) continue;
      ++judged;
      std::string text = saved;
      text.replace(e.at, e.value.size(), edit);
      const std::string where = "station " + std::to_string(e.station) + " module " + std::to_string(e.module) +
                                ": CfgData \"" + e.value + "\" -> \"" + edit + "\"";
      const std::vector<std::string> notes = Load(text);
      // A module's bytes other than its definition's, or the station's own
      // beside its file's (which gives none), are the rule the module calls
      // keep: each is marked where it stands, and noted.
      EXPECT_TRUE(MarkedAt(Marks(), e.station, e.module)) << where << "\n" << Listed(Marks());
      EXPECT_FALSE(notes.empty()) << where;
      EXPECT_EQ(PBCORE_CfgDownload(1), PBCORE_ERR_MARKED) << where;
      SaveAndReopen();
      EXPECT_TRUE(MarkedAt(Marks(), e.station, e.module)) << where << " (reopened)\n" << Listed(Marks());
      EXPECT_EQ(PBCORE_CfgDownload(1), PBCORE_ERR_MARKED) << where << " (reopened)";
      // The mend the mark names, followed: the file's defaults for the
      // station's own element, and for a named module too, whose tags all
      // lie on its definition's bytes here (a nameless one has no
      // definition: the slot is freed).
      ASSERT_GE(PBCORE_SetActiveSlave(1, e.station), 0);
      Buffer name;
      if (e.module != 0) {
        ASSERT_GT(PBCORE_GetSlaveModuleName(e.module, &name.text), 0) << where;
      }
      const std::string mend = NamedMend(Marks(), e.station, e.module);
      if (e.module == 0 || !name.Str().empty()) {
        EXPECT_EQ(mend, "SetModuleUserPrmData(" + std::to_string(e.module) + ", \"\")") << where << "\n"
                                                                                        << Listed(Marks());
        Buffer none("");
        EXPECT_EQ(PBCORE_SetModuleUserPrmData(e.module, &none.text), 0) << where << ": " << itest::LastErrorText();
      } else {
        EXPECT_EQ(mend, "") << where << "\n" << Listed(Marks());
        EXPECT_EQ(PBCORE_RemSlaveModule(e.module), 1) << where << ": " << itest::LastErrorText();
      }
      EXPECT_TRUE(Marks().empty()) << where << " (mended)\n" << Listed(Marks());
    }
  }
  EXPECT_GE(judged, 40u);
}

// The station's own element given input bytes, as a file edited by hand
// gives them: the station that held them would refuse its configuration.
// The mark stands on the station, its mend is the file's defaults, and the
// master system downloads once it is mended.
TEST_F(HandEditedBytes, TheStationsOwnBytesAreMarkedUntilTheFilesDefaultsMendThem) {
  std::string text = saved;
  const std::vector<BytesElement> elements = BytesElements(saved);
  ASSERT_FALSE(elements.empty());
  ASSERT_EQ(elements.front().module, 0);
  text.replace(elements.front().at, elements.front().value.size(), "0x11");
  Load(text);
  const std::vector<Mark> marks = Marks();
  ASSERT_EQ(marks.size(), 1u) << Listed(marks);
  EXPECT_EQ(marks[0].station, 3);
  EXPECT_EQ(marks[0].reason,
            "station 3: its own configuration bytes 0x11 (2 input bytes) differ from none, those its GSD file "
            "ZEP0B10.GSD gives the station itself; the file's defaults mend it: SetModuleUserPrmData(0, \"\"), the "
            "program's File defaults");
  Buffer save((folder / "edited.xml").string() + "@" + itest::DemoGsdDir() + "@3.1.0");
  EXPECT_EQ(PBCORE_SaveXML(&save.text), 2) << "saved without its download database";
  ASSERT_GE(PBCORE_SetActiveSlave(1, 3), 0);
  Buffer none("");
  ASSERT_EQ(PBCORE_SetModuleUserPrmData(0, &none.text), 0) << itest::LastErrorText();
  EXPECT_TRUE(Marks().empty()) << Listed(Marks());
  const int32_t steps = PBCORE_CfgDownload(1);
  ASSERT_GT(steps, 0) << itest::LastErrorText();
  int32_t remaining = steps;
  int32_t result = 0;
  for (int i = 0; i < 3000 && remaining > 0 && result >= 0; ++i) result = PBCORE_GetDownloadProgress(&remaining);
  EXPECT_EQ(result, 0) << itest::LastErrorText();
}

// A module's configuration bytes edited to give more input bytes, and its
// tag moved onto them: the file's defaults would leave the tag past the
// bytes they give, so the mark names the file's module put in its place,
// which drops the tag and says so. The defaults, asked all the same, are
// refused with that reason and change nothing. Without the tag moved the
// defaults mend it, and the module keeps its tag.
TEST_F(HandEditedBytes, AModulesBytesAreMendedByTheFilesDefaultsWhereItsTagsStayOnThem) {
  const std::vector<BytesElement> elements = BytesElements(saved);
  const auto drive = std::find_if(elements.begin(), elements.end(),
                                  [](const BytesElement& e) { return e.station == 5 && e.module == 1; });
  ASSERT_NE(drive, elements.end());
  Buffer name;
  Buffer given;
  Load(saved);
  ASSERT_GE(PBCORE_SetActiveSlave(1, 5), 0);
  ASSERT_GT(PBCORE_GetSlaveModuleName(1, &name.text), 0);
  ASSERT_GE(PBCORE_GetModuleCfgData(1, &given.text), 1);
  const int32_t gsdModule = GsdModuleNamed("ZEP0B12.GSD", name.Str());
  ASSERT_GT(gsdModule, 0);
  for (const bool tagMoved : {true, false}) {
    SCOPED_TRACE(tagMoved ? "the tag on the added bytes" : "the tag where it was");
    std::string text = saved;
    // Two input bytes more (an identifier of one input word).
    text.replace(drive->at, drive->value.size(), drive->value + " 0x50");
    if (tagMoved) {
      const size_t start = text.find("<StartPos Value=\"0\"/>");
      ASSERT_NE(start, std::string::npos);
      text.replace(start, 21, "<StartPos Value=\"200\"/>");
      const size_t end = text.find("<EndPos Value=\"17\"/>");
      ASSERT_NE(end, std::string::npos);
      text.replace(end, 20, "<EndPos Value=\"217\"/>");
    }
    Load(text);
    ASSERT_TRUE(MarkedAt(Marks(), 5, 1)) << Listed(Marks());
    ASSERT_GE(PBCORE_SetActiveSlave(1, 5), 0);
    Buffer none("");
    if (!tagMoved) {
      EXPECT_EQ(NamedMend(Marks(), 5, 1), "SetModuleUserPrmData(1, \"\")") << Listed(Marks());
      const std::string marked = Listed(Marks());
      // The parameter dialog's Cancel puts the module back as it was, its
      // bytes and their mark with it.
      ASSERT_EQ(PBCORE_SaveUserPrmDataProperties(1), 1);
      ASSERT_EQ(PBCORE_SetModuleUserPrmData(1, &none.text), 0) << itest::LastErrorText();
      EXPECT_TRUE(Marks().empty()) << Listed(Marks());
      ASSERT_EQ(PBCORE_UndoUserPrmDataModifications(), 1) << itest::LastErrorText();
      EXPECT_EQ(Listed(Marks()), marked);
      ASSERT_GE(PBCORE_SetActiveSlave(1, 5), 0);
      ASSERT_EQ(PBCORE_SetModuleUserPrmData(1, &none.text), 0) << itest::LastErrorText();
      EXPECT_TRUE(Marks().empty()) << Listed(Marks());
      Buffer cfg;
      ASSERT_GE(PBCORE_GetModuleCfgData(1, &cfg.text), 1);
      EXPECT_EQ(cfg.Str(), given.Str());
      Buffer tag;
      EXPECT_EQ(PBCORE_GetFirstTag(1, 0, &tag.text), 1);
      EXPECT_EQ(tag.Str(), "Probe@15@0@0@1@7@0@0");
      continue;
    }
    const std::string replace = "ReplaceSlaveModule(1, " + std::to_string(gsdModule) + ")";
    EXPECT_EQ(NamedMend(Marks(), 5, 1), replace) << Listed(Marks());
    const std::string before = Listed(Marks());
    EXPECT_EQ(PBCORE_SetModuleUserPrmData(1, &none.text), PBCORE_ERR_GENERAL);
    const std::string why = itest::LastErrorText();
    EXPECT_NE(why.find("tag \"Probe\" lies past the bytes they give"), std::string::npos) << why;
    EXPECT_NE(why.find(replace), std::string::npos) << why;
    EXPECT_EQ(Listed(Marks()), before);
    ASSERT_GE(PBCORE_SetActiveSlave(1, 5), 0);
    Buffer dropped;
    ASSERT_EQ(PBCORE_ReplaceSlaveModule(1, gsdModule, 0, &dropped.text), 1) << itest::LastErrorText();
    EXPECT_EQ(dropped.Str(), "tag Probe");
    EXPECT_TRUE(Marks().empty()) << Listed(Marks());
  }
}

// A tag's span of `bits` bits from bit `first` (counted from 0.0): its
// TagString's four position fields, and its StartPos and EndPos as a project
// file holds them.
struct Span {
  int64_t first;
  int64_t bits;
  static std::string Pos(int64_t bit) { return std::to_string(bit / 8 * 10 + bit % 8); }
  std::string Fields() const {
    const int64_t last = first + bits - 1;
    return std::to_string(first / 8) + "@" + std::to_string(first % 8) + "@" + std::to_string(last / 8) + "@" +
           std::to_string(last % 8);
  }
  std::string StartPos() const { return Pos(first); }
  std::string EndPos() const { return Pos(first + bits - 1); }
};

TEST_F(HandEditedBytes, EveryTagTypeOneBitShortAndLongOpensMarkedWhereTheCallsRefuseIt) {
  // What AddModuleTag answers for the tag as the file holds it, on the
  // drive's module of 20 input bytes, from the first bit and from the middle
  // of a byte (1.3, as a BOOL over 1.3..1.4), without the ninth field and
  // with it marking an array. A file keeps no mark of an array, so the load
  // takes what the call takes with it: one bit off a type's width is no
  // whole number of its elements, but any run of bits is one of BOOLs.
  struct Case {
    uint32_t type;
    Span span;
    bool refused;
  };
  std::vector<Case> cases;
  Load(saved);
  ASSERT_GE(PBCORE_SetActiveSlave(1, 5), 0);
  for (uint32_t type = 0; type < pb::TagTypeTable.size(); ++type) {
    const int64_t width = pb::TagTypeTable[type].bits;
    for (const int64_t first : {int64_t{0}, int64_t{11}}) {
      // EMPTY holds no width: one bit past none.
      for (const int64_t bits : {width - 1, width + 1}) {
        if (bits < 1) continue;
        const Span span{first, bits};
        const std::string head = "Trial@" + std::to_string(type) + "@" + span.Fields() + "@0@0";
        const auto answer = [](const std::string& tag) {
          Buffer text(tag);
          const int32_t result = PBCORE_AddModuleTag(1, 0, &text.text);
          if (result == 1) {
            EXPECT_EQ(PBCORE_RemTag(0, 2), 1);
          }
          return result;
        };
        const int32_t plain = answer(head);
        const int32_t array = answer(head + "@1");
        if (width == 1) {
          // Several bits are a BOOL array: taken as one, refused as a BOOL.
          EXPECT_EQ(array, 1) << head << ": " << itest::LastErrorText();
          EXPECT_EQ(plain, PBCORE_ERR_GENERAL) << head;
        } else {
          EXPECT_EQ(array, plain) << pb::TagTypeTable[type].name << " " << head;
        }
        cases.push_back({type, span, array != 1});
      }
    }
  }
  size_t refused = 0;
  for (const Case& c : cases) {
    const std::string name(pb::TagTypeTable[c.type].name);
    const std::string where = name + " of " + std::to_string(c.span.bits) + " bits from " + c.span.StartPos();
    std::string text = saved;
    const auto replace = [&text](const std::string& from, const std::string& to) {
      const size_t at = text.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      text.replace(at, from.size(), to);
    };
    replace("<typeName Value=\"WORD\"/>", "<typeName Value=\"" + name + "\"/>");
    replace("<StartPos Value=\"0\"/>", "<StartPos Value=\"" + c.span.StartPos() + "\"/>");
    replace("<EndPos Value=\"17\"/>", "<EndPos Value=\"" + c.span.EndPos() + "\"/>");
    const std::vector<std::string> notes = Load(text);
    const std::vector<Mark> marks = Marks();
    EXPECT_EQ(MarkedAt(marks, 5, 1), c.refused) << where << "\n" << Listed(marks);
    EXPECT_EQ(marks.size(), c.refused ? 1u : 0u) << where << "\n" << Listed(marks);
    EXPECT_EQ(notes.size(), c.refused ? 1u : 0u) << where << "\n" << itest::Joined(notes);
    if (!c.refused) {
      // Taken, it saves and reopens as it stands.
      SaveAndReopen();
      EXPECT_TRUE(Marks().empty()) << where << " (reopened)\n" << Listed(Marks());
      ASSERT_GE(PBCORE_SetActiveSlave(1, 5), 0);
      Buffer tag;
      ASSERT_EQ(PBCORE_GetFirstTag(1, 0, &tag.text), 1);
      EXPECT_EQ(tag.Str(), "Probe@" + std::to_string(c.type) + "@" + c.span.Fields() + "@0@0") << where;
      continue;
    }
    if (marks.empty()) continue;
    ++refused;
    EXPECT_NE(marks.front().reason.find("input tag 1 \"Probe\": " +
                                        std::string(name[0] == 'E' || name[0] == 'I' || name[0] == 'U' ? "an " : "a ") +
                                        name + " tag holds"),
              std::string::npos)
        << marks.front().reason;
    EXPECT_EQ(PBCORE_CfgDownload(1), PBCORE_ERR_MARKED) << where;
    SaveAndReopen();
    EXPECT_EQ(Marks().size(), 1u) << where << " (reopened)";
    EXPECT_EQ(PBCORE_CfgDownload(1), PBCORE_ERR_MARKED) << where << " (reopened)";
    ASSERT_GE(PBCORE_SetActiveSlave(1, 5), 0);
    Buffer first;
    ASSERT_EQ(PBCORE_GetFirstTag(1, 0, &first.text), 1);
    // Set back with its type and bits (renamed), it keeps its mark: a rule
    // broken already is kept, not refused.
    Buffer renamed("Renamed@" + std::to_string(c.type) + "@" + c.span.Fields() + "@0@0");
    EXPECT_EQ(PBCORE_GetSetTagProperty(0, 1, PBCORE_PROPERTY_SET, &renamed.text), 1)
        << where << ": " << itest::LastErrorText();
    EXPECT_EQ(Marks().size(), 1u) << where << " (renamed)";
    // The tag editor's mend: the tag's bits chosen anew, as its type holds them.
    const Span held{c.span.first, pb::TagTypeTable[c.type].bits};
    Buffer mended("Probe@" + std::to_string(c.type) + "@" + held.Fields() + "@0@0");
    EXPECT_EQ(PBCORE_GetSetTagProperty(0, 1, PBCORE_PROPERTY_SET, &mended.text), 1)
        << where << ": " << itest::LastErrorText();
    EXPECT_TRUE(Marks().empty()) << where << " (mended)\n" << Listed(Marks());
  }
  // Every type but EMPTY and BOOL one bit long, from each first bit.
  EXPECT_EQ(refused, 2 * (pb::TagTypeTable.size() - 2));
}

// A BOOL array that an earlier version's AddModuleTag took with the ninth
// field and saved (fixtures/version_before_bool_array.xml, README.md there):
// the file keeps no array flag, and the load judges its bits as that call
// does, so it opens without a mark or a note on the tag, saves and reopens
// so, and master system 1 downloads.
TEST_F(HandEditedBytes, ABoolArraySavedByAnEarlierVersionOpensUnmarkedAndDownloads) {
  const std::string before = itest::ReadFile(std::filesystem::path(itest::SourceDir()) /
                                             "engine/include/tests/fixtures/version_before_bool_array.xml");
  ASSERT_NE(before.find("<typeName Value=\"BOOL\"/>"), std::string::npos);
  for (const bool reopened : {false, true}) {
    SCOPED_TRACE(reopened ? "saved and reopened" : "as the earlier version saved it");
    if (reopened) {
      SaveAndReopen();
    } else {
      for (const std::string& note : Load(before)) {
        EXPECT_EQ(note.find("Flags"), std::string::npos) << note;
        EXPECT_EQ(note.find("tag"), std::string::npos) << note;
      }
    }
    EXPECT_TRUE(Marks().empty()) << Listed(Marks());
    ASSERT_GE(PBCORE_SetActiveSlave(1, 4), 0);
    ASSERT_EQ(PBCORE_GetSlaveModuleCnt(), 2);
    Buffer tag;
    ASSERT_EQ(PBCORE_GetFirstTag(2, INPUT_TAG, &tag.text), 1);
    EXPECT_EQ(tag.Str(), "Flags@1@0@4@1@3@0@0");
  }
  Buffer version("3.1.0");
  ASSERT_GE(PBCORE_GetPathSelection(1, &version.text), 0) << itest::LastErrorText();
  int32_t remaining = PBCORE_CfgDownload(1);
  ASSERT_GT(remaining, 0) << itest::LastErrorText();
  int32_t result = 0;
  for (int i = 0; i < 3000 && remaining > 0 && result >= 0; ++i) result = PBCORE_GetDownloadProgress(&remaining);
  EXPECT_EQ(result, 0) << itest::LastErrorText();
  EXPECT_EQ(remaining, 0);
  EXPECT_EQ(PBCORE_EndInit(), 1);
}

// A master element holding the shares of both versions: the later one is
// read, as ever, and the load says so; the save writes one of them.
TEST_F(HandEditedBytes, AMasterHoldingBothShareElementsOpensWithANote) {
  const size_t at = saved.find("<UINT32ChkSumGSDShares Value=\"");
  ASSERT_NE(at, std::string::npos);
  const size_t end = saved.find("/>", at) + 2;
  const std::string shares = saved.substr(at, end - at);
  std::string earlier = shares;
  earlier.replace(1, std::string("UINT32ChkSumGSDShares").size(), "UINT32ChkSumGSDValues");
  for (const bool earlierFirst : {true, false}) {
    std::string text = saved;
    text.insert(earlierFirst ? at : end, earlier);
    const std::vector<std::string> notes = Load(text);
    const std::string later = earlierFirst ? "UINT32ChkSumGSDShares" : "UINT32ChkSumGSDValues";
    ASSERT_EQ(notes.size(), 1u) << itest::Joined(notes);
    EXPECT_EQ(notes[0], "master system 1 (BusNo 0), master: holds both " +
                            std::string(earlierFirst ? "UINT32ChkSumGSDValues" : "UINT32ChkSumGSDShares") + " and " +
                            later + "; the later, " + later + ", is read and the other passed over");
    SaveAndReopen();
    EXPECT_TRUE(itest::Notes().empty());
  }
}

}  // namespace

namespace {

// A marked tag stays the same rule whatever its neighbours do: a clean tag in
// front of it is removed, and the marked one renamed, without a refusal.
TEST_F(HandEditedBytes, AMarkedTagLetsTheTagsAroundItChange) {
  const size_t begin = saved.find("<m_InputTagList>");
  const size_t end = saved.find("</m_InputTagList>", begin) + std::string("</m_InputTagList>").size();
  ASSERT_NE(begin, std::string::npos);
  std::string front = saved.substr(begin, end - begin);
  front.replace(front.find("\"Probe\""), 7, "\"Front\"");
  std::string text = saved;
  const size_t last = text.find("<EndPos Value=\"17\"/>", begin);
  text.replace(last, 20, "<EndPos Value=\"20\"/>");
  text.insert(begin, front);
  Load(text);
  ASSERT_EQ(Marks().size(), 1u) << Listed(Marks());
  EXPECT_NE(Marks()[0].reason.find("input tag 2 \"Probe\": a WORD tag holds 16 bits per element, not 17"),
            std::string::npos)
      << Marks()[0].reason;
  ASSERT_GE(PBCORE_SetActiveSlave(1, 5), 0);
  Buffer first;
  ASSERT_EQ(PBCORE_GetFirstTag(1, 0, &first.text), 2);
  EXPECT_EQ(PBCORE_RemTag(0, 1), 1) << itest::LastErrorText();
  ASSERT_EQ(Marks().size(), 1u) << Listed(Marks());
  EXPECT_NE(Marks()[0].reason.find("input tag 1 \"Probe\""), std::string::npos) << Marks()[0].reason;
  Buffer renamed("Level@15@0@0@2@0@0@0");
  EXPECT_EQ(PBCORE_GetSetTagProperty(0, 1, PBCORE_PROPERTY_SET, &renamed.text), 1) << itest::LastErrorText();
  EXPECT_EQ(Marks().size(), 1u) << Listed(Marks());
  EXPECT_EQ(PBCORE_RemTag(0, 1), 1) << itest::LastErrorText();
  EXPECT_TRUE(Marks().empty()) << Listed(Marks());
}

}  // namespace
