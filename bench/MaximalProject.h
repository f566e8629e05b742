// The largest project the program takes (16 master systems with 125 slaves
// each, every slave with 8 modules carrying user parameter values and tags),
// or the same with fewer master systems, built in the engine.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "gsd/GsdLibrary.h"
#include "gsd/GsdSetup.h"
#include "model/Records.h"
#include "model/projectfile/ProjectFile.h"
#include "pbcore.h"
#include "state/Engine.h"

namespace bench {

constexpr int kMasters = 16;
constexpr int kSlavesPerMaster = 125;
constexpr int kModulesPerSlave = 8;
constexpr const char* kSlaveGsd = "siemens_et200m_im153.gsd";
// The master's memory areas: as large as the engine handles, so that every
// slave's modules have their own place.
constexpr uint32_t kAreaSize = 8192;

// The first GSD module definition with input (or output) bytes and parameter values.
inline pb::ModuleRecord GsdModule(pb::GsdLibraryEntry& entry, bool inputs) {
  for (pb::ModuleRecord module : entry.Modules) {
    module.AnalyzeCfgData();
    if ((inputs ? module.InputBytes : module.OutputBytes) > 0 && !module.ExtUserPrmDataObjectRef.empty()) return module;
  }
  throw std::runtime_error("no fitting module");
}

inline pb::TagRecord Tag(const std::string& name, uint32_t type, int32_t start, int32_t end) {
  pb::TagRecord tag;
  tag.Name = name;
  tag.Type = type;
  tag.SetStartPos(start);
  tag.SetEndPos(end);
  return tag;
}

// A station comment of `chars` characters: words of a plant's notes, or
// (`unbroken`) one word without a place to break a line.
inline std::string CommentOf(size_t chars, bool unbroken) {
  static const std::string kWords =
      "Feed pump 4 on the north line, cabinet K12, rack 3; checked after the 2023 rebuild, spare module in store. ";
  std::string comment;
  comment.reserve(chars);
  while (comment.size() < chars)
    comment += unbroken ? std::string(1, static_cast<char>('A' + comment.size() % 26)) : kWords;
  comment.resize(chars);
  return comment;
}

// `values`: structured user parameter values kept per module (the GSD module
// definitions of the IM 153 carry about twenty). `comment`: every slave's
// comment.
inline void BuildMaximalProject(pb::Engine& engine, size_t values, int masters = kMasters,
                                const std::string& comment = {}) {
  pb::GsdLibraryEntry& slaveEntry =
      engine.gsd.GsdLibrary[static_cast<size_t>(engine.gsd.FindGsdLibraryEntry(kSlaveGsd))];
  slaveEntry.ReadGsdFile(engine.gsd.keywords);
  const pb::ModuleRecord in = GsdModule(slaveEntry, true);
  const pb::ModuleRecord out = GsdModule(slaveEntry, false);
  for (int m = 0; m < masters; ++m) {
    pb::MasterRecord& master = engine.project.Masters[static_cast<size_t>(m)];
    master.Initialise();
    master.Name = "Master " + std::to_string(m + 1);
    master.PB_Name = "Bus " + std::to_string(m + 1);
    master.GSDFileName = "ferrixm.gsd";
    master.Block.StationAddress = 1;
    master.Adressing_Size_Inp = kAreaSize;
    master.Adressing_Size_Outp = kAreaSize;
    int32_t inAddress = 0;
    int32_t outAddress = 0;
    for (int s = 0; s < kSlavesPerMaster; ++s) {
      pb::SlaveRecord slave;
      slave.ApplyGsdDefaults(slaveEntry);
      slave.Address = static_cast<uint32_t>(s + 2);
      slave.Name = "Station " + std::to_string(s + 2);
      slave.Comment = comment;
      // Tag names are the project's once, as the tag calls keep them.
      const std::string where = std::to_string(m + 1) + "_" + std::to_string(s + 2) + "_";
      // The IM 153's slots begin at its Modul_Offset 1: position 1 stays free.
      slave.Modules.emplace_back();
      for (int k = 0; k < kModulesPerSlave; ++k) {
        pb::ModuleRecord module = (k % 2 == 0) ? in : out;
        if (module.ExtUserPrmDataObjectRef.size() > values) module.ExtUserPrmDataObjectRef.resize(values);
        if (module.InputBytes > 0) {
          module.InputDPRAddress = inAddress;
          inAddress += static_cast<int32_t>(module.InputBytes);
          module.m_InputTagList.push_back(Tag("In" + where + std::to_string(k), 1, 0, 0));
          module.m_InputTagList.push_back(Tag("InByte" + where + std::to_string(k), 2, 0, 7));
        } else {
          module.OutputDPRAddress = outAddress;
          outAddress += static_cast<int32_t>(module.OutputBytes);
          module.m_OutputTagList.push_back(Tag("Out" + where + std::to_string(k), 1, 1, 1));
          module.m_OutputTagList.push_back(Tag("OutByte" + where + std::to_string(k), 2, 0, 7));
        }
        slave.Modules.push_back(std::move(module));
      }
      master.Slaves.push_back(std::move(slave));
    }
  }
}

// Whether a save wrote the file. A shape with fewer parameter values than
// the slave's file describes breaks the parameter rule: its master systems
// are marked and get no download database, and the save answers so (2).
inline bool Saved(int32_t result) {
  return result == 0 || result == PBCORE_SAVED_WITH_WARNING;
}

// A fresh engine with the slave's GSD file (copied from `gsdFolder` into
// `folder`/GSD) and a master entry, the project of `masters` master systems
// built and saved as `folder`/Plant/Plant.xml. Answers the file's path.
inline std::string SaveMaximalProject(const std::string& gsdFolder, const std::string& folder, int masters,
                                      size_t values = 100, const std::string& comment = {}) {
  namespace fs = std::filesystem;
  fs::create_directories(folder + "/GSD");
  const std::string gsd = folder + "/GSD/" + kSlaveGsd;
  if (!fs::exists(gsd)) fs::copy_file(gsdFolder + "/" + kSlaveGsd, gsd);
  pb::ResetEngineForTests();
  pb::Engine& engine = pb::GetEngine();
  pb::ResetGsdForSetup(engine);
  if (pb::InstallGsd(engine, gsd).result < 0) throw std::runtime_error("GSD file not installed");
  pb::GsdLibraryEntry master;
  master.FileName = "ferrixm.gsd";
  master.MODEL_NAME = "Ferrix-M DP";
  master.STATION_TYPE = 1;
  master.ADRESSING_SIZE_INP = kAreaSize;
  master.ADRESSING_SIZE_OUTP = kAreaSize;
  engine.gsd.GsdLibrary.push_back(master);
  BuildMaximalProject(engine, values, masters, comment);
  if (!Saved(pb::SaveProject(engine, folder + "/Plant.xml@" + folder + "/GSD@2.1.0").result))
    throw std::runtime_error("save failed");
  return folder + "/Plant/Plant.xml";
}

}  // namespace bench
