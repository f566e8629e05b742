// The generator's actions on the catalog and on project files: GSD files of
// the catalog revised, taken out, or the whole catalog emptied and filled
// again under the open project; the project saved and loaded again, over
// the project as it stands, or while the catalog is empty.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CallGenerator.h"
#include "pbcore.h"

namespace calls {

namespace {

// Revisions of the demo catalog's GSD files that no longer allow what a
// project made with them may hold, or give its master other values: the
// master file's revisions and a master file of another name own other area
// sizes, offsets and ident numbers (the last lacks 45.45 kbit/s).
struct Revision {
  const char* file;
  const char* from;
  const char* to;
  const char* from2 = nullptr;
  const char* to2 = nullptr;
  const char* name = nullptr;  // the revised file's name, where it is not `file`'s
};
constexpr Revision kRevisions[] = {
    {"ZEP0B11.GSD", "Max_User_Prm_Data_Len = 12", "Max_User_Prm_Data_Len = 2"},
    {"ZEP0B11.GSD", "\"DO 8 x DC 24 V / 0.5 A\"", "\"DO 8 x DC 24 V / 2 A\""},
    {"ZEP0B11.GSD", "\"DI 8 x DC 24 V\" 0x10", "\"DI 8 x DC 24 V\" 0x90"},
    {"ZEP0B13.GSD", "Unsigned16 4096 1-8192", "Unsigned16 1024 1-4096"},
    {"ZEP0B10.GSD", "BitArea(0-1) 1 0-2", "BitArea(0-1) 2 2-2"},
    {"ZEPF0A1C.GSD", "Adressing_Size_Inp  = 1024", "Adressing_Size_Inp  = 2048", "Ident_Number        = 0x0A1C",
     "Ident_Number        = 0x0A1D"},
    {"ZEPF0A1C.GSD", "Adressing_Offset_Inp  = 0", "Adressing_Offset_Inp  = 16", "Adressing_Offset_Outp = 0",
     "Adressing_Offset_Outp = 32"},
};
constexpr Revision kOtherMaster = {
    "ZEPF0A1C.GSD",
    "Adressing_Offset_Inp  = 0\r\nAdressing_Offset_Outp = 0\r\nDual_Port_Ram_Type  = 0\r\n"
    "Adressing_Size_Inp  = 1024\r\nAdressing_Size_Outp = 1024",
    "Adressing_Offset_Inp  = 64\r\nAdressing_Offset_Outp = 8\r\nDual_Port_Ram_Type  = 0\r\n"
    "Adressing_Size_Inp  = 1536\r\nAdressing_Size_Outp = 768",
    "45.45_supp          = 1",
    "45.45_supp          = 0",
    kOtherMasterFile};
// The demo master file without its area sizes, under its own name and under
// another: a master's file that leaves them out owns none.
constexpr const char* kAreaSizes = "Adressing_Size_Inp  = 1024\r\nAdressing_Size_Outp = 1024\r\n";
constexpr Revision kWithoutAreas = {"ZEPF0A1C.GSD", kAreaSizes, ""};
constexpr Revision kOtherWithoutAreas = {"ZEPF0A1C.GSD", kAreaSizes, "", nullptr, nullptr, kMasterFileWithoutAreas};

void Replace(std::string& text, const char* from, const char* to) {
  if (from == nullptr) return;
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, std::strlen(from), to);
}

// The revised file, written into the scratch folder the first time it is asked for.
std::string RevisedFile(const Settings& settings, const Revision& revision, const std::string& folderName) {
  const std::string folder = settings.folder + "/" + folderName;
  const std::string path = folder + "/" + (revision.name != nullptr ? revision.name : revision.file);
  if (std::filesystem::exists(path)) return path;
  std::ifstream in(settings.gsdFolder + "/" + revision.file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Replace(text, revision.from, revision.to);
  Replace(text, revision.from2, revision.to2);
  std::filesystem::create_directories(folder);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string RevisedFile(const Settings& settings, size_t index) {
  return RevisedFile(settings, kRevisions[index], "revision" + std::to_string(index));
}

}  // namespace

// A GSD file of the catalog replaced by a revision, or by the demo catalog's
// own again; a file the project uses stays (the engine refuses to take it out).
void Generator::ReviseCatalog() {
  const Settings& settings = session_.Config();
  constexpr auto kCount = static_cast<uint32_t>(std::size(kRevisions));
  const uint32_t pick = Below(kCount + 4);
  Call call;
  call.fn = Fn::InstallRevision;
  if (pick < kCount)
    call.text = RevisedFile(settings, pick);
  else if (pick == kCount)
    call.text = OtherMasterFile();
  else
    call.text = settings.gsdFolder + "/" + (pick == kCount + 1 ? std::string(kMasterFile) : SlaveFile());
  Make(call);
}

std::string Generator::OtherMasterFile() {
  return RevisedFile(session_.Config(), kOtherMaster, "other-master");
}

std::string Generator::FileWithoutAreas(bool ownName) {
  return ownName ? RevisedFile(session_.Config(), kWithoutAreas, "without-areas")
                 : RevisedFile(session_.Config(), kOtherWithoutAreas, "other-without-areas");
}

// A file installed again over the installed one of its name, without taking
// that out first, as a user installs a file the project uses: the demo
// catalog's own file again (the same bytes), a revision, or the master file
// without its area sizes. The engine replaces the entry in place and brings
// what the project builds from it in line; the file is then the current GSD
// file, and the catalog window's add builds from it at once, now and then.
void Generator::InstallOver() {
  const Settings& settings = session_.Config();
  constexpr auto kCount = static_cast<uint32_t>(std::size(kRevisions));
  const bool withoutAreas = settings.roads.masterFileWithoutAreas;
  std::string path;
  switch (Weighted<int>({{40, 0}, {35, 1}, {8, 2}, {withoutAreas ? 17u : 0u, 3}})) {
    case 0:
      path = settings.gsdFolder + "/" + (Chance(45) ? std::string(kMasterFile) : SlaveFile());
      break;
    case 1:
      path = RevisedFile(settings, Below(kCount));
      break;
    case 2:
      path = OtherMasterFile();
      break;
    default:
      path = FileWithoutAreas(Chance(60));
      break;
  }
  Call install;
  install.fn = Fn::InstallOver;
  install.text = path;
  if (Make(install).result < 0 || !Chance(55)) return;
  const size_t slash = path.rfind('/');
  const pb::GsdLibraryEntry* entry = Gsd(path.substr(slash + 1));
  if (entry == nullptr) return;
  if (entry->STATION_TYPE == 0) return AddSlaveAtFreeAddress();
  if (const std::vector<int32_t> free = FreeMasterSystems(); !free.empty()) AddMasterInto(OneOf(free));
}

// The master file without area sizes selected, and a master system added
// from it: mostly the one of its own name, beside master systems of the demo
// master file; now and then the demo master file itself replaced by it, the
// project's master systems naming it, and put back after. Into a free slot,
// or, where the sequence's three are in use, over one of them.
void Generator::MasterWithoutAreas() {
  const Settings& settings = session_.Config();
  const bool ownName = Chance(30);
  const std::string path = FileWithoutAreas(ownName);
  const std::string name = ownName ? kMasterFile : kMasterFileWithoutAreas;
  if (ownName || Gsd(name) == nullptr || Chance(30)) Make(Fn::InstallOver, 0, 0, path);
  Make(Fn::SelectGsd, 0, 0, name);
  const std::vector<int32_t> free = FreeMasterSystems();
  AddMasterInto(free.empty() ? 1 + static_cast<int32_t>(Below(3)) : OneOf(free));
  if (ownName && Chance(70)) Make(Fn::InstallOver, 0, 0, settings.gsdFolder + "/" + kMasterFile);
}

std::vector<int32_t> Generator::FreeMasterSystems() {
  std::vector<int32_t> free;
  for (int32_t pbNo = 1; pbNo <= 3; ++pbNo)
    if (Master(pbNo) == nullptr) free.push_back(pbNo);
  return free;
}

void Generator::AddMasterInto(int32_t pbNo) {
  Make(Fn::AddMaster, pbNo, Weighted<int32_t>({{60, 1}, {25, 2}, {15, 3 + static_cast<int32_t>(Below(100))}}),
       "Master");
}

void Generator::AddSlaveAtFreeAddress() {
  const std::vector<int32_t> used = UsedMasters();
  if (used.empty()) return;
  const int32_t pbNo = OneOf(used);
  const pb::MasterRecord* master = Master(pbNo);
  std::vector<int32_t> free;
  for (int32_t address = 2; address <= 125 && free.size() < 12; ++address)
    if (address != static_cast<int32_t>(master->Block.StationAddress) &&
        master->FindSlaveByAddress(static_cast<uint32_t>(address)) < 0)
      free.push_back(address);
  if (free.empty()) return;
  const int32_t address = OneOf(free);
  Make(Fn::AddSlave, pbNo, address, "Station " + std::to_string(address));
}

// The catalog changed under the open project, as a user changes it in the
// catalog window: a file revised or installed again, a slave's file taken
// out (refused while a station uses it), or the whole catalog emptied and
// filled again with the demo files, now and then one of them revised.
void Generator::ChangeCatalog() {
  const Settings& settings = session_.Config();
  switch (Weighted<int>({{40, 0}, {20, 1}, {40, 2}})) {
    case 0:
      ReviseCatalog();
      break;
    case 1:
      Make(Fn::DeInstall, 0, 0, SlaveFile());
      break;
    default: {
      constexpr auto kCount = static_cast<uint32_t>(std::size(kRevisions));
      const uint32_t pick = Below(kCount + 2);
      const std::string revised = pick < kCount ? RevisedFile(settings, pick) : std::string();
      Call call;
      call.fn = Fn::ReinstallCatalog;
      call.text = CatalogFiles(pick < kCount ? kRevisions[pick].file : nullptr, revised);
      Make(call);
      break;
    }
  }
  // A dialog's Cancel after the catalog changed under it.
  if (Chance(40) && session_.Config().roads.undoAfterCatalogChange) UndoAny();
}

// The demo catalog's files, one a line, `file` replaced by `revised`, now and
// then with the other master file too, in the catalog's order or another.
std::string Generator::CatalogFiles(const char* file, const std::string& revised) {
  const Settings& settings = session_.Config();
  std::vector<std::string> paths;
  for (const char* demo : {kMasterFile, kSlaveFiles[0], kSlaveFiles[1], kSlaveFiles[2], kSlaveFiles[3]}) {
    const bool replaced = file != nullptr && std::strcmp(file, demo) == 0;
    paths.push_back(replaced ? revised : settings.gsdFolder + "/" + demo);
  }
  if (Chance(30)) paths.push_back(OtherMasterFile());
  if (Chance(40)) std::rotate(paths.begin(), paths.begin() + Below(static_cast<uint32_t>(paths.size())), paths.end());
  std::string text;
  for (const std::string& path : paths) text += path + "\n";
  text.pop_back();
  return text;
}

std::string Generator::SaveAs(const char* name) {
  const Settings& settings = session_.Config();
  Call save;
  save.fn = Fn::SaveXml;
  save.text = settings.folder + "/" + name + "@" + settings.gsdFolder + "@1.0.0";
  const Step& saved = Make(save);
  return saved.result >= 0 ? saved.answer : std::string();
}

// The project saved and loaded again while the catalog is empty (as a user
// opens it where its GSD files are not installed), then the catalog filled
// in any order, now and then with a revision: what the files give is given
// then, as a load after the catalog gives it.
void Generator::LoadBeforeCatalog() {
  const Settings& settings = session_.Config();
  Call load;
  load.fn = Fn::LoadXml;
  load.text = SaveAs("Step.xml");
  if (load.text.empty()) return;
  if (Chance(80))
    for (const int32_t pbNo : UsedMasters()) Make(Fn::RemMaster, pbNo);
  Make(Fn::EmptyCatalog);
  Make(load);
  if (Chance(20)) Read();
  constexpr auto kCount = static_cast<uint32_t>(std::size(kRevisions));
  const uint32_t pick = Below(kCount * 2);
  Call install;
  install.fn = Fn::InstallCatalog;
  install.text = CatalogFiles(pick < kCount ? kRevisions[pick].file : nullptr,
                              pick < kCount ? RevisedFile(settings, pick) : std::string());
  Make(install);
}

// A project file opened over the project as it stands, whose master systems
// replace those of their numbers while the others stay (two master systems
// on one bus may then disagree): the file an earlier save of this sequence
// wrote, or one of the project without one of its master systems, loaded
// after a few more calls.
void Generator::LoadIntoOpenProject() {
  const auto load = [&](const std::string& path) {
    Call call;
    call.fn = Fn::LoadXml;
    call.text = path;
    Make(call);
  };
  const std::vector<int32_t> used = UsedMasters();
  if (used.size() >= 2 && Chance(60)) {
    // Most often the master systems share one MultiMasterDP bus, and the bus
    // changes before the part is loaded over it.
    const bool oneBus = Chance(60);
    if (oneBus)
      for (const int32_t pbNo : used) Make(Fn::MasterSet, pbNo, PBMASTER_PROFILE, "2");
    const std::string whole = SaveAs("Whole.xml");
    if (whole.empty()) return;
    Make(Fn::RemMaster, OneOf(used));
    const std::string part = SaveAs("Part.xml");
    load(whole);
    if (oneBus && Chance(70)) {
      const int32_t pbNo = OneOf(used);
      if (Chance(50))
        Make(Fn::MasterSet, pbNo, PBMASTER_BAUD, OneOf<std::string>({"4", "6", "9", "11"}));
      else
        AddSlave();
    }
    for (uint32_t n = Below(3); n > 0; --n) Chance(50) ? SetMaster() : Next();
    if (!part.empty()) load(part);
    return;
  }
  if (earlierSave_.empty() || Chance(25)) {
    earlierSave_ = SaveAs("Earlier.xml");
    return;
  }
  load(earlierSave_);
}

// The project saved and opened again, as a user closes and reopens it: most
// often closed first (every master system removed) and a GSD file of the
// catalog revised in between; now and then opened over the project as it stands.
void Generator::ReloadProject() {
  Call load;
  load.fn = Fn::LoadXml;
  load.text = SaveAs("Step.xml");
  if (load.text.empty()) return;
  if (Chance(75))
    for (const int32_t pbNo : UsedMasters()) Make(Fn::RemMaster, pbNo);
  if (Chance(75)) ReviseCatalog();
  Make(load);
}

}  // namespace calls
