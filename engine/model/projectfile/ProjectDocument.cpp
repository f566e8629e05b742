// Building the project document in memory and turning it into bytes.
#include <pugixml.hpp>

#include "core/Engine.h"
#include "model/BusTimes.h"
#include "model/projectfile/Elements.h"
#include "model/projectfile/ProjectFile.h"
#include "model/projectfile/ProjectFileInternal.h"
#include "model/projectfile/ValueElement.h"
#include "online/Download.h"

namespace pb {

namespace {

class StringWriter : public pugi::xml_writer {
 public:
  explicit StringWriter(std::string& out) : out_(out) {}
  void write(const void* data, size_t size) override { out_.append(static_cast<const char*>(data), size); }

 private:
  std::string& out_;
};

// The highest station address a save stores: the bus's own under the
// single-master profile, at least that under DP/FMS; other profiles keep theirs.
void AdjustHighestAddresses(Engine& engine) {
  for (MasterRecord& master : engine.project.Masters) {
    if (!master.IsUsed()) continue;
    const uint8_t highest = master.GetHighestAddress();
    if (master.Profile == kProfileSingleMaster)
      master.Block.HSA = highest;
    else if (master.Profile == kProfileDpFmsMaster && master.Block.HSA < highest)
      master.Block.HSA = highest;
  }
}

}  // namespace

std::string ProjectRootName(const Engine& engine) {
  return engine.frame.link.kestraIdentify != nullptr ? kKestraRootName : kRootName;
}

std::string BuildProjectFileBytes(Engine& engine, std::string_view gsdFolder,
                                  const std::optional<std::string>& guiVersion) {
  using projectfile::AppendLineBreak;
  AdjustHighestAddresses(engine);

  pugi::xml_document document;
  pugi::xml_node root = document.append_child(ProjectRootName(engine).c_str());
  AppendLineBreak(root);
  projectfile::WriteTextValue(root, "GSDPathName", gsdFolder);
  if (guiVersion) projectfile::WriteTextValue(root, "GUIVersion", *guiVersion);
  projectfile::WriteTextValue(root, "DLLVersion", engine.frame.engineVersionText);

  ProjectState& project = engine.project;
  for (int32_t i = 0; i < kMasterSlotCount; ++i) {
    MasterRecord& master = project.Masters[static_cast<size_t>(i)];
    if (!master.IsUsed()) continue;
    project.CurrentMaster = i;
    // Bus times first: the checksum covers block values (the minimum slave interval
    // among them) that only the bus-time calculation brings up to date, and a loaded
    // project must give the checksum it was saved with.
    BusTimes times;
    CalcBusTimes(engine, master.Profile == kProfileUserDefined, times);
    const online::ConfigChecksumResult checksum = online::ComputeConfigChecksum(engine, i);
    // A checksum that cannot be built keeps the old one; the save then reports
    // the master's download database file as not written.
    if (checksum.result == 1) master.UINT32ChkSum = checksum.checksum;

    pugi::xml_node profibus = root.append_child("PROFIBUS");
    profibus.append_attribute("BusNo").set_value(i);
    AppendLineBreak(profibus);
    pugi::xml_node masterElement = profibus.append_child("Master");
    AppendLineBreak(masterElement);
    projectfile::WriteMasterElement(engine, master, masterElement);
    AppendLineBreak(masterElement);
  }

  std::string bytes = "<?xml version=\"1.0\"?>\r\n";
  StringWriter writer(bytes);
  document.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  bytes += "\r\n";
  return bytes;
}

}  // namespace pb
