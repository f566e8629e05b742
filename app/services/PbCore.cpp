#include "services/PbCore.h"

#include <QFile>
#include <QStringList>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "services/AppGlobals.h"

PbCore& PbCore::Instance() {
  static PbCore core;
  return core;
}

namespace {
// The room the buffer starts with: a reading call's blanks and the answer of
// any ordinary call fit, so an answer fills it only when it is long indeed.
constexpr size_t kFirstRoom = 2 * static_cast<size_t>(PbCore::kCapacity);
// Texts longer than this the interface cannot state.
constexpr size_t kLongestText = INT32_MAX - 1;
// A buffer grown beyond this for a huge text (a comment of megabytes) goes
// back to its first room once the texts are ordinary again.
constexpr size_t kKeptRoom = size_t(1) << 20;
}  // namespace

PbCore::PbCore() : buffer_(kFirstRoom + 1, '\0') {
  transfer_.data = buffer_.data();
  transfer_.capacity = static_cast<int32_t>(kFirstRoom);
  transfer_.length = 0;
}

void PbCore::MakeRoom(size_t length) {
  const size_t room = buffer_.size() - 1;
  if (length < room) {
    if (room > kKeptRoom && length < kFirstRoom) {
      std::vector<char>(kFirstRoom + 1, '\0').swap(buffer_);
      transfer_.data = buffer_.data();
      transfer_.capacity = static_cast<int32_t>(kFirstRoom);
    }
    return;
  }
  // Grown for a long text, the buffer stays: the calls after it do not
  // allocate again.
  const size_t grown = std::min(length + static_cast<size_t>(kCapacity), kLongestText);
  buffer_.resize(grown + 1);
  transfer_.data = buffer_.data();
  transfer_.capacity = static_cast<int32_t>(grown);
}

PbCore::ChangeRule PbCore::ChangeRuleOf(const char* name) {
  // The calls that change a master system whenever they are made (a refused
  // one changes nothing, but telling of it costs only a look at the marks).
  static constexpr std::string_view kChanging[] = {"PBCORE_LoadXML",
                                                   "PBCORE_Install",
                                                   "PBCORE_DeInstall",
                                                   "PBCORE_DeInstallAll",
                                                   "PBCORE_AddMaster",
                                                   "PBCORE_SaveMasterProp",
                                                   "PBCORE_UndoMaPropModifications",
                                                   "PBCORE_RemMaster",
                                                   "PBCORE_MoveMaster",
                                                   "PBCORE_CancelGroupOverview",
                                                   "PBCORE_AddSlave",
                                                   "PBCORE_ReCalculateTTr",
                                                   "PBCORE_SetMasterHSA",
                                                   "PBCORE_CutSlave",
                                                   "PBCORE_PasteSlave",
                                                   "PBCORE_RemSlave",
                                                   "PBCORE_MoveSlave",
                                                   "PBCORE_AddSlaveModule",
                                                   "PBCORE_RemSlaveModule",
                                                   "PBCORE_MoveSlaveModule",
                                                   "PBCORE_CopySlaveModule",
                                                   "PBCORE_SetModuleUserPrmData",
                                                   "PBCORE_SaveUserPrmDataProperties",
                                                   "PBCORE_SetUserPrmDataStructureValue",
                                                   "PBCORE_UndoUserPrmDataModifications",
                                                   "PBCORE_SaveTagDef",
                                                   "PBCORE_UndoTagMod",
                                                   "PBCORE_AddModuleTag",
                                                   "PBCORE_RemTag"};
  const std::string_view call(name);
  for (std::string_view changing : kChanging)
    if (call == changing) return {ChangeRule::kAlways};
  // The get-or-set calls change with their SET.
  if (call == "PBCORE_GetSetMasterProperty") return {2, PBCORE_PROPERTY_SET, PBCORE_PROPERTY_SET};
  if (call == "PBCORE_GetSetSlaveProperty") return {1, PBCORE_PROPERTY_SET, PBCORE_PROPERTY_SET};
  if (call == "PBCORE_GetSetTagProperty") return {2, PBCORE_PROPERTY_SET, PBCORE_PROPERTY_SET};
  if (call == "PBCORE_GetSetModuleDPRBase") return {1, INPUT_DPR_SET, OUTPUT_DPR_SET};
  // The replacement and the naming of a master's file change when they are
  // no test.
  if (call == "PBCORE_ReplaceSlaveModule") return {2, 0, 0};
  if (call == "PBCORE_SetMasterGSDFile") return {1, 0, 0};
  return {};
}

