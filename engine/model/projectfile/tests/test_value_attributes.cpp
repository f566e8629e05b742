// What the reader takes from an element's attributes, over every element kind
// the readers take (master, station, module, parameter value, tag, the
// project file's head, the elements that hold them): a value is its attribute
// Value alone. An attribute before it is passed over with a note and the
// value read right; a misspelt Value, or none, is read as the element
// missing, with a note (refused where a missing one is refused); and a
// reference to the character 0 anywhere in a text is refused, naming where
// it stands, leaving the project as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <pugixml.hpp>
#include <string>
#include <utility>
#include <vector>

#include "ProjectFileTestSupport.h"
#include "model/projectfile/ValueElement.h"

namespace pb::test {
namespace {

// Where an element stands: the names of the elements down from the root,
// each the first of its name or (`Slave#2`) the nth.
struct Place {
  std::vector<std::string> path;
  std::string refusal;  // how a refusal names the place; empty: none (the head)
  std::string note;     // how a note begins (a module's names its slot and name after it)
};

// An element kind: a value element of the place, or (`element` empty) the
// element of the place itself, which holds values. `required`: an element
// whose absence refuses the file.
struct Kind {
  Kind(Place at, std::string name, bool refused = false, std::string value = {})
      : place(std::move(at)), element(std::move(name)), required(refused), inserted(std::move(value)) {}
  Place place;
  std::string element;
  bool required = false;
  std::string inserted;  // a value element the save does not write, put in with this value
};

std::vector<Kind> Kinds() {
  const std::string ms = "master system 1 (BusNo 0)";
  const Place head{{}, "", "project file"};
  const Place master{{"PROFIBUS", "Master"}, ms + ", master", ms + ", master"};
  const Place station{{"PROFIBUS", "Master", "Slave"}, ms + ", station 3", ms + ", station 3"};
  const std::vector<std::string> rack = {"PROFIBUS", "Master", "Slave#2"};
  const auto in = [&rack](std::vector<std::string> more) {
    std::vector<std::string> path = rack;
    path.insert(path.end(), more.begin(), more.end());
    return path;
  };
  const Place module{in({"Module"}), ms + ", station 5, module 1", ms + ", station 5, slot "};
  const Place parameter{in({"Module", "ExtUserPrmDataObjectRef"}), ms + ", station 5, module 1, parameter 1",
                        ms + ", station 5, slot "};
  const Place tag{in({"Module", "m_InputTagList"}), ms + ", station 5, module 1, input tag 1",
                  ms + ", station 5, slot "};
  std::vector<Kind> kinds;
  for (const char* name : {"GSDPathName", "GUIVersion"}) kinds.push_back({head, name});
  for (const char* name : {"mRecord_TS",
                           "Name",
                           "Model_Name",
                           "PB_Name",
                           "Repeater",
                           "lPathId",
                           "HotStandby",
                           "HotStandbySwitchoverTime",
                           "HsbyWdFactor_BD_9K6",
                           "HsbyWdFactor_BD_19K2",
                           "HsbyWdFactor_BD_45K45",
                           "HsbyWdFactor_BD_93K75",
                           "HsbyWdFactor_BD_187K5",
                           "HsbyWdFactor_BD_500K",
                           "HsbyWdFactor_BD_1M5",
                           "HsbyWdFactor_BD_3M",
                           "HsbyWdFactor_BD_6M",
                           "HsbyWdFactor_BD_12M",
                           "SerialNumber",
                           "SNRValid",
                           "GSDFileName",
                           "mRecord_Data_rate",
                           "mRecord_Group_Sync",
                           "mRecord_Group_Freeze",
                           "IdentNumber",
                           "Adressing_Offset_Inp",
                           "Adressing_Offset_Outp",
                           "mRecord_TTR",
                           "mRecord_Delta_TTR",
                           "mRecord_TID1",
                           "mRecord_TID2",
                           "mRecord_Watchdog",
                           "Comment",
                           "Profile",
                           "mRecord_Tsl",
                           "mRecord_MinTSDR",
                           "mRecord_MaxTSDR",
                           "mRecord_TQui",
                           "mRecord_TSet",
                           "mRecord_G",
                           "mRecord_Max_retry_limit",
                           "mRecord_HSA",
                           "WordAddr_Mode",
                           "Motorola__Format",
                           "UINT32ChkSum",
                           "Dual_Port_Ram_Type",
                           "Adressing_Size_Inp",
                           "Adressing_Size_Outp"})
    kinds.push_back({master, name, std::string(name) == "mRecord_TS"});
  for (const char* name : {"Name",
                           "Address",
                           "Group_Ident",
                           "WDogBit",
                           "Comment",
                           "GSDFileName",
                           "Model_Name",
                           "Diag_Update_Delay",
                           "Alarm_Sequence_Mode_Count",
                           "Diagnostic_Alarm_supp",
                           "Process_Alarm_supp",
                           "Pull_Plug_Alarm_supp",
                           "Status_Alarm_supp",
                           "Update_Alarm_supp",
                           "Manufacturer_Specific_Alarm_supp",
                           "Extra_Alarm_SAP_SAP51",
                           "Check_Cfg_Mode_DPV1",
                           "DPV1_Activated",
                           "Active",
                           "NrOutputBytes",
                           "NrInputBytes"})
    kinds.push_back({station, name, std::string(name) == "Address"});
  for (const char* name : {"Name", "CfgData", "m_ExtUserPrmData", "m_ExtUserPrmDataConst", "m_FinalUserPrmData",
                           "InputDPRAddress", "OutputDPRAddress"})
    kinds.push_back({module, name});
  for (const char* name : {"m_ExtUserPrmDataOffset", "m_ExtUserPrmDataRef", "Value"})
    kinds.push_back({parameter, name});
  for (const char* name : {"Name", "typeName", "StartPos", "EndPos", "Format"}) kinds.push_back({tag, name});
  // The tag's earlier elements, which no save writes.
  kinds.push_back({tag, "VariantTyp", false, "2"});
  kinds.push_back({tag, "hbf", false, "1"});
  kinds.push_back({tag, "SignFlag", false, "0"});
  // The elements that hold values.
  kinds.push_back({{{"PROFIBUS"}, "", ms}, ""});
  kinds.push_back({master, ""});
  kinds.push_back({station, ""});
  kinds.push_back({{in({"GlobalModule"}), ms + ", station 5, the station's own parameters",
                    ms + ", station 5, the station's own parameters"},
                   ""});
  kinds.push_back({module, ""});
  kinds.push_back({parameter, ""});
  kinds.push_back({tag, ""});
  kinds.push_back(
      {{in({"Module#3", "m_OutputTagList"}), ms + ", station 5, module 3, output tag 1", ms + ", station 5, slot "},
       ""});
  return kinds;
}

std::string KindName(const Kind& kind) {
  std::string name;
  for (const std::string& step : kind.place.path) name += step + "/";
  return name + (kind.element.empty() ? "(itself)" : kind.element);
}

// What a load of a file gives: its answer and reason, then (where it loaded)
// its notes, the change test and what a save writes.
struct Outcome {
  int32_t result = 0;
  std::string reason;
  std::vector<std::string> notes;
  int32_t changed = 0;
  std::string saved;
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The one note `added` holds: `note` after the place's beginning (a module's
// slot and name between them).
void ExpectNote(const std::vector<std::string>& added, const Place& place, const std::string& note) {
  ASSERT_EQ(added.size(), 1u) << Joined(added);
  const std::string& line = added[0];
  if (place.note.ends_with("slot ")) {
    EXPECT_TRUE(line.starts_with(place.note) && line.ends_with(": " + note)) << line << "\nexpected: " << note;
    return;
  }
  EXPECT_EQ(line, place.note + ": " + note);
}

// The lines of `a` that `b` lacks, counted.
std::vector<std::string> Beyond(std::vector<std::string> a, const std::vector<std::string>& b) {
  for (const std::string& line : b)
    if (const auto at = std::find(a.begin(), a.end(), line); at != a.end()) a.erase(at);
  return a;
}

class ValueAttributes : public ProjectFileTest {
 protected:
  void SetUp() override {
    ProjectFileTest::SetUp();
    BuildSmallProject();
    std::string path;
    ASSERT_EQ(Save(SaveText(dir() + "/base.xml"), &path), 0) << LastReason();
    base_ = ReadFile(path);
    basePath_ = dir() + "/base-copy.xml";
    WriteFile(basePath_, base_);
  }

