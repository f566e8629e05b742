// Under MultiMasterDP the checksum of master system 1 counts the stations of
// the bus's other master systems: their GSD files' station delays (each
// file's share) and what their own elements hold (their inputs, outputs,
// addresses, rate). A missing file's share cannot tell what a station was
// when the checksum was counted; that master system's source does. So the
// checksum held while a file is missing stands only while each other master
// system is as the save that counted it wrote it.
//
// The cases are generated, not listed: each shape of bus (MultiMasterDP of
// two and of three master systems, as the version before saved it and as
// this version saves it), each edit a person or another program can make to
// another master system's element, each set of one or two missing GSD files,
// each road the file comes by. In every cell monitor mode opens only where
// it opens for the same file with every file installed; where it refuses,
// the reason is so. An edit that reaches nothing the module holds (a name, a
// comment) may lose the trust: the refusal then says which master system is
// not as saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "HeldChecksumClient.h"
#include "RefusalFacts.h"
#include "core/Crc32.h"

namespace {

namespace fs = std::filesystem;
using itest::Every;

// The version before's fixtures (engine/include/tests/fixtures): master
// system 1 downloaded with every file, then saved.
constexpr const char* kBeforeTwo = "engine/include/tests/fixtures/version_before_multimaster.xml";
constexpr const char* kBeforeThree = "engine/include/tests/fixtures/version_before_multimaster3.xml";

// A place in a project file's text: [begin, end).
struct Span {
  size_t begin = 0;
  size_t end = 0;
};

// The element of master system `pbNo` (its PROFIBUS element).
Span MasterSystemSpan(const std::string& bytes, int32_t pbNo) {
  const std::string open = "<PROFIBUS BusNo=\"" + std::to_string(pbNo - 1) + "\">";
  const size_t begin = bytes.find(open);
  if (begin == std::string::npos) return {};
  return {begin, bytes.find("</PROFIBUS>", begin) + std::string("</PROFIBUS>").size()};
}

// The Slave elements of master system `pbNo`, in the file's order.
std::vector<Span> StationSpans(const std::string& bytes, int32_t pbNo) {
  const Span master = MasterSystemSpan(bytes, pbNo);
  std::vector<Span> stations;
  for (size_t at = bytes.find("<Slave>", master.begin); at != std::string::npos && at < master.end;
       at = bytes.find("<Slave>", at + 1))
    stations.push_back({at, bytes.find("</Slave>", at) + std::string("</Slave>").size()});
  return stations;
}

std::string ValueOf(const std::string& element, const std::string& name) {
  const std::string open = "<" + name + " Value=\"";
  const size_t at = element.find(open);
  if (at == std::string::npos) return {};
  const size_t from = at + open.size();
  return element.substr(from, element.find('"', from) - from);
}

// `element` with the first value of `name` put as `value`.
std::string WithValue(std::string element, const std::string& name, const std::string& value) {
  const std::string open = "<" + name + " Value=\"";
  const size_t at = element.find(open);
  EXPECT_NE(at, std::string::npos) << name;
  if (at == std::string::npos) return element;
  const size_t from = at + open.size();
  element.replace(from, element.find('"', from) - from, value);
  return element;
}

// A station of a bus as its file holds it.
struct Station {
  int32_t pbNo = 0;
  int32_t address = 0;
  std::string file;
  std::string element;
};

std::vector<Station> StationsOf(const std::string& bytes, int32_t masterSystems) {
  std::vector<Station> stations;
  for (int32_t pbNo = 1; pbNo <= masterSystems; ++pbNo)
    for (const Span& span : StationSpans(bytes, pbNo)) {
      const std::string element = bytes.substr(span.begin, span.end - span.begin);
      stations.push_back({pbNo, std::stoi(ValueOf(element, "Address")), ValueOf(element, "GSDFileName"), element});
    }
  return stations;
}

// The GSD files a bus names: the masters' (the same for all), then the
// stations' as the file goes.
std::vector<std::string> FilesOf(const std::string& bytes, int32_t masterSystems) {
  std::vector<std::string> files = {"ZEPF0A1C.GSD"};
  for (const Station& station : StationsOf(bytes, masterSystems))
    if (std::find(files.begin(), files.end(), station.file) == files.end()) files.push_back(station.file);
  return files;
}

// One edit by hand of master system `pbNo`'s element.
struct Edit {
  std::string name;
  int32_t pbNo = 0;  // 0: the file as saved
  std::function<std::string(const std::string&)> make;
};

// A free station address of the bus: none of its masters' and stations'.
int32_t FreeAddress(const std::string& bytes, int32_t masterSystems, int32_t from) {
  std::vector<int32_t> used;
  for (int32_t pbNo = 1; pbNo <= masterSystems; ++pbNo) {
    const Span master = MasterSystemSpan(bytes, pbNo);
    used.push_back(std::stoi(ValueOf(bytes.substr(master.begin, master.end - master.begin), "mRecord_TS")));
  }
  for (const Station& station : StationsOf(bytes, masterSystems)) used.push_back(station.address);
  int32_t address = from;
  while (std::find(used.begin(), used.end(), address) != used.end()) ++address;
  return address;
}

// Every edit of the other master systems' elements a person or another
// program can make: each station removed, replaced by a copy of a station of
// another GSD file, copied to a free address, moved to a free address; each
// module's configuration bytes changed; the profile made another; the
// master's name and comment changed (which reach nothing the module holds).
std::vector<Edit> EditsOf(const std::string& bytes, int32_t masterSystems) {
  std::vector<Edit> edits;
  const std::vector<Station> bus = StationsOf(bytes, masterSystems);
  for (int32_t pbNo = 2; pbNo <= masterSystems; ++pbNo) {
    const std::string of = " of master system " + std::to_string(pbNo);
    for (const Station& station : bus) {
      if (station.pbNo != pbNo) continue;
      const std::string at = std::to_string(station.address);
      edits.push_back({"station " + at + of + " removed", pbNo, [station](std::string b) {
                         b.erase(b.find(station.element), station.element.size());
                         return b;
                       }});
      std::vector<std::string> filesCopied;
      for (const Station& other : bus) {
        if (other.file == station.file ||
            std::find(filesCopied.begin(), filesCopied.end(), other.file) != filesCopied.end())
          continue;
        filesCopied.push_back(other.file);
        const std::string copy = WithValue(other.element, "Address", at);
        edits.push_back({"station " + at + of + " replaced by a copy of station " + std::to_string(other.address) +
                             " (" + other.file + ")",
                         pbNo, [station, copy](std::string b) {
                           b.replace(b.find(station.element), station.element.size(), copy);
                           return b;
                         }});
      }
      const int32_t free = FreeAddress(bytes, masterSystems, 5);
      const std::string copy = WithValue(station.element, "Address", std::to_string(free));
      edits.push_back(
          {"station " + at + of + " copied to " + std::to_string(free), pbNo, [station, copy](std::string b) {
             const size_t end = b.find(station.element) + station.element.size();
             b.insert(end, copy);
             return b;
           }});
      for (const int32_t to : {FreeAddress(bytes, masterSystems, 5), FreeAddress(bytes, masterSystems, 40)}) {
        const std::string moved = WithValue(station.element, "Address", std::to_string(to));
        edits.push_back(
            {"station " + at + of + " moved to " + std::to_string(to), pbNo, [station, moved](std::string b) {
               b.replace(b.find(station.element), station.element.size(), moved);
               return b;
             }});
      }
      // Each module's first configuration byte with its output bit turned
      // over: a module of inputs holds outputs too, or the other way round.
      for (size_t at2 = station.element.find("<Module>"); at2 != std::string::npos;
           at2 = station.element.find("<Module>", at2 + 1)) {
        const std::string module = station.element.substr(at2, station.element.find("</Module>", at2) - at2);
        const std::string cfg = ValueOf(module, "CfgData");
        if (cfg.size() < 4) continue;
        const int first = std::stoi(cfg.substr(0, 4), nullptr, 16);
        char turned[8];
        std::snprintf(turned, sizeof turned, "0x%02X", first ^ 0x20);
        const std::string edited = station.element.substr(0, at2) +
                                   WithValue(module, "CfgData", turned + cfg.substr(4)) +
                                   station.element.substr(at2 + module.size());
        edits.push_back({"station " + at + of + ": a module's CfgData " + cfg + " made " + turned + cfg.substr(4), pbNo,
                         [station, edited](std::string b) {
                           b.replace(b.find(station.element), station.element.size(), edited);
                           return b;
                         }});
      }
    }
    // Another profile: a master system of the bus that keeps its own
    // (marked until the user says which is meant) counts its checksum of
    // its own files alone.
    edits.push_back({"the profile" + of + " made single master", pbNo, [pbNo](std::string b) {
                       const Span master = MasterSystemSpan(b, pbNo);
                       const size_t head = b.find("<Slave>", master.begin);
                       const std::string part = b.substr(master.begin, head - master.begin);
                       return b.substr(0, master.begin) + WithValue(part, "Profile", "0") + b.substr(head);
                     }});
    for (const char* field : {"Name", "Comment"}) {
      edits.push_back({std::string("the master's ") + field + of + " changed", pbNo, [pbNo, field](std::string b) {
                         const Span master = MasterSystemSpan(b, pbNo);
                         const size_t head = b.find("<Slave>", master.begin);
                         const std::string part = b.substr(master.begin, head - master.begin);
                         return b.substr(0, master.begin) + WithValue(part, field, ValueOf(part, field) + " edited") +
                                b.substr(head);
                       }});
    }
  }
  return edits;
}

// The master systems of a project file whose elements are not what their
// sources say (the CRC-32 of everything a master element holds before its
// source), or hold no source: as the file's own bytes tell it.
std::vector<int32_t> NotAsSavedIn(const std::string& bytes, int32_t masterSystems) {
  std::vector<int32_t> found;
  for (int32_t pbNo = 1; pbNo <= masterSystems; ++pbNo) {
    const Span master = MasterSystemSpan(bytes, pbNo);
    const size_t from = bytes.find("<Master>\r\n", master.begin) + std::string("<Master>\r\n").size();
    const size_t source = bytes.find("<UINT32ChkSumSource Value=\"", from);
    if (source == std::string::npos || source > master.end) {
      found.push_back(pbNo);
      continue;
    }
    const auto held = static_cast<uint32_t>(std::stoll(ValueOf(bytes.substr(source, 64), "UINT32ChkSumSource")));
    if (pb::Crc32(std::string_view(bytes).substr(from, source - from)) != held) found.push_back(pbNo);
  }
  return found;
}

// The master systems a refusal names as not as saved, whose stations the bus
// times count: "... count the stations of master systems 2 (BusNo 1) and 3
// (BusNo 2), which are not as the save ...".
std::vector<int32_t> NamedNotAsSaved(const std::string& why) {
  std::vector<int32_t> named;
  std::smatch said;
  if (!std::regex_search(why, said,
                         std::regex(R"(stations of master systems? ([^.:;]*?), which (is|are) not as the save)")))
    return named;
  const std::string list = said[1].str();
  const std::regex number(R"((\d+) \(BusNo \d+\))");
  for (auto it = std::sregex_iterator(list.begin(), list.end(), number); it != std::sregex_iterator(); ++it)
    named.push_back(std::stoi((*it)[1].str()));
  return named;
}

std::string Numbers(const std::vector<int32_t>& numbers) {
  std::string text;
  for (const int32_t n : numbers) text += (text.empty() ? "" : ", ") + std::to_string(n);
  return text;
}

// `gsd` slower: each MaxTsdr 100 more and the slave interval 50 more.
std::string Slower(const std::string& gsd) {
  std::string slower;
  std::string rest = gsd;
  std::smatch m;
  const std::regex keyword(R"(((MaxTsdr_[0-9.]+M?|Min_Slave_Intervall)\s*=\s*)(\d+))");
  while (std::regex_search(rest, m, keyword)) {
    const int more = m[2].str() == "Min_Slave_Intervall" ? 50 : 100;
    slower += m.prefix().str() + m[1].str() + std::to_string(std::stoi(m[3].str()) + more);
    rest = m.suffix().str();
  }
  return slower + rest;
}

// The sets of one or two files of `files`.
std::vector<std::vector<std::string>> OneOrTwoOf(const std::vector<std::string>& files) {
  std::vector<std::vector<std::string>> sets;
  for (size_t i = 0; i < files.size(); ++i) {
    sets.push_back({files[i]});
    for (size_t j = i + 1; j < files.size(); ++j) sets.push_back({files[i], files[j]});
  }
  return sets;
}

std::string Listed(const std::vector<std::string>& files) {
  std::string text;
  for (const std::string& file : files) text += (text.empty() ? "" : ", ") + file;
  return text;
}

// The ways a file comes by.
enum class Way { Load, Install, IntoOpen, SavedReopened };

const char* WayName(Way way) {
  switch (way) {
    case Way::Load:
      return "loaded";
    case Way::Install:
      return "loaded with one file more missing, which is then installed";
    case Way::IntoOpen:
      return "loaded into the open project as saved";
    case Way::SavedReopened:
      return "loaded, saved and reopened";
  }
  return "";
}

// A bus as it comes to the cells.
struct Shape {
  std::string name;
  std::string bytes;
  int32_t masterSystems = 0;
  // The GSD files of the bus.
  std::vector<std::string> files;
  // The files whose shares a list of the version before's layout holds
  // (master system 1's own); empty for this version's layout.
  std::vector<std::string> ownOnly;
};

class BusTrust : public itest::HeldChecksum {
 protected:
  std::vector<std::string> AllBut(const std::vector<std::string>& missing) {
    std::vector<std::string> files;
    for (const std::string& file : Every())
      if (std::find(missing.begin(), missing.end(), file) == missing.end()) files.push_back(file);
    return files;
  }

