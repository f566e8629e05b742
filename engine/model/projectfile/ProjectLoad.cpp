// Loading a project file, the GSD folder it names, and the lines a load reports.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <pugixml.hpp>

#include "core/Crc32.h"
#include "model/BusTimes.h"
#include "model/MasterSystems.h"
#include "model/ModelEngine.h"
#include "model/ModelLog.h"
#include "model/projectfile/Elements.h"
#include "model/projectfile/FileBytes.h"
#include "model/projectfile/GsdEntryCache.h"
#include "model/projectfile/ProjectFile.h"
#include "model/projectfile/ProjectFileInternal.h"
#include "model/projectfile/ValueElement.h"
#include "pbcore.h"

namespace pb {

namespace {

// Whitespace-only text is dropped; attribute texts keep their characters as written.
constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_escapes;

// The elements of a document that the load looks up by name, wherever they stand.
struct DocumentIndex {
  std::vector<pugi::xml_node> zepRoots, rqRoots, gsdPathNames, guiVersions, profibus;
};

// Collects the elements of the index. The walk runs inside the parser's library
// without recursion, so deep nesting cannot exhaust the stack.
class IndexWalker : public pugi::xml_tree_walker {
 public:
  explicit IndexWalker(DocumentIndex& index) : index_(index) {}

  bool for_each(pugi::xml_node& node) override {
    // A large file is mostly value elements whose names begin with none of the
    // letters looked for: their first letter settles them.
    const char* raw = node.name();
    if (!MayBeIndexed(raw[0]) || node.type() != pugi::node_element) return true;
    const std::string_view name = raw;
    if (name == kRootName)
      index_.zepRoots.push_back(node);
    else if (name == kKestraRootName)
      index_.rqRoots.push_back(node);
    else if (name == "GSDPathName")
      index_.gsdPathNames.push_back(node);
    else if (name == "GUIVersion")
      index_.guiVersions.push_back(node);
    else if (name == "PROFIBUS")
      index_.profibus.push_back(node);
    return true;
  }

 private:
  // The first letters of the names looked for.
  static bool MayBeIndexed(char first) { return first == 'Z' || first == 'R' || first == 'G' || first == 'P'; }

