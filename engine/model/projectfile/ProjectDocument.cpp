// Writing the project document: the frame, then one master element per used slot.
#include <array>

#include "model/ChecksumWait.h"
#include "model/ConfigDatabase.h"
#include "model/ModelEngine.h"
#include "model/projectfile/Elements.h"
#include "model/projectfile/ProjectFile.h"
#include "model/projectfile/ProjectFileInternal.h"
#include "model/projectfile/ValueElement.h"

namespace pb {

namespace {

// The highest station address a save stores: the bus's own under the
// single-master profile, at least that under DP/FMS; other profiles keep theirs.
void AdjustHighestAddresses(ModelEngine& engine) {
  for (MasterRecord& master : engine.project.Masters) {
    if (!master.IsUsed()) continue;
    const uint8_t highest = master.GetHighestAddress();
    if (master.Profile == kProfileSingleMaster)
      master.Block.HSA = highest;
    else if (master.Profile == kProfileDpFmsMaster && master.Block.HSA < highest)
      master.Block.HSA = highest;
  }
}

// How the save writes each master system's checksum: as the engine tells it,
// back as the project file held it, or none.
std::array<projectfile::ChecksumWritten, kMasterSlotCount> ChecksumsWritten(ModelEngine& engine) {
  std::array<projectfile::ChecksumWritten, kMasterSlotCount> out{};
  ProjectState& project = engine.project;
  for (int32_t i = 0; i < kMasterSlotCount; ++i) {
    MasterRecord& master = project.Masters[static_cast<size_t>(i)];
    if (!master.IsUsed()) continue;
    project.CurrentMaster = i;
    const ConfigChecksumResult checksum = ComputeConfigChecksum(engine, i);
    // A checksum that cannot be told is none: the file holds 0 and no source,
    // and the master keeps the one held (an undo may bring its records back).
    // The save then reports the master's download database file as not written.
    // Where the records are as read, the file's own is written back as read.
    projectfile::ChecksumWritten written = projectfile::ChecksumWritten::None;
    if (checksum.result == 1) {
      master.UINT32ChkSum = checksum.checksum;
      // Counted of the records with every file: what the files gave them
      // goes with it.
      if (!checksum.fileShares.empty()) TakeCountedShares(master, checksum.fileShares, checksum.watchdogCount);
      written = projectfile::ChecksumWritten::Vouched;
    } else if (HeldChecksumAsRead(engine, static_cast<size_t>(i))) {
      // One that a save vouched for, of records as they are, but for what a
      // revised file gives now, is still the checksum of the records with
      // the shares it was counted with: written with them and a source of
      // what the element holds now (the module's path, say), so that a
      // later load finds the same reason, and trusts it once the file gives
      // those shares again.
      written = ChecksumDoubtOf(engine, static_cast<size_t>(i)) == ChecksumDoubt::RevisedGsdFile
                    ? projectfile::ChecksumWritten::Vouched
                    : projectfile::ChecksumWritten::AsRead;
    }
    out[static_cast<size_t>(i)] = written;
  }
  // A checksum written back as read because another master system of its
  // bus was not as saved stands for that master system as the save that
  // counted it wrote it. Where this save vouches for that master system
  // anew, its source will say it is as saved: the checksum written back
  // would then be trusted for a bus it was not counted of, and none is
  // written in its place.
  for (size_t i = 0; i < out.size(); ++i) {
    const std::optional<RecordsStandIn>& standIn = project.Masters[i].Wait.records;
    if (out[i] != projectfile::ChecksumWritten::AsRead || !standIn || standIn->doubt != ChecksumDoubt::NotAsSaved)
      continue;
    const uint16_t others = standIn->notAsSaved.notAsSaved | standIn->notAsSaved.untold;
    for (size_t j = 0; j < out.size(); ++j)
      if (j != i && (others & (1u << j)) != 0 && out[j] == projectfile::ChecksumWritten::Vouched)
        out[i] = projectfile::ChecksumWritten::None;
  }
  return out;
}

}  // namespace

const char* ProjectRootName(const ModelEngine& engine) {
  return engine.frame.link.kestraIdentify != nullptr ? kKestraRootName : kRootName;
}

uint32_t WriteProjectDocument(ModelEngine& engine, std::string_view gsdFolder,
                              const std::optional<std::string>& guiVersion, const projectfile::XmlOut::Sink& sink) {
  using projectfile::WriteTextValue;
  AdjustHighestAddresses(engine);

  projectfile::XmlOut out(sink);
  out.Raw("<?xml version=\"1.0\"?>\r\n");
  out.Begin(ProjectRootName(engine));
  out.Break();
  WriteTextValue(out, "GSDPathName", gsdFolder);
  if (guiVersion) WriteTextValue(out, "GUIVersion", *guiVersion);
  WriteTextValue(out, "DLLVersion", engine.frame.engineVersionText);

  ProjectState& project = engine.project;
  const std::array<projectfile::ChecksumWritten, kMasterSlotCount> written = ChecksumsWritten(engine);
  for (int32_t i = 0; i < kMasterSlotCount; ++i) {
    MasterRecord& master = project.Masters[static_cast<size_t>(i)];
    if (!master.IsUsed()) continue;
    project.CurrentMaster = i;
    out.Begin("PROFIBUS");
    out.Attribute("BusNo", i);
    out.Break();
    out.Begin("Master");
    out.Break();
    const uint32_t source = projectfile::WriteMasterElement(engine, master, out, written[static_cast<size_t>(i)]);
    // What vouches for the checksum is what the file now says of it.
    if (written[static_cast<size_t>(i)] == projectfile::ChecksumWritten::Vouched) master.Basis.source = source;
    out.Break();
    out.End();
    out.End();
  }
  out.End();
  out.Raw("\r\n");
  out.Finish();
  return out.DocumentCrc();
}

std::string BuildProjectFileBytes(ModelEngine& engine, std::string_view gsdFolder,
                                  const std::optional<std::string>& guiVersion) {
  std::string bytes;
  WriteProjectDocument(engine, gsdFolder, guiVersion, [&bytes](std::string_view piece) { bytes.append(piece); });
  return bytes;
}

}  // namespace pb