  // The shapes of `beforeFixture`: as the version before saved it, and as
  // this version saves it. Master system 1 downloaded with every file: the
  // module holds it.
  std::vector<Shape> Shapes(const char* beforeFixture, int32_t masterSystems) {
    const std::string before = itest::ReadFile(fs::path(itest::SourceDir()) / beforeFixture);
    EXPECT_FALSE(before.empty()) << beforeFixture;
    Start();
    InstallFiles(Every());
    Load(before, "before.xml");
    itest::Notes();
    DownloadOf(1);
    std::string why;
    EXPECT_GE(Monitor(why), 0) << why;
    const std::string saved = Save("saved.xml");
    const std::vector<std::string> files = FilesOf(before, masterSystems);
    std::vector<std::string> own = {"ZEPF0A1C.GSD"};
    for (const Station& station : StationsOf(before, 1)) own.push_back(station.file);
    const std::string n = std::to_string(masterSystems);
    return {{"MultiMasterDP of " + n + " as the version before saved it", before, masterSystems, files, own},
            {"MultiMasterDP of " + n + " as this version saves it", saved, masterSystems, files, {}}};
  }

  // `bytes` come by `way` with `missing` not installed: monitor mode's answer.
  int32_t Came(const Shape& shape, const std::string& bytes, const std::vector<std::string>& missing, Way way,
               std::string& why, std::string& loaded) {
    loaded = bytes;
    switch (way) {
      case Way::Load:
        Emptied(AllBut(missing));
        Load(bytes, "edited.xml");
        break;
      case Way::Install: {
        // The first file of the bus that is not missing comes last.
        std::string last;
        for (const std::string& file : shape.files)
          if (std::find(missing.begin(), missing.end(), file) == missing.end()) {
            last = file;
            break;
          }
        std::vector<std::string> more = missing;
        more.push_back(last);
        Emptied(AllBut(more));
        Load(bytes, "edited.xml");
        itest::Notes();
        InstallFiles({last});
        break;
      }
      case Way::IntoOpen:
        Emptied(AllBut(missing));
        Load(shape.bytes, "open.xml");
        itest::Notes();
        Load(bytes, "edited.xml");
        break;
      case Way::SavedReopened: {
        Emptied(AllBut(missing));
        Load(bytes, "edited.xml");
        itest::Notes();
        loaded = Save("resaved.xml");
        Emptied(AllBut(missing));
        Load(loaded, "reopened.xml");
        break;
      }
    }
    itest::Notes();
    return Monitor(why);
  }