  DocumentIndex& index_;
};

DocumentIndex IndexDocument(pugi::xml_document& document) {
  DocumentIndex index;
  IndexWalker walker(index);
  document.traverse(walker);
  return index;
}

struct LoadedDocument {
  // The file's bytes; the parser works in them, so only `crc` and `size` stay valid.
  std::unique_ptr<projectfile::FileBytes> bytes;
  size_t size = 0;
  uint32_t crc = 0;
  pugi::xml_document document;
  DocumentIndex index;
  bool parsed = false;
};

// Reads and parses the file. A file that cannot be read or parsed loads as an
// empty document (LastErrorText says why).
void ReadDocument(ModelEngine& engine, std::string_view path, LoadedDocument& loaded) {
  const std::string fsPath = projectfile::Latin1ToUtf8(path);
  std::FILE* file = std::fopen(fsPath.c_str(), "rb");
  if (file == nullptr) {
    engine.error.SetText("cannot open project file " + std::string(path) + " : " + std::strerror(errno));
    return;
  }
  // The length found by seeking to the end, then that many bytes read.
  bool ok = std::fseek(file, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(file) : -1;
  ok = ok && size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
  // The checksum is taken piece by piece while the bytes are fresh in the cache,
  // and before the parser works in the buffer.
  Crc32Stream crc;
  if (ok) {
    loaded.bytes = std::make_unique<projectfile::FileBytes>(static_cast<size_t>(size) + 1);
    constexpr size_t kPiece = 1 << 20;
    while (loaded.size < static_cast<size_t>(size)) {
      char* at = loaded.bytes->data() + loaded.size;
      const size_t got = std::fread(at, 1, std::min(kPiece, static_cast<size_t>(size) - loaded.size), file);
      if (got == 0) break;
      crc.Add({at, got});
      loaded.size += got;
    }
    ok = !std::ferror(file);
  }
  std::fclose(file);
  if (!ok) {
    engine.error.SetText("cannot read project file " + std::string(path));
    return;
  }
  loaded.crc = crc.Value();
  const pugi::xml_parse_result parsed =
      loaded.document.load_buffer_inplace(loaded.bytes->data(), loaded.size, kParseOptions, pugi::encoding_auto);
  if (!parsed) {
    engine.error.SetText("project file " + std::string(path) + " is not well-formed XML: " + parsed.description() +
                         " at offset " + std::to_string(parsed.offset));
    loaded.document.reset();
    return;
  }
  loaded.index = IndexDocument(loaded.document);
  loaded.parsed = true;
}

// True when the document has the one root element of a project file.
bool HasSingleRoot(ModelEngine& engine, const DocumentIndex& index, bool log) {
  if (engine.frame.link.kestraIdentify != nullptr) {
    if (log) WriteEngineLogLine(engine, "docPtr->getElementsByTagName(%s)\n", kKestraRootName);
    if (index.rqRoots.size() == 1) return true;
    if (log) WriteEngineLogLine(engine, "pIDOMNodeList->length != 1\n");
  }
  if (log) WriteEngineLogLine(engine, "docPtr->getElementsByTagName(%s)\n", kRootName);
  if (index.zepRoots.size() == 1) return true;
  if (log) WriteEngineLogLine(engine, "pIDOMNodeList->length != 1\n");
  return false;
}

int32_t Malformed(ModelEngine& engine, ProjectFileAnswer& answer, const std::string& why, bool toBuffer) {
  engine.error.SetText(why);
  if (toBuffer) answer.text = why;
  return PBCORE_ERR_GENERAL;
}

int32_t ReadMasters(ModelEngine& engine, const DocumentIndex& index, ProjectFileAnswer& answer) {
  ProjectState& project = engine.project;
  WriteEngineLogLine(engine, "NbrProfibus = %d\n", static_cast<int>(index.profibus.size()));
  projectfile::GsdEntryCache gsd(engine.gsd);
  for (pugi::xml_node profibus : index.profibus) {
    const int32_t busNo = projectfile::IntValue(profibus);
    WriteEngineLogLine(engine, "BusNo = %d\n", busNo);
    if (busNo < 0 || busNo >= kMasterSlotCount)
      throw projectfile::MalformedProjectFile("BusNo out of range: " + std::to_string(busNo));
    MasterRecord& master = project.Masters[static_cast<size_t>(busNo)];
    for (pugi::xml_node child : profibus.children("Master")) {
      // A master system of the file replaces what its slot held: read on top of
      // it, every slave would be there twice and the download would take both.
      if (master.IsUsed()) RemMaster(engine, busNo + 1);
      WriteEngineLogLine(engine, "Master[%d].LoadXML\n", busNo);
      const int32_t result = projectfile::ReadMasterElement(engine, master, child, gsd);
      if (result < 0) {
        WriteEngineLogLine(engine, "Master[%d].LoadXML status = %d\n", busNo, result);
        answer.text = engine.error.Snapshot().lastErrorText;
        return result;
      }
      if (!master.IsUsed())
        throw projectfile::MalformedProjectFile("master of BusNo " + std::to_string(busNo) + " has no station address");
    }
  }
  return 1;
}

}  // namespace

ProjectFileAnswer LoadProjectGsdPath(ModelEngine& engine, std::string_view path) {
  ProjectFileAnswer answer;
  LoadedDocument loaded;
  ReadDocument(engine, path, loaded);
  if (!loaded.parsed || !HasSingleRoot(engine, loaded.index, false)) {
    if (loaded.parsed) engine.error.SetText("no project file: " + std::string(path));
    answer.result = PBCORE_ERR_GENERAL;
    return answer;
  }
  try {
    answer.text =
        loaded.index.gsdPathNames.size() == 1 ? projectfile::TextValue(loaded.index.gsdPathNames[0]) : std::string();
  } catch (const projectfile::MalformedProjectFile& e) {
    answer.result = Malformed(engine, answer, e.what(), false);
    return answer;
  }
  answer.result = 1;
  return answer;
}

ProjectFileAnswer LoadProject(ModelEngine& engine, std::string_view path) {
  ProjectFileAnswer answer;
  engine.project.file.loadInfo.restart = true;
  WriteEngineLogLine(engine, "PBCORE_LoadXML : %s\n", std::string(path).c_str());
  WriteEngineLogLine(engine, "docPtr->load(varXml)\n");
  LoadedDocument loaded;
  ReadDocument(engine, path, loaded);
  if (!loaded.parsed || !HasSingleRoot(engine, loaded.index, true)) {
    if (loaded.parsed) engine.error.SetText("no project file: " + std::string(path));
    answer.result = PBCORE_ERR_GENERAL;
    return answer;
  }
  WriteEngineLogLine(engine, "docPtr->getElementsByTagName(PROFIBUS)\n");
  try {
    // The version comes first: the master reader judges older files by it.
    if (loaded.index.guiVersions.size() == 1)
      engine.project.file.ProjectGuiVersion = projectfile::TextValue(loaded.index.guiVersions[0]);
    const int32_t result = ReadMasters(engine, loaded.index, answer);
    if (result < 0) {
      answer.result = result;
      return answer;
    }
  } catch (const projectfile::MalformedProjectFile& e) {
    answer.result = Malformed(engine, answer, std::string("PBCORE_LoadXML : ") + e.what(), true);
    return answer;
  }

  for (const MasterRecord& master : engine.project.Masters) {
    if (master.IsUsed() && master.Profile == kProfileMultiMasterDp) {
      RecalcMultiMaster(engine, -1);
      break;
    }
  }
  WriteEngineLogLine(engine, "Load XML in Binary Mode for Checksum generation ...\n");
  WriteEngineLogLine(engine, "_open( XMLFName succeeded\n");
  const auto size = static_cast<unsigned>(loaded.size);
  WriteEngineLogLine(engine, "XML size : %u (%X)\n", size, size);
  const uint32_t crc = loaded.crc;
  engine.project.file.SavedProjectCrc = crc;
  WriteEngineLogLine(engine, "XML checksum : %d (%X)\n", static_cast<int32_t>(crc), crc);
  answer.result = 1;
  return answer;
}

int32_t NextLoadInfoLine(ModelEngine& engine, std::string& line) {
  LoadInfoList& list = engine.project.file.loadInfo;
  if (list.restart) {
    list.restart = false;
    list.readPosition = 0;
  }
  if (list.readPosition < list.lines.size()) {
    line = list.lines[list.readPosition++];
    return 0;
  }
  list.lines.clear();
  list.readPosition = 0;
  return 1;
}

}  // namespace pb
