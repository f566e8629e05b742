// Loading a project file, the GSD folder it names, and the lines a load reports.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "core/Crc32.h"
#include "model/BusTimes.h"
#include "model/ChecksumWait.h"
#include "model/CursorGuard.h"
#include "model/KeptRules.h"
#include "model/MasterGsdFile.h"
#include "model/MasterRecord.h"
#include "model/MasterSystems.h"
#include "model/ModelEngine.h"
#include "model/ModelLog.h"
#include "model/ProjectRules.h"
#include "model/SlavePositions.h"
#include "model/TagNameIndex.h"
#include "model/catalogstep/CatalogInLine.h"
#include "model/projectfile/ChangeReference.h"
#include "model/projectfile/Elements.h"
#include "model/projectfile/FileBytes.h"
#include "model/projectfile/GsdEntryCache.h"
#include "model/projectfile/MasterSystemSpans.h"
#include "model/projectfile/NulCharacter.h"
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

// A load's progress for the caller's callback, in thousandths, rising only:
// reading the file up to kRead, checking it up to kChecked, building the model
// up to kDone (roughly the parts' shares of a large file's load). kDone is
// reported once the load is over, whatever its answer.
class LoadProgress {
 public:
  static constexpr int32_t kRead = 100;
  static constexpr int32_t kChecked = 450;
  static constexpr int32_t kDone = 1000;

  explicit LoadProgress(const ProjectFileState& state)
      : callback_(state.loadProgress), context_(state.loadProgressContext) {}
  ~LoadProgress() { Report(kDone, kDone, 1, 1); }
  LoadProgress(const LoadProgress&) = delete;
  LoadProgress& operator=(const LoadProgress&) = delete;

  // `done` of `total` of the part from `from` to `to`.
  void Report(int32_t from, int32_t to, size_t done, size_t total) {
    if (callback_ == nullptr) return;
    const int32_t permille = total == 0
                                 ? to
                                 : from + static_cast<int32_t>(static_cast<double>(to - from) *
                                                               static_cast<double>(done) / static_cast<double>(total));
    if (permille <= last_) return;
    last_ = permille;
    callback_(context_, permille);
  }

 private:
  PbcoreLoadProgress callback_;
  void* context_;
  int32_t last_ = -1;
};

struct LoadedDocument {
  // The file's bytes; the parser works in them, so only `crc` and `size` stay valid.
  std::unique_ptr<projectfile::FileBytes> bytes;
  size_t size = 0;
  uint32_t crc = 0;
  // The whole file's document; or, read by master systems, the document of the
  // bytes outside them, joined in `outside`.
  pugi::xml_document document;
  std::vector<char> outside;
  // Read by master systems: their spans in `bytes`, each found well-formed and
  // holding none of the elements of the index. The index then is that of the
  // bytes outside them.
  std::vector<projectfile::ByteSpan> masterSystems;
  DocumentIndex index;
  bool parsed = false;
  // Read by master systems: the document of the largest one as checked (in
  // its bytes in `bytes`), read in place of a second parse. In a file of one
  // master system with long texts the parse is most of the load.
  pugi::xml_document kept;
  size_t keptIndex = SIZE_MAX;
  // The bytes of the largest master system, changed by a check that failed,
  // could not be read again.
  bool unreadable = false;
};

// True when the span's bytes (in `buffer`, which the parser changes) are one
// master system element holding none of the elements the index looks for.
bool IsPlainMasterSystem(pugi::xml_document& document, char* buffer, size_t size) {
  if (!document.load_buffer_inplace(buffer, size, kParseOptions, pugi::encoding_utf8)) return false;
  const pugi::xml_node element = document.first_child();
  if (element != document.last_child()) return false;
  const DocumentIndex index = IndexDocument(document);
  return index.profibus.size() == 1 && index.profibus[0] == element && index.zepRoots.empty() &&
         index.rqRoots.empty() && index.gsdPathNames.empty() && index.guiVersions.empty();
}