  // The element of the place `path` in `document`, and the value element
  // `element` in it (the place's own where empty).
  static pugi::xml_node Find(pugi::xml_document& document, const Kind& kind) {
    pugi::xml_node node = document.document_element();
    for (const std::string& step : kind.place.path) {
      const size_t hash = step.find('#');
      const std::string name = step.substr(0, hash);
      node = node.child(name.c_str());
      for (int n = hash == std::string::npos ? 1 : std::stoi(step.substr(hash + 1)); n > 1; --n)
        node = node.next_sibling(name.c_str());
    }
    if (!kind.element.empty()) node = node.child(kind.element.c_str());
    EXPECT_TRUE(node) << KindName(kind);
    return node;
  }

  // The project file with the kind's element as `edit` leaves it (a value
  // element put in first where the kind names one the save does not write);
  // "ZZNULZZ" in it becomes a reference to the character 0.
  template <class Edit>
  std::string Edited(const Kind& kind, Edit edit) const {
    pugi::xml_document document;
    EXPECT_TRUE(
        document.load_string(base_.c_str(), pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration));
    if (!kind.inserted.empty()) {
      Kind holder = kind;
      holder.element.clear();
      pugi::xml_node added = Find(document, holder).prepend_child(kind.element.c_str());
      added.append_attribute("Value").set_value(kind.inserted.c_str());
    }
    edit(Find(document, kind));
    struct Writer : pugi::xml_writer {
      std::string out;
      void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
    } writer;
    document.save(writer, "", pugi::format_raw);
    for (size_t at = writer.out.find("ZZNULZZ"); at != std::string::npos; at = writer.out.find("ZZNULZZ", at))
      writer.out.replace(at, 7, "&#0;");
    return writer.out;
  }