  // Each fault of the cell: monitor mode's answer `answer` with `why` to the
  // project file `loaded`, where every file installed answers `withEvery`.
  static std::vector<std::string> Faults(const Shape& shape, const Edit& edit, const std::string& loaded,
                                         const std::vector<std::string>& missing, int32_t answer,
                                         const std::string& why, int32_t withEvery) {
    std::vector<std::string> faults;
    if (answer >= 0 && withEvery < 0)
      faults.push_back("monitor mode opens, where with every file installed it answers " + std::to_string(withEvery));
    if (answer >= 0) return faults;
    if (answer != PBCORE_ERR_GENERAL && answer != withEvery)
      faults.push_back("answers " + std::to_string(answer) + ", where with every file installed it answers " +
                       std::to_string(withEvery));
    if (answer != PBCORE_ERR_GENERAL) return faults;
    // The files the edited bus names, and those of them that are missing.
    itest::RefusalFacts facts;
    facts.files = FilesOf(loaded, shape.masterSystems);
    for (const std::string& file : missing)
      if (std::find(facts.files.begin(), facts.files.end(), file) != facts.files.end()) facts.missing.push_back(file);
    for (const std::string& fault : itest::RefusalFaults(why, facts)) faults.push_back(fault);
    // The master systems said not to be as saved are those the file holds
    // so: master system 1 in a sentence of its own, the others as the ones
    // whose stations the bus times count.
    const std::vector<int32_t> notAsSaved = NotAsSavedIn(loaded, shape.masterSystems);
    std::vector<int32_t> said = NamedNotAsSaved(why);
    const bool firstSaid = why.find("Master system 1 (BusNo 0) is not as the save") != std::string::npos;
    if (firstSaid) said.insert(said.begin(), 1);
    if (!said.empty() && said != notAsSaved)
      faults.push_back("names as not as saved " + Numbers(said) + ", where the file holds " +
                       (notAsSaved.empty() ? std::string("none") : Numbers(notAsSaved)) + " so");
    if (edit.pbNo == 0) {
      // As saved: it opens where the version before's list vouches for
      // every file installed, and gives the earlier version's reason where
      // it does not.
      const bool beyondMissing = std::all_of(shape.files.begin(), shape.files.end(), [&](const std::string& file) {
        return std::find(shape.ownOnly.begin(), shape.ownOnly.end(), file) != shape.ownOnly.end() ||
               std::find(missing.begin(), missing.end(), file) != missing.end();
      });
      if (withEvery >= 0 && (shape.ownOnly.empty() || beyondMissing))
        faults.push_back("refused, where it opens with every file installed and nothing was edited");
      else if (withEvery >= 0 && why.find("saved by an earlier version") == std::string::npos)
        faults.push_back("refused without the earlier version's reason");
      return faults;
    }
    // The edited master system is named as not as saved; or the file holds
    // no checksum of master system 1 (a save wrote none), and says so.
    const Span first = MasterSystemSpan(loaded, 1);
    if (ValueOf(loaded.substr(first.begin, first.end - first.begin), "UINT32ChkSum") == "0") {
      if (why.find("holds no configuration checksum") == std::string::npos)
        faults.push_back("does not say that the file holds no checksum");
      return faults;
    }
    if (std::find(said.begin(), said.end(), edit.pbNo) == said.end())
      faults.push_back("does not say that master system " + std::to_string(edit.pbNo) + " is not as the save wrote it");
    return faults;
  }