QString PbCore::LibraryPath() const {
  if (!libraryPath_.isEmpty()) return libraryPath_;
  return ProgramFolder() + QStringLiteral("/libpbcore.so");
}

bool PbCore::EnsureLoaded() {
  if (library_ != nullptr) return true;
  const QByteArray path = QFile::encodeName(LibraryPath());
  void* library = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* error = ::dlerror();
    loadError_ = error ? QString::fromLocal8Bit(error) : QString::fromLocal8Bit(path);
    return false;
  }
  library_ = library;
  loadError_.clear();
#define PBCORE_BINDING_RESOLVE(name, params) \
  functions_.name = reinterpret_cast<decltype(&::name)>(::dlsym(library_, #name));
  PBCORE_FUNCTIONS(PBCORE_BINDING_RESOLVE)
#undef PBCORE_BINDING_RESOLVE
  return true;
}

QStringList PbCore::MissingFunctions() const {
  QStringList missing;
  if (library_ == nullptr) return missing;
#define PBCORE_BINDING_MISSING(name, params) \
  if (functions_.name == nullptr) missing.append(QStringLiteral(#name));
  PBCORE_FUNCTIONS(PBCORE_BINDING_MISSING)
#undef PBCORE_BINDING_MISSING
  return missing;
}

PbcoreText* PbCore::SetTransferText(const std::string& text) {
  const size_t length = std::min(text.size(), kLongestText);
  MakeRoom(length);
  std::memcpy(buffer_.data(), text.data(), length);
  buffer_[length] = '\0';
  transfer_.length = static_cast<int32_t>(length);
  return &transfer_;
}

PbcoreText* PbCore::SetTransferText(const QString& text) {
  // Straight into the buffer, as toLatin1 converts ('?' for what Latin-1 has
  // not): most calls hand over a reading call's room, many per station.
  const auto length = static_cast<size_t>(std::min(text.size(), static_cast<qsizetype>(kLongestText)));
  MakeRoom(length);
  const QChar* chars = text.constData();
  char* out = buffer_.data();
  for (size_t i = 0; i < length; ++i) {
    const char16_t c = chars[i].unicode();
    out[i] = c < 0x100 ? static_cast<char>(c) : '?';
  }
  out[length] = '\0';
  transfer_.length = static_cast<int32_t>(length);
  return &transfer_;
}

QString PbCore::TransferText() const {
  const int32_t length = std::clamp(transfer_.length, 0, transfer_.capacity);
  return QString::fromLatin1(buffer_.data(), static_cast<qsizetype>(length));
}

std::string PbCore::TransferTextStd() const {
  const int32_t length = std::clamp(transfer_.length, 0, transfer_.capacity);
  return std::string(buffer_.data(), static_cast<size_t>(length));
}

void PbCore::FetchWholeAnswer() {
  const auto fetch = functions_.PBCORE_GetWholeAnswer;
  if (fetch == nullptr) return;
  int32_t whole = fetch(&transfer_);
  if (whole > transfer_.capacity) {
    // The fetch changes nothing in the engine: asked again with room enough,
    // it hands over the whole answer.
    MakeRoom(static_cast<size_t>(whole));
    whole = fetch(&transfer_);
  }
  if (whole == PBCORE_ERR_ENGINE_EXCEPTION) TakeFatalPath(whole, "PBCORE_GetWholeAnswer");
}

void PbCore::TakeFatalPath(int32_t rc, const char* name) {
  if (!fatal_ || inFatalPath_) return;
  // The fatal path itself calls the engine (to let it free its link
  // library); a second -25 there must not start it again.
  inFatalPath_ = true;
  fatal_(rc, QString::fromLatin1(name));
  inFatalPath_ = false;
}

int32_t PbCore::Finish(const char* name, int32_t rc) {
  retVal_ = rc;
  // The engine never leaves its own buffer description changed for us.
  transfer_.data = buffer_.data();
  transfer_.capacity = static_cast<int32_t>(buffer_.size() - 1);
  if (rc == PBCORE_ERR_ENGINE_EXCEPTION) TakeFatalPath(rc, name);
  return rc;
}