  // The load of `bytes` into an engine that holds the base project, loaded.
  Outcome Open(const std::string& bytes) {
    RestartWithCatalog({"rack8.gsd", "meter96.gsd"});
    EXPECT_EQ(Load(basePath_), 1) << LastReason();
    Text info;
    while (PBCORE_LoadXML_GetLoadInfo(info.t()) == 0) {
    }
    const std::string path = dir() + "/variant.xml";
    WriteFile(path, bytes);
    Outcome o;
    o.result = Load(path, &o.reason);
    while (PBCORE_LoadXML_GetLoadInfo(info.t()) == 0) o.notes.push_back(info.Str());
    o.changed = PBCORE_Project_Changed();
    std::string saved;
    EXPECT_GE(Save(SaveText(dir() + "/saved.xml"), &saved), 0) << LastReason();
    o.saved = ReadFile(saved);
    return o;
  }

  // A refused load leaves the project as the base's load has it.
  void ExpectRefusedLeavingTheProject(const Outcome& o, const Outcome& base, const std::string& reason) {
    EXPECT_EQ(o.result, PBCORE_ERR_GENERAL);
    EXPECT_EQ(o.reason, reason);
    EXPECT_EQ(o.changed, base.changed);
    EXPECT_EQ(FirstDifference(o.saved, base.saved), "");
  }