  // Every cell of `shapes`: the faults, each with its cell.
  std::vector<std::string> EveryCell(const std::vector<Shape>& shapes, size_t& cells) {
    std::vector<std::string> faults;
    for (const Shape& shape : shapes) {
      std::vector<Edit> edits = EditsOf(shape.bytes, shape.masterSystems);
      edits.insert(edits.begin(), Edit{"nothing edited", 0, [](const std::string& b) { return b; }});
      for (const Edit& edit : edits) {
        const std::string bytes = edit.make(shape.bytes);
        std::string why;
        Emptied(Every());
        Load(bytes, "edited.xml");
        itest::Notes();
        const int32_t withEvery = Monitor(why);
        for (const std::vector<std::string>& missing : OneOrTwoOf(shape.files))
          for (const Way way : {Way::Load, Way::Install, Way::IntoOpen, Way::SavedReopened}) {
            ++cells;
            std::string loaded;
            const int32_t answer = Came(shape, bytes, missing, way, why, loaded);
            for (const std::string& fault : Faults(shape, edit, loaded, missing, answer, why, withEvery))
              faults.push_back(shape.name + ", " + edit.name + ", " + Listed(missing) + " missing, " + WayName(way) +
                               ": " + fault + "\n    " + why);
          }
      }
    }
    return faults;
  }