// Reads `size` bytes at `offset` of the file again into `to`; false when they
// cannot be read.
bool ReadAgain(int fd, char* to, size_t size, size_t offset) {
  size_t done = 0;
  while (done < size) {
    const ssize_t got = ::pread(fd, to + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

// Parses the file as its master systems and the rest, where its layout allows:
// the whole file's document takes more than twice the file's size, one master
// system's a small part of it. Every part is parsed once before anything reads
// it (each master system but the largest is parsed again as it is read), so a
// file that is not well-formed changes nothing and goes to the whole-file parse
// for its error. False (the file's bytes as read, unless `unreadable` is set)
// when the file must be parsed as a whole.
bool ParseByMasterSystems(LoadedDocument& loaded, int fd, LoadProgress* progress) {
  char* const file = loaded.bytes->data();
  std::optional<std::vector<projectfile::ByteSpan>> spans =
      projectfile::FindMasterSystemSpans(std::string_view(file, loaded.size));
  if (!spans) return false;
  size_t largest = 0;
  size_t second = 0;  // the largest size of the others
  size_t total = 0;
  size_t from = 0;
  for (size_t i = 0; i < spans->size(); ++i) {
    const projectfile::ByteSpan& span = (*spans)[i];
    loaded.outside.insert(loaded.outside.end(), file + from, file + span.begin);
    const size_t size = span.end - span.begin;
    if (loaded.keptIndex == SIZE_MAX || size > largest) {
      second = std::max(second, largest);
      largest = size;
      loaded.keptIndex = i;
    } else {
      second = std::max(second, size);
    }
    total += size;
    from = span.end;
  }
  loaded.outside.insert(loaded.outside.end(), file + from, file + loaded.size);
  const auto refuse = [&loaded] {
    loaded.document.reset();
    loaded.outside = {};
    loaded.kept.reset();
    loaded.keptIndex = SIZE_MAX;
    return false;
  };
  if (!loaded.document.load_buffer_inplace(loaded.outside.data(), loaded.outside.size(), kParseOptions,
                                           pugi::encoding_auto))
    return refuse();
  DocumentIndex index = IndexDocument(loaded.document);
  // A master system elsewhere would be read in its place among the others.
  if (!index.profibus.empty()) return refuse();
  // The others each in a copy of its bytes, the largest last where it stands.
  std::unique_ptr<char[]> copy(new char[std::max<size_t>(second, 1)]);
  pugi::xml_document document;
  size_t checked = 0;
  for (size_t i = 0; i < spans->size(); ++i) {
    if (i == loaded.keptIndex) continue;
    const projectfile::ByteSpan& span = (*spans)[i];
    const size_t size = span.end - span.begin;
    std::memcpy(copy.get(), file + span.begin, size);
    if (!IsPlainMasterSystem(document, copy.get(), size)) return refuse();
    checked += size;
    if (progress != nullptr) progress->Report(LoadProgress::kRead, LoadProgress::kChecked, checked, total);
  }
  copy.reset();
  const projectfile::ByteSpan& span = (*spans)[loaded.keptIndex];
  if (!IsPlainMasterSystem(loaded.kept, file + span.begin, span.end - span.begin)) {
    // The parser has changed those bytes: the whole-file parse needs them as
    // the file holds them.
    loaded.kept.reset();
    if (!ReadAgain(fd, file + span.begin, span.end - span.begin, span.begin)) loaded.unreadable = true;
    return refuse();
  }
  if (progress != nullptr) progress->Report(LoadProgress::kRead, LoadProgress::kChecked, total, total);
  loaded.masterSystems = std::move(*spans);
  loaded.index = std::move(index);
  return true;
}

// The file's checksum. A large file's is taken on a thread of its own from a
// second read of the file while the parser works in the first (which it
// changes as it goes): the checksum of a large file costs about as much as its
// parse. A small file's is taken at once from the bytes read, before the
// parser changes them: a thread and a second read cost far more than that.
class ChecksumReader {
 public:
  ChecksumReader(int fd, const char* bytes, size_t size) {
    if (size < kThreadFrom) {
      crc_.Add({bytes, size});
      complete_ = true;
    } else {
      thread_ = std::thread([this, fd, size] { Run(fd, size); });
    }
  }
  ~ChecksumReader() {
    if (thread_.joinable()) thread_.join();
  }
  ChecksumReader(const ChecksumReader&) = delete;
  ChecksumReader& operator=(const ChecksumReader&) = delete;

  // The checksum of all `size` bytes; nullopt when they could not be read again.
  std::optional<uint32_t> Result() {
    if (thread_.joinable()) thread_.join();
    return complete_ ? std::optional<uint32_t>(crc_.Value()) : std::nullopt;
  }

 private:
  static constexpr size_t kThreadFrom = 1 << 20;

  void Run(int fd, size_t size) noexcept {
    constexpr size_t kPiece = 1 << 20;
    std::unique_ptr<char[]> piece(new (std::nothrow) char[kPiece]);
    if (!piece) return;
    size_t done = 0;
    while (done < size) {
      const ssize_t got = ::pread(fd, piece.get(), std::min(kPiece, size - done), static_cast<off_t>(done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return;
      crc_.Add({piece.get(), static_cast<size_t>(got)});
      done += static_cast<size_t>(got);
    }
    complete_ = true;
  }

  Crc32Stream crc_;
  bool complete_ = false;
  std::thread thread_;  // last: starts once the members above exist
};

// Reads and parses the file. A file that cannot be read or parsed loads as an
// empty document (LastErrorText says why).
void ReadDocument(ModelEngine& engine, std::string_view path, LoadedDocument& loaded,
                  projectfile::LoadRoute route = projectfile::LoadRoute::kByMasterSystems,
                  LoadProgress* progress = nullptr) {
  const std::string fsPath = projectfile::Latin1ToUtf8(path);
  const int fd = ::open(fsPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    engine.error.SetText("cannot open project file " + std::string(path) + " : " + std::strerror(errno));
    return;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  // The length found by seeking to the end, then that many bytes read.
  const off_t size = ::lseek(fd, 0, SEEK_END);
  bool ok = size >= 0;
  if (ok) {
    loaded.bytes = std::make_unique<projectfile::FileBytes>(static_cast<size_t>(size) + 1);
    constexpr size_t kPiece = 1 << 20;
    while (loaded.size < static_cast<size_t>(size)) {
      const ssize_t got =
          ::pread(fd, loaded.bytes->data() + loaded.size, std::min(kPiece, static_cast<size_t>(size) - loaded.size),
                  static_cast<off_t>(loaded.size));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) ok = false;
      if (got <= 0) break;
      loaded.size += static_cast<size_t>(got);
      if (progress != nullptr) progress->Report(0, LoadProgress::kRead, loaded.size, static_cast<size_t>(size));
    }
  }
  if (!ok) {
    engine.error.SetText("cannot read project file " + std::string(path));
    return;
  }
  // The parser ends its text at a NUL character and leaves the rest unread:
  // a file that holds one would read otherwise whole than by master systems.
  if (const std::optional<size_t> nul = projectfile::FirstNulCharacter({loaded.bytes->data(), loaded.size})) {
    engine.error.SetText("project file " + std::string(path) + " is not well-formed XML: a NUL character at offset " +
                         std::to_string(*nul));
    return;
  }
  // A reference to one is decoded to one where it stands, and cuts its text
  // there; one past the last character is decoded to other characters.
  if (std::optional<std::string> where =
          projectfile::FirstReferenceToNoCharacter({loaded.bytes->data(), loaded.size})) {
    engine.error.SetText("project file " + std::string(path) + " is not well-formed XML: " + *where);
    return;
  }
  ChecksumReader checksum(fd, loaded.bytes->data(), loaded.size);
  const bool byMasterSystems =
      route == projectfile::LoadRoute::kByMasterSystems && ParseByMasterSystems(loaded, fd, progress);
  if (loaded.unreadable) {
    engine.error.SetText("cannot read project file " + std::string(path));
    loaded.document.reset();
    return;
  }
  pugi::xml_parse_result parsed;
  parsed.status = pugi::status_ok;
  if (!byMasterSystems)
    parsed = loaded.document.load_buffer_inplace(loaded.bytes->data(), loaded.size, kParseOptions, pugi::encoding_auto);
  const std::optional<uint32_t> crc = checksum.Result();
  if (!crc) {
    engine.error.SetText("cannot read project file " + std::string(path));
    loaded.document.reset();
    return;
  }
  loaded.crc = *crc;
  if (!parsed) {
    engine.error.SetText("project file " + std::string(path) + " is not well-formed XML: " + parsed.description() +
                         " at offset " + std::to_string(parsed.offset));
    loaded.document.reset();
    return;
  }
  if (!byMasterSystems) loaded.index = IndexDocument(loaded.document);
  loaded.parsed = true;
  if (progress != nullptr) progress->Report(LoadProgress::kRead, LoadProgress::kChecked, 1, 1);
}

// The head of a project file: its bytes up to the first master system
// ("<PROFIBUS"), where the root element and the GSD folder stand in every file
// we write. Empty when the file has no such head within its first megabyte
// (or cannot be read): the caller then reads the whole file.
std::string ReadHead(std::string_view path) {
  static constexpr std::string_view kMarker = "<PROFIBUS";
  static constexpr size_t kPiece = 64 << 10;
  static constexpr size_t kMaxHead = 1 << 20;
  const std::string fsPath = projectfile::Latin1ToUtf8(path);
  std::FILE* file = std::fopen(fsPath.c_str(), "rb");
  if (file == nullptr) return {};
  std::string head;
  // Pieces are read into a buffer of their own and appended as far as read:
  // a small file costs no clearing of a whole piece.
  const std::unique_ptr<char[]> piece = std::make_unique_for_overwrite<char[]>(kPiece);
  size_t searched = 0;
  for (;;) {
    const size_t got = std::fread(piece.get(), 1, kPiece, file);
    if (got == 0) break;
    head.append(piece.get(), got);
    // A marker may straddle two pieces: the search goes back over its length.
    for (size_t at = head.find(kMarker, searched); at != std::string::npos; at = head.find(kMarker, at + 1)) {
      const size_t after = at + kMarker.size();
      if (after >= head.size()) break;  // the next piece decides
      const char next = head[after];
      if (next == ' ' || next == '\t' || next == '\r' || next == '\n' || next == '>' || next == '/') {
        std::fclose(file);
        head.resize(at);
        return head;
      }
    }
    searched = head.size() > kMarker.size() ? head.size() - kMarker.size() : 0;
    if (head.size() >= kMaxHead) break;
  }
  std::fclose(file);
  return {};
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

// The master systems a load reads, kept apart from the project until the load
// has read the whole file: a load that fails changes nothing in memory. The
// use counts of the GSD files are taken as the records are read and given
// back for what the load does not keep.
class LoadedMasters {
 public:
  explicit LoadedMasters(ModelEngine& engine) : engine_(engine) {}
  ~LoadedMasters() {
    for (const std::optional<MasterRecord>& master : read_)
      if (master) ReleaseMasterUses(engine_, *master);
  }
  LoadedMasters(const LoadedMasters&) = delete;
  LoadedMasters& operator=(const LoadedMasters&) = delete;

  // An empty record for the master system of slot `busNo`. A slot the file
  // names twice is refused: one of the two would be lost without a word.
  MasterRecord& Fresh(int32_t busNo) {
    std::optional<MasterRecord>& master = read_[static_cast<size_t>(busNo)];
    if (master)
      throw projectfile::MalformedProjectFile("a second PROFIBUS element with BusNo " + std::to_string(busNo));
    master.emplace();
    return *master;
  }

  // The project the load makes: in each slot the master system read, or the
  // one the slot keeps; `loaded` says which.
  std::array<MasterRecord*, kMasterSlotCount> Result(std::array<bool, kMasterSlotCount>& loaded) {
    std::array<MasterRecord*, kMasterSlotCount> slots{};
    for (size_t i = 0; i < read_.size(); ++i) {
      loaded[i] = read_[i].has_value();
      slots[i] = loaded[i] ? &*read_[i] : &engine_.project.Masters[i];
    }
    return slots;
  }

  // The bus elements (MissingBusElements) each master system read lacks.
  std::array<uint8_t, kMasterSlotCount>& MissingBus() { return missingBus_; }

  // Every master system read replaces what its slot held; slots the file does
  // not name keep theirs.
  void PutIntoProject() {
    for (size_t i = 0; i < read_.size(); ++i) {
      if (!read_[i]) continue;
      MasterRecord& slot = engine_.project.Masters[i];
      if (slot.IsUsed()) ReleaseMasterUses(engine_, slot);
      slot = std::move(*read_[i]);
      read_[i].reset();
      ForgetSlavePositions(engine_, static_cast<int32_t>(i));
    }
    // The project's tag names are found again when next asked.
    ForgetTagNames(engine_);
  }

 private:
  ModelEngine& engine_;
  std::array<std::optional<MasterRecord>, kMasterSlotCount> read_;
  std::array<uint8_t, kMasterSlotCount> missingBus_{};
};

// The bus number of a PROFIBUS element, its attribute BusNo (as a whole
// number; its range is the caller's to hold it to).
int64_t BusNumber(pugi::xml_node profibus) {
  const pugi::xml_attribute attribute = profibus.attribute("BusNo");
  if (!attribute) throw projectfile::MalformedProjectFile("a PROFIBUS element has no BusNo attribute");
  // The parser takes an attribute twice, as well-formed XML does not.
  for (pugi::xml_attribute other = attribute.next_attribute(); other; other = other.next_attribute())
    if (std::strcmp(other.name(), "BusNo") == 0)
      throw projectfile::MalformedProjectFile(
          "a PROFIBUS element holds its BusNo attribute twice, which is not well-formed XML");
  int64_t busNo = 0;
  const std::string why =
      NumberTextRefusal(projectfile::Utf8ToLatin1(attribute.value()),
                        {"BusNo", std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()}, busNo);
  if (!why.empty()) throw projectfile::MalformedProjectFile(why);
  return busNo;
}

// One PROFIBUS element: the master system of its bus number.
int32_t ReadMasterSystem(ModelEngine& engine, pugi::xml_node profibus, projectfile::GsdEntryCache& gsd,
                         LoadedMasters& masters, ProjectFileAnswer& answer, LoadInfoList& notes) {
  const int64_t number = BusNumber(profibus);
  WriteEngineLogLine(engine, "BusNo = %d\n", static_cast<int32_t>(number));
  if (number < 0 || number >= kMasterSlotCount)
    throw projectfile::MalformedProjectFile("BusNo " + std::to_string(number) + " is outside 0.." +
                                            std::to_string(kMasterSlotCount - 1));
  const auto busNo = static_cast<int32_t>(number);
  // The load notes name the master system by the file's bus number too.
  const std::string where = MasterSystemText(static_cast<size_t>(busNo));
  if (const std::string note = projectfile::PassedOverAttributesNote(profibus, "BusNo", "the PROFIBUS element");
      !note.empty())
    notes.lines.push_back(where + ": " + note);
  try {
    const auto elements = profibus.children("Master");
    // A master system has one master: of two, the first's slaves and tags would be lost.
    if (std::distance(elements.begin(), elements.end()) > 1)
      throw projectfile::MalformedProjectFile("the PROFIBUS element holds more than one Master element");
    for (pugi::xml_node child : elements) {
      MasterRecord& master = masters.Fresh(busNo);
      WriteEngineLogLine(engine, "Master[%d].LoadXML\n", busNo);
      const int32_t result = projectfile::ReadMasterElement(engine, master, child, gsd, notes, where);
      if (result < 0) {
        WriteEngineLogLine(engine, "Master[%d].LoadXML status = %d\n", busNo, result);
        answer.text = engine.error.Snapshot().lastErrorText;
        return result;
      }
      if (!master.IsUsed()) throw projectfile::MalformedProjectFile("master: no mRecord_TS element");
      masters.MissingBus()[static_cast<size_t>(busNo)] = projectfile::MissingBusElements(child);
      projectfile::CheckMasterSystem(engine, master, gsd, notes, where);
    }
  } catch (projectfile::MalformedProjectFile& e) {
    e.Within(where);
    throw;
  }
  return 1;
}

int32_t ReadMasters(ModelEngine& engine, LoadedDocument& loaded, LoadedMasters& masters, ProjectFileAnswer& answer,
                    LoadProgress& progress, LoadInfoList& notes) {
  const bool byMasterSystems = !loaded.masterSystems.empty();
  const size_t count = byMasterSystems ? loaded.masterSystems.size() : loaded.index.profibus.size();
  WriteEngineLogLine(engine, "NbrProfibus = %d\n", static_cast<int>(count));
  projectfile::GsdEntryCache gsd(engine.gsd);
  if (!byMasterSystems) {
    size_t done = 0;
    for (pugi::xml_node profibus : loaded.index.profibus) {
      const int32_t result = ReadMasterSystem(engine, profibus, gsd, masters, answer, notes);
      if (result < 0) return result;
      progress.Report(LoadProgress::kChecked, LoadProgress::kDone, ++done, count);
    }
    return 1;
  }
  // One master system's document at a time, parsed where its bytes stand; the
  // memory of one is reused for the next.
  pugi::xml_document document;
  for (size_t i = 0; i < loaded.masterSystems.size(); ++i) {
    const projectfile::ByteSpan& span = loaded.masterSystems[i];
    const bool kept = i == loaded.keptIndex;
    // Parsed once already: only a lack of memory can make it fail now.
    if (!kept && !document.load_buffer_inplace(loaded.bytes->data() + span.begin, span.end - span.begin, kParseOptions,
                                               pugi::encoding_utf8))
      throw std::bad_alloc();
    const int32_t result =
        ReadMasterSystem(engine, (kept ? loaded.kept : document).first_child(), gsd, masters, answer, notes);
    if (kept) loaded.kept.reset();
    if (result < 0) return result;
    progress.Report(LoadProgress::kChecked, LoadProgress::kDone, span.end, loaded.size);
  }
  return 1;
}

// The folder from the file's head when the head settles it: one root element
// of a project file and one folder element there. The rest of the file (the
// master systems) is left to the load, which reads and checks all of it.
std::optional<std::string> GsdPathFromHead(ModelEngine& engine, std::string_view path) {
  std::string head = ReadHead(path);
  // A NUL character in the head, or a reference to one or to no character,
  // is for the whole-file read to refuse.
  if (head.empty() || projectfile::FirstNulCharacter(head) || projectfile::MayReferenceNoCharacter(head))
    return std::nullopt;
  pugi::xml_document document;
  const pugi::xml_parse_result parsed =
      document.load_buffer_inplace(head.data(), head.size(), kParseOptions, pugi::encoding_auto);
  // The head ends inside the root element: running out of text there is the
  // only fault allowed; anything else is for the whole-file read to report.
  const bool cleanCut = parsed.status == pugi::status_ok || (parsed.status == pugi::status_end_element_mismatch &&
                                                             static_cast<size_t>(parsed.offset) + 1 >= head.size());
  if (!cleanCut) return std::nullopt;
  const DocumentIndex index = IndexDocument(document);
  if (!HasSingleRoot(engine, index, false) || index.gsdPathNames.size() != 1) return std::nullopt;
  try {
    return projectfile::DocumentTextValue(index.gsdPathNames[0], {}).value_or(std::string());
  } catch (const projectfile::MalformedProjectFile&) {
    return std::nullopt;
  }
}

// What the checksum each master system of `read` holds is, as read into the
// project, for those whose GSD files are not all installed: vouched for
// where the master system holds what the save that wrote the checksum's
// source wrote, the shares of the GSD files it was counted with among it
// (the values the master takes from its file weighed as read, `asRead`: what
// the catalog step took of the file since reaches the download through the
// file's share alone; the stations' model names it took, `namesTaken`,
// reach nothing the module holds); the file's own otherwise, which a save
// writes back while the records are as read, with why it cannot be vouched
// for as the load finds it. A file of an earlier version has no source: its
// checksum may be stale (a save after a change while a file was missing kept
// the old one), so it is not told while a file is missing. One whose records
// the reading or the catalog step changed (`stepChanged`: a value the file
// held that a revised GSD file gives otherwise) is no longer as read, and
// none is written back.
// Whether an element is as its save wrote it is weighed with its bus times
// as the file held them (`timesAsRead`): a count of them at the load (the
// master's file missing, the stations' there) writes other times into the
// element, which is the doing of what the count counts (a revised file,
// another master system of the bus), not of the element.
// Under MultiMasterDP the token time counts every master system of the
// project: one the load did not read was not there when the file was
// written, and the checksum is none of this bus's; and one it read stands
// for what the checksum counts of its stations only while it is as the save
// that wrote its source wrote it (a missing file's share cannot tell what a
// station was, nor does a share tell a station's inputs and outputs).
SlotHeld ChecksumsHeldAfterLoad(ModelEngine& engine, const std::array<bool, kMasterSlotCount>& read,
                                std::array<MasterGsdValuesHeld, kMasterSlotCount>& asRead,
                                std::vector<ModelNameTaken>& namesTaken,
                                const std::array<bool, kMasterSlotCount>& stepChanged,
                                const std::array<std::optional<HeldBusTimes>, kMasterSlotCount>& timesAsRead) {
  // The values the catalog step took put back as read, and again as taken.
  const auto swapAsRead = [&engine, &namesTaken, &asRead](size_t slot) {
    MasterRecord& master = engine.project.Masters[slot];
    SwapMasterGsdValues(master, asRead[slot]);
    for (ModelNameTaken& taken : namesTaken)
      if (taken.slot == slot) std::swap(master.Slaves[taken.station].Model_Name, taken.before);
  };
  // Whether the element of master slot `slot` as read is the one the save
  // that wrote its source wrote (none: it holds no source to tell it by).
  std::array<std::optional<std::optional<bool>>, kMasterSlotCount> asSaved;
  const auto asSavedOf = [&](size_t slot) -> std::optional<bool> {
    if (asSaved[slot]) return *asSaved[slot];
    MasterRecord& master = engine.project.Masters[slot];
    std::optional<bool> answer;
    if (master.Basis.source) {
      engine.project.CurrentMaster = static_cast<int32_t>(slot);
      swapAsRead(slot);
      const projectfile::BusTimesAsRead times =
          timesAsRead[slot] ? projectfile::BusTimesAsRead{&timesAsRead[slot]->first, timesAsRead[slot]->second}
                            : projectfile::BusTimesAsRead{&master.Block, master.StoredWatchdog};
      answer = projectfile::MasterElementAsReadCrc(engine, master, times) == *master.Basis.source;
      swapAsRead(slot);
    }
    asSaved[slot] = answer;
    return answer;
  };
  CursorGuard cursor(engine);
  // The bus times each file holds are those its checksum was counted with,
  // where its element is as its save wrote it.
  for (size_t i = 0; i < read.size(); ++i) {
    MasterRecord& master = engine.project.Masters[i];
    if (!read[i] || !master.IsUsed() || !timesAsRead[i]) continue;
    master.Basis.watchdogCountAsCounted = WatchdogCountToHold(
        master, WatchdogCountOfTotalTtr(master, timesAsRead[i]->first.Delta_TTR + timesAsRead[i]->first.TTR));
  }
  SlotHeld held{};
  bool kept = false;
  for (size_t i = 0; i < read.size(); ++i) kept = kept || (!read[i] && engine.project.Masters[i].IsUsed());
  for (size_t i = 0; i < read.size(); ++i) {
    MasterRecord& master = engine.project.Masters[i];
    if (!read[i] || !master.IsUsed() || ChecksumFilesInstalled(engine, master)) continue;
    if (master.Profile == kProfileMultiMasterDp && kept) {
      held[i] = {ChecksumHeld::None, ChecksumDoubt::BusOfOtherProjects, {}};
      continue;
    }
    // The reading takes the values of the master's file the element held
    // otherwise, as the step takes a station's: the records are no longer
    // as read either way.
    const MasterGsdValuesHeld now = HeldMasterGsdValues(master);
    bool changed = stepChanged[i];
    for (size_t v = 0; v < now.values.size(); ++v)
      changed = changed || ((asRead[i].missing & (1u << v)) == 0 && asRead[i].values[v] != now.values[v]);
    ChecksumBasis& basis = master.Basis;
    held[i] = {ChecksumHeld::AsRead, ChecksumDoubt::EarlierVersion, {}};
    if (master.UINT32ChkSum == 0) held[i].doubt = ChecksumDoubt::NoneHeld;
    if (!basis.source || basis.gsdShares.empty() || basis.sharesOfEarlierVersion) continue;
    // The version before counted a MultiMasterDP master system's own files
    // alone: its list is the start of what this version counts.
    basis.sharesOfOwnFilesOnly = HeldSharesOfOwnFilesOnly(engine, i);
    // Each master system whose stations the checksum counts, its own first,
    // as the save that wrote its source wrote it. Where the catalog step
    // changed a value the element held (a revised file's), its own element
    // is weighed as written now, below.
    BusNotAsSaved notAsSaved;
    if (!changed && !asSavedOf(i).value_or(false)) notAsSaved.notAsSaved |= static_cast<uint16_t>(1u << i);
    if (BusTimesCountOtherMasterSystems(master))
      for (size_t j = 0; j < read.size(); ++j) {
        if (j == i || !engine.project.Masters[j].IsUsed()) continue;
        const std::optional<bool> other = asSavedOf(j);
        if (!other) notAsSaved.untold |= static_cast<uint16_t>(1u << j);
        if (other == false) notAsSaved.notAsSaved |= static_cast<uint16_t>(1u << j);
      }
    if (notAsSaved.Any()) {
      held[i] = {ChecksumHeld::AsRead, ChecksumDoubt::NotAsSaved, notAsSaved};
    } else {
      engine.project.CurrentMaster = static_cast<int32_t>(i);
      swapAsRead(i);
      const bool asWritten = projectfile::MasterElementChecksumSource(engine, master) == basis.source;
      swapAsRead(i);
      if (asWritten) {
        // As that save wrote it with what the files give now.
        held[i] = {ChecksumHeld::Vouched, ChecksumDoubt::ChangedSince, {}};
      } else if (held[i].doubt != ChecksumDoubt::NoneHeld) {
        // As that save wrote it, but for what the installed files give now
        // (the shares, or the bus times a count of them gives). A list of
        // the version before's layout that no installed file gives otherwise
        // cannot vouch for the installed files beyond it: the earlier
        // version's reason, whose one save with every file mends it.
        // Otherwise the checksum is still the one of these records counted
        // with the shares the file names: it stands again once the files
        // give them again (the original installed over a revised file), as
        // a load with the original there would trust it.
        // Where every installed file gives the shares it was counted with,
        // what differs is the bus times the element holds: a save made while
        // a revised file gave others wrote them, and the count gives back
        // those of the records the checksum is of.
        const SharesAgainstCounted shares = CompareWithCountedShares(engine, i);
        held[i].doubt = ChecksumDoubt::RevisedGsdFile;
        if (!changed && shares.built && shares.comparable && !shares.beyondInstalled && !shares.differ)
          held[i].held = ChecksumHeld::Vouched;
        else if (basis.sharesOfOwnFilesOnly && !changed && shares.revised.empty())
          held[i].doubt = ChecksumDoubt::EarlierVersion;
        else if (shares.differ && !shares.beyondInstalled)
          held[i].held = changed ? ChecksumHeld::None : ChecksumHeld::Vouched;
      }
    }
    if (held[i].held == ChecksumHeld::AsRead && changed) held[i].held = ChecksumHeld::None;
  }
  return held;
}

}  // namespace

ProjectFileAnswer LoadProjectGsdPath(ModelEngine& engine, std::string_view path) {
  ProjectFileAnswer answer;
  if (std::optional<std::string> folder = GsdPathFromHead(engine, path)) {
    answer.text = std::move(*folder);
    answer.result = 1;
    return answer;
  }
  LoadedDocument loaded;
  ReadDocument(engine, path, loaded);
  if (!loaded.parsed || !HasSingleRoot(engine, loaded.index, false)) {
    if (loaded.parsed) engine.error.SetText("no project file: " + std::string(path));
    answer.result = PBCORE_ERR_GENERAL;
    return answer;
  }
  try {
    answer.text = loaded.index.gsdPathNames.size() == 1
                      ? projectfile::DocumentTextValue(loaded.index.gsdPathNames[0], {}).value_or(std::string())
                      : std::string();
  } catch (const projectfile::MalformedProjectFile& e) {
    answer.result = Malformed(engine, answer, e.what(), false);
    return answer;
  }
  answer.result = 1;
  return answer;
}

ProjectFileAnswer LoadProject(ModelEngine& engine, std::string_view path) {
  return projectfile::LoadProjectBy(engine, path, projectfile::LoadRoute::kByMasterSystems, nullptr);
}

ProjectFileAnswer projectfile::LoadProjectBy(ModelEngine& engine, std::string_view path, LoadRoute route,
                                             LoadRoute* taken) {
  ProjectFileAnswer answer;
  // The remarks are this load's alone, whether the caller read the last
  // load's to their end or not; a load that fails has none.
  engine.project.file.loadInfo = LoadInfoList{};
  WriteEngineLogLine(engine, "PBCORE_LoadXML : %s\n", std::string(path).c_str());
  WriteEngineLogLine(engine, "docPtr->load(varXml)\n");
  LoadProgress progress(engine.project.file);
  LoadedDocument loaded;
  ReadDocument(engine, path, loaded, route, &progress);
  if (taken != nullptr) *taken = loaded.masterSystems.empty() ? LoadRoute::kWholeDocument : LoadRoute::kByMasterSystems;
  if (!loaded.parsed || !HasSingleRoot(engine, loaded.index, true)) {
    if (loaded.parsed) engine.error.SetText("no project file: " + std::string(path));
    answer.result = PBCORE_ERR_GENERAL;
    return answer;
  }
  // A project file: what a save of it cut short left behind goes now.
  RemoveStaleSaveFiles(path);
  WriteEngineLogLine(engine, "docPtr->getElementsByTagName(PROFIBUS)\n");
  ProjectFileState& file = engine.project.file;
  // Declared before the masters read: a load that fails leaves the version as
  // it was, whatever leaves this function.
  struct VersionKeeper {
    std::string& version;
    std::string previous;
    bool keep = false;
    ~VersionKeeper() {
      if (!keep) version = std::move(previous);
    }
  } versionKeeper{file.ProjectGuiVersion, file.ProjectGuiVersion};
  LoadedMasters masters(engine);
  // The notes of this load join the list only when it succeeds.
  LoadInfoList notes;
  std::optional<std::string> guiVersion;
  std::string gsdFolder;
  std::array<bool, kMasterSlotCount> read{};
  try {
    // The version comes first: the master reader judges older files by it.
    const projectfile::ElementNotes head(&notes.lines, "project file");
    if (loaded.index.guiVersions.size() == 1) {
      guiVersion = projectfile::DocumentTextValue(loaded.index.guiVersions[0], head);
      if (guiVersion) file.ProjectGuiVersion = *guiVersion;
    }
    // The folder only serves the change test: one without its value fails no
    // load; its Value held twice is refused as anywhere.
    if (loaded.index.gsdPathNames.size() == 1)
      gsdFolder = projectfile::DocumentTextValue(loaded.index.gsdPathNames[0], head).value_or(std::string());
    // Nothing is read from the version of the engine that saved the file but
    // what well-formed XML asks.
    for (pugi::xml_node version : loaded.document.document_element().children("DLLVersion"))
      projectfile::ValueOnce(version);
    const int32_t result = ReadMasters(engine, loaded, masters, answer, progress, notes);
    if (result < 0) {
      answer.result = result;
      return answer;
    }
    const std::array<MasterRecord*, kMasterSlotCount> slots = masters.Result(read);
    projectfile::CheckProject(slots, read, notes);
    projectfile::ReadMissingBusValues(slots, read, masters.MissingBus(), notes);
  } catch (const projectfile::MalformedProjectFile& e) {
    answer.result = Malformed(engine, answer, e.what(), true);
    return answer;
  }
  versionKeeper.keep = true;
  // A master system the load keeps may break a rule with one it reads (a
  // bus title twice, a station address twice on one bus): both are marked,
  // and what each breaks anew is noted.
  std::array<std::optional<std::vector<RuleBreak>>, kMasterSlotCount> keptBefore;
  for (size_t i = 0; i < read.size(); ++i)
    if (!read[i] && engine.project.Masters[i].IsUsed()) keptBefore[i] = KeptMasterSystemRuleBreaks(engine, i);
  // A kept master system of a MultiMasterDP bus that waits: whether its
  // records are still as its wait took them, before the load puts others on its bus.
  const SlotFlags keptAsTaken = KeptBusWaitsAsTaken(engine, read);
  // Every undo point copied the project this one replaces.
  EndUndoPointsForLoad(engine);
  ProjectReplacedByLoad(engine);
  masters.PutIntoProject();
  // The bus times as the file holds them, before a multi-master bus is recalculated.
  // A master system a station of which has no GSD file installed keeps them:
  // they wait for the file (GsdWaits.h).
  std::array<std::optional<HeldBusTimes>, kMasterSlotCount> timesAsRead;
  for (size_t i = 0; i < read.size(); ++i) {
    if (!read[i]) continue;
    const MasterRecord& master = engine.project.Masters[i];
    timesAsRead[i].emplace(master.Block, master.StoredWatchdog);
  }
  // Every note of the reading says what the load changed on the way (a text
  // cut, a value read as another); the step's notes say what it took from
  // the GSD files and what each master system read breaks (its marks).
  bool changedByLoad = !notes.lines.empty();
  file.loadInfo.lines.insert(file.loadInfo.lines.end(), std::make_move_iterator(notes.lines.begin()),
                             std::make_move_iterator(notes.lines.end()));
  std::array<MasterGsdValuesHeld, kMasterSlotCount> masterValuesAsRead;
  for (size_t i = 0; i < read.size(); ++i) {
    if (!read[i]) continue;
    MasterRecord& master = engine.project.Masters[i];
    masterValuesAsRead[i] = master.GsdValuesAsRead ? *master.GsdValuesAsRead : HeldMasterGsdValues(master);
    master.GsdValuesAsRead.reset();
  }
  // What a load does with the GSD files is what a catalog change with the
  // project open does: one step, so that the order of the two decides nothing.
  CatalogStepResult step = BringIntoLineWithCatalog(engine, read, timesAsRead);
  changedByLoad = changedByLoad || step.changed;
  // The checksum the file holds stands for the records a missing file takes
  // part in, as the bus times do, where the file vouches for it.
  ChecksumsAfterLoad(
      engine, read,
      ChecksumsHeldAfterLoad(engine, read, masterValuesAsRead, step.modelNamesTaken, step.recordsChanged, timesAsRead),
      keptAsTaken);
  file.loadInfo.lines.insert(file.loadInfo.lines.end(), std::make_move_iterator(step.notes.begin()),
                             std::make_move_iterator(step.notes.end()));
  for (size_t i = 0; i < keptBefore.size(); ++i) {
    if (!keptBefore[i]) continue;
    for (const RuleBreak& broken : KeptMasterSystemRuleBreaks(engine, i))
      if (std::none_of(keptBefore[i]->begin(), keptBefore[i]->end(),
                       [&broken](const RuleBreak& b) { return b.SameRule(broken) && b.reason == broken.reason; }))
        file.loadInfo.lines.push_back(MasterSystemText(i) + ", " + broken.NoteText());
  }
  WriteEngineLogLine(engine, "Load XML in Binary Mode for Checksum generation ...\n");
  WriteEngineLogLine(engine, "_open( XMLFName succeeded\n");
  const auto size = static_cast<unsigned>(loaded.size);
  WriteEngineLogLine(engine, "XML size : %u (%X)\n", size, size);
  const uint32_t crc = loaded.crc;
  file.SavedProjectCrc = crc;
  file.savedCrcKnown = true;
  file.saved = SavedProjectFile{std::move(gsdFolder), std::move(guiVersion)};
  // The project is unchanged as it opens, whichever build wrote the file and
  // however it spelled its characters; where the load changed something (its
  // notes say what), it stays changed until a save writes it.
  file.saved->projectCrc = crc;
  if (!changedByLoad) file.saved->projectCrc = SavedDocumentCrc(engine);
  WriteEngineLogLine(engine, "XML checksum : %d (%X)\n", static_cast<int32_t>(crc), crc);
  answer.result = 1;
  return answer;
}

void TakeBackUnreadNotes(LoadInfoList& list, const std::vector<std::string>& taken) {
  if (taken.empty()) return;
  const auto begin = list.lines.begin() + static_cast<std::ptrdiff_t>(std::min(list.readPosition, list.lines.size()));
  // A catalog change may mend a mark of each of thousands of stations, each
  // with its note unread: the notes taken are looked up, not searched.
  const std::unordered_set<std::string_view> gone(taken.begin(), taken.end());
  list.lines.erase(
      std::remove_if(begin, list.lines.end(), [&gone](const std::string& line) { return gone.contains(line); }),
      list.lines.end());
}

int32_t NextLoadInfoLine(ModelEngine& engine, std::string& line) {
  LoadInfoList& list = engine.project.file.loadInfo;
  if (list.readPosition < list.lines.size()) {
    line = list.lines[list.readPosition++];
    return 0;
  }
  list.lines.clear();
  list.readPosition = 0;
  return 1;
}

}  // namespace pb