  std::string base_;
  std::string basePath_;
};

TEST_F(ValueAttributes, EveryElementKindIsReadFromValueOrRefusedNamingWhere) {
  const Outcome base = Open(base_);
  ASSERT_EQ(base.result, 1) << base.reason;
  const std::string variant = dir() + "/variant.xml";
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(KindName(kind));
    const bool holder = kind.element.empty();
    const bool profibus = holder && kind.place.path == std::vector<std::string>{"PROFIBUS"};
    // What the kind's value is read as where the file holds it: the base with
    // an element the save does not write put in.
    const Outcome with = kind.inserted.empty() ? base : Open(Edited(kind, [](pugi::xml_node) {}));
    ASSERT_EQ(with.result, 1) << with.reason;
    const char* valueName = profibus ? "BusNo" : "Value";

    // An attribute in front of the value: read right, with a note naming it.
    {
      const Outcome o = Open(Edited(kind, [](pugi::xml_node e) { e.prepend_attribute("Lang").set_value("de"); }));
      ASSERT_EQ(o.result, 1) << o.reason;
      EXPECT_EQ(FirstDifference(o.saved, with.saved), "");
      const std::string named = holder ? "the " + kind.place.path.back().substr(0, kind.place.path.back().find('#')) +
                                             " element is passed over, and a save leaves it out"
                                       : kind.element +
                                             " is passed over, and a save leaves it out (a value is read "
                                             "from Value alone)";
      ExpectNote(Beyond(o.notes, with.notes), kind.place, "the attribute Lang=\"de\" of " + named);
      EXPECT_EQ(Joined(Beyond(with.notes, o.notes)), "");
      EXPECT_EQ(o.changed, 1);
    }

    // A reference to the character 0 in the value (in an attribute of an
    // element that holds values): refused, naming where it stands.
    {
      const std::string detail = holder ? "the attribute " + std::string(profibus ? "BusNo" : "Lang") + " of the " +
                                              kind.place.path.back().substr(0, kind.place.path.back().find('#')) +
                                              " element"
                                        : kind.element;
      const Outcome o = Open(Edited(kind, [&](pugi::xml_node e) {
        if (holder && !profibus)
          e.prepend_attribute("Lang").set_value("deZZNULZZ");
        else
          e.attribute(valueName).set_value((std::string(e.attribute(valueName).value()) + "ZZNULZZTail").c_str());
      }));
      // A station whose address is no number is named by its place.
      const std::string where = profibus                    ? ""
                                : kind.element == "Address" ? "master system 1 (BusNo 0), Slave element 1"
                                                            : kind.place.refusal;
      ExpectRefusedLeavingTheProject(o, base,
                                     "project file " + variant +
                                         " is not well-formed XML: " + (where.empty() ? "" : where + ": ") + detail +
                                         " holds \"&#0;\", a reference to the character 0, which no XML document "
                                         "may hold");
    }
    if (holder && !profibus) continue;

    // A misspelt Value, or none: read as the element missing, with a note.
    const Outcome missing = Open(Edited(kind, [&](pugi::xml_node e) {
      if (profibus)
        e.remove_attribute("BusNo");
      else
        e.parent().remove_child(e);
    }));
    for (const std::string& spelt : {std::string("Valug"), std::string("value"), std::string()}) {
      SCOPED_TRACE(spelt.empty() ? "no Value" : spelt);
      std::string given;
      const Outcome o = Open(Edited(kind, [&](pugi::xml_node e) {
        given = e.attribute(valueName).value();
        if (spelt.empty())
          e.remove_attribute(valueName);
        else
          e.attribute(valueName).set_name(spelt.c_str());
      }));
      const std::string only =
          spelt.empty() ? ""
                        : ", only " + spelt + "=\"" + projectfile::Utf8ToLatin1(given) + "\", which is passed over";
      if (profibus) {
        ExpectRefusedLeavingTheProject(o, base, "a PROFIBUS element has no BusNo attribute");
        continue;
      }
      if (kind.required) {
        EXPECT_EQ(missing.result, PBCORE_ERR_GENERAL) << "refused where it is missing";
        // Until its Address is read a station is named by its place.
        const std::string where =
            kind.element == "Address" ? "master system 1 (BusNo 0), Slave element 1" : kind.place.refusal;
        ExpectRefusedLeavingTheProject(o, base,
                                       where + ": " + kind.element + " has no Value attribute" + only + ", and a " +
                                           kind.place.path.back() + " element is not read without its " + kind.element);
        continue;
      }
      ASSERT_EQ(missing.result, 1) << missing.reason;
      ASSERT_EQ(o.result, 1) << o.reason;
      EXPECT_EQ(FirstDifference(o.saved, missing.saved), "");
      ExpectNote(Beyond(o.notes, missing.notes), kind.place,
                 kind.element + " has no Value attribute" + only + "; it is read as missing");
      EXPECT_EQ(Joined(Beyond(missing.notes, o.notes)), "");
      EXPECT_EQ(o.changed, 1);
    }
  }
}

// An attribute held twice is no well-formed XML, though the parser takes it:
// a value element holding Value twice (a PROFIBUS element its BusNo) is
// refused naming where it stands, whether anything is read from it or not
// (the head's DLLVersion, a tag's SignFlag), and leaves the project as it was.
TEST_F(ValueAttributes, AValueAttributeHeldTwiceIsRefusedInEveryElementKind) {
  const Outcome base = Open(base_);
  ASSERT_EQ(base.result, 1) << base.reason;
  std::vector<Kind> kinds;
  for (const Kind& kind : Kinds())
    if (!kind.element.empty() || kind.place.path == std::vector<std::string>{"PROFIBUS"}) kinds.push_back(kind);
  kinds.push_back({{{}, "", "project file"}, "DLLVersion"});
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(KindName(kind));
    const bool profibus = kind.element.empty();
    const char* valueName = profibus ? "BusNo" : "Value";
    const Outcome o = Open(Edited(kind, [&](pugi::xml_node e) {
      // After the first, or in front of it: either is lost to the parser's reader.
      if (kind.element == "Name")
        e.prepend_attribute(valueName).set_value("9");
      else
        e.append_attribute(valueName).set_value(e.attribute(valueName).value());
    }));
    if (profibus) {
      ExpectRefusedLeavingTheProject(
          o, base, "a PROFIBUS element holds its BusNo attribute twice, which is not well-formed XML");
      continue;
    }
    // Until its Address is read (its Name comes first) a station is named by its place.
    const bool unnamed = kind.place.path == std::vector<std::string>{"PROFIBUS", "Master", "Slave"} &&
                         (kind.element == "Name" || kind.element == "Address");
    const std::string where = unnamed ? "master system 1 (BusNo 0), Slave element 1" : kind.place.refusal;
    ExpectRefusedLeavingTheProject(o, base,
                                   (where.empty() ? "" : where + ": ") + "element " + kind.element +
                                       " holds its Value attribute twice, which is not well-formed XML");
  }
}

}  // namespace
}  // namespace pb::test