  // Each station file of `shape` revised (slower: Slower) while `missing`
  // are not installed: loaded so, or installed over the original with the
  // project open and then the original installed again. With every file
  // installed and the file revised the module holds another configuration
  // than a download would send; the refusal names the revised file (or,
  // where the version before's list does not reach its share, gives that
  // version's reason), never a master system not as saved, never a change.
  // The original installed again, or a save made while the file was revised
  // reopened with the original, monitor mode opens where it opened.
  std::vector<std::string> RevisedCells(const Shape& shape, size_t& cells) {
    std::vector<std::string> faults;
    std::vector<std::string> stationFiles(shape.files.begin() + 1, shape.files.end());
    std::string why;
    for (const std::string& file : stationFiles) {
      const fs::path path = catalog_ / file;
      const std::string original = itest::ReadFile(path);
      const std::string slower = Slower(original);
      EXPECT_NE(slower, original) << file;
      std::vector<std::string> others;
      for (const std::string& other : shape.files)
        if (other != file) others.push_back(other);
      // Reached by the version before's list: its share is one it holds.
      const bool reached =
          shape.ownOnly.empty() || std::find(shape.ownOnly.begin(), shape.ownOnly.end(), file) != shape.ownOnly.end();
      for (const std::vector<std::string>& missing : OneOrTwoOf(others)) {
        const std::string cell = shape.name + ", " + file + " revised, " + Listed(missing) + " missing, ";
        const auto judged = [&](const std::string& way, int32_t answer) {
          ++cells;
          std::vector<std::string> found;
          if (answer != PBCORE_ERR_GENERAL) {
            found.push_back("answers " + std::to_string(answer) + ", not the refusal");
          } else {
            itest::RefusalFacts facts;
            facts.files = shape.files;
            facts.missing = missing;
            facts.revised = {file};
            found = itest::RefusalFaults(why, facts);
            if (why.find("not as the save") != std::string::npos)
              found.push_back("says a master system is not as saved, and none was edited");
            const bool named =
                why.find("GSD file " + file + " gives what a download sends other values") != std::string::npos;
            if (reached && !named) found.push_back("does not name the revised file");
            if (!reached && why.find("saved by an earlier version") == std::string::npos)
              found.push_back("gives neither the revised file nor the earlier version's reason");
          }
          for (const std::string& fault : found) faults.push_back(cell + way + ": " + fault + "\n    " + why);
        };
        itest::WriteFile(path, slower);
        Emptied(AllBut(missing));
        Load(shape.bytes, "revised.xml");
        itest::Notes();
        judged("loaded", Monitor(why));
        const std::string savedRevised = Save("saved-revised.xml");

        itest::WriteFile(path, original);
        Emptied(AllBut(missing));
        Load(shape.bytes, "revised.xml");
        itest::Notes();
        const int32_t before = Monitor(why);
        itest::WriteFile(path, slower);
        InstallFiles({file});
        itest::Notes();
        judged("installed with the project open", Monitor(why));
        itest::WriteFile(path, original);
        InstallFiles({file});
        itest::Notes();
        ++cells;
        const int32_t after = Monitor(why);
        if ((after >= 0) != (before >= 0) || (after < 0 && after != before))
          faults.push_back(cell + "the original installed again: answers " + std::to_string(after) +
                           ", where it answered " + std::to_string(before) + " before the revision\n    " + why);
        else if (after == PBCORE_ERR_GENERAL && why.find("revised since the save") != std::string::npos)
          faults.push_back(cell + "the original installed again: still says a file is revised\n    " + why);
        // Saved while the file was revised, reopened with the original: the
        // save wrote the bus times the revised file gave, the checksum it was
        // counted with; the original gives the records that checksum is of.
        Emptied(AllBut(missing));
        Load(savedRevised, "saved-revised.xml");
        itest::Notes();
        ++cells;
        const int32_t reopened = Monitor(why);
        if ((reopened >= 0) != (before >= 0) || (reopened < 0 && reopened != before))
          faults.push_back(cell + "saved while revised, reopened with the original: answers " +
                           std::to_string(reopened) + ", where it answered " + std::to_string(before) +
                           " before the revision\n    " + why);
        else if (reopened == PBCORE_ERR_GENERAL && why.find("revised since the save") != std::string::npos)
          faults.push_back(cell + "saved while revised, reopened with the original: says a file is revised\n    " +
                           why);
      }
      itest::WriteFile(path, original);
    }
    return faults;
  }
};

// The faults of a table, the first few whole and the rest counted.
std::string Shown(const std::vector<std::string>& faults, size_t cells) {
  std::string text = std::to_string(faults.size()) + " faults in " + std::to_string(cells) + " cells";
  for (size_t i = 0; i < faults.size() && i < 24; ++i) text += "\n" + faults[i];
  return text;
}

TEST_F(BusTrust, TwoMasterSystems) {
  size_t cells = 0;
  const std::vector<std::string> faults = EveryCell(Shapes(kBeforeTwo, 2), cells);
  EXPECT_TRUE(faults.empty()) << Shown(faults, cells);
}

TEST_F(BusTrust, ThreeMasterSystems) {
  size_t cells = 0;
  const std::vector<std::string> faults = EveryCell(Shapes(kBeforeThree, 3), cells);
  EXPECT_TRUE(faults.empty()) << Shown(faults, cells);
}

// A single master (the I/O station at 3, the rack at 4, the slow station at
// 5, the encoder at 6) saved by this version and downloaded, and the
// MultiMasterDP bus of two in both layouts.
TEST_F(BusTrust, ARevisedFileIsNamedAndItsOriginalTrustedAgain) {
  size_t cells = 0;
  const std::string single = Made(itest::Kind::SingleMaster);
  std::vector<std::string> faults;
  {
    Start();
    InstallFiles(Every());
    Load(single);
    itest::Notes();
    DownloadOf(1);
    const Shape shape{"single master", single, 1, FilesOf(single, 1), {}};
    faults = RevisedCells(shape, cells);
  }
  for (const Shape& shape : Shapes(kBeforeTwo, 2))
    for (std::string& fault : RevisedCells(shape, cells)) faults.push_back(std::move(fault));
  EXPECT_TRUE(faults.empty()) << Shown(faults, cells);
}

// Master system 2 edited by hand (another profile, which leaves its own
// checksum to its own files, and a module's configuration bytes), opened
// with a station file of master system 1 missing: master system 1 is
// refused for master system 2. A save counts master system 2's checksum
// anew, and its source then says it is as saved: master system 1's
// checksum, counted of master system 2 as it was, is not written back for
// a later load to trust, and the reopened file is refused as holding none.
TEST_F(BusTrust, ASaveThatVouchesForAnotherMasterSystemAnewWritesNoneCountedOfItsOldSelf) {
  const Shape shape = Shapes(kBeforeTwo, 2)[1];
  const Span second = MasterSystemSpan(shape.bytes, 2);
  std::string part = shape.bytes.substr(second.begin, second.end - second.begin);
  part = WithValue(part, "Profile", "0");
  const size_t cfg = part.find("<CfgData Value=\"0xD1\"/>");
  ASSERT_NE(cfg, std::string::npos);
  part.replace(cfg, std::string("<CfgData Value=\"0xD1\"/>").size(), "<CfgData Value=\"0xF1\"/>");
  const std::string edited = shape.bytes.substr(0, second.begin) + part + shape.bytes.substr(second.end);
  std::string why;
  Emptied(Every());
  Load(edited, "edited.xml");
  itest::Notes();
  ASSERT_EQ(Monitor(why), PBCORE_ERR_CHECKSUM) << "with every file installed: " << why;

  Emptied(AllBut({"ZEP0B10.GSD"}));
  Load(edited, "edited.xml");
  itest::Notes();
  EXPECT_EQ(Monitor(why), PBCORE_ERR_GENERAL) << why;
  EXPECT_EQ(NamedNotAsSaved(why), std::vector<int32_t>{2}) << why;
  const std::string saved = Save("resaved.xml");
  EXPECT_EQ(NotAsSavedIn(saved, 2), std::vector<int32_t>{1}) << "master system 2 vouched for anew";
  const Span first = MasterSystemSpan(saved, 1);
  EXPECT_EQ(ValueOf(saved.substr(first.begin, first.end - first.begin), "UINT32ChkSum"), "0");
  Emptied(AllBut({"ZEP0B10.GSD"}));
  Load(saved, "reopened.xml");
  itest::Notes();
  EXPECT_EQ(Monitor(why), PBCORE_ERR_GENERAL) << why;
  EXPECT_NE(why.find("holds no configuration checksum"), std::string::npos) << why;
}

}  // namespace
