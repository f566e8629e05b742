#include "services/PbCore.h"

#include <QFile>
#include <QStringList>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

#include "services/AppGlobals.h"

PbCore& PbCore::Instance() {
  static PbCore core;
  return core;
}

PbCore::PbCore() {
  transfer_.data = buffer_.data();
  transfer_.capacity = kCapacity;
  transfer_.length = 0;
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
  const size_t length = std::min(text.size(), static_cast<size_t>(kCapacity));
  std::memcpy(buffer_.data(), text.data(), length);
  buffer_[length] = '\0';
  transfer_.data = buffer_.data();
  transfer_.capacity = kCapacity;
  transfer_.length = static_cast<int32_t>(length);
  return &transfer_;
}

PbcoreText* PbCore::SetTransferText(const QString& text) {
  // Straight into the buffer, as toLatin1 converts ('?' for what Latin-1 has
  // not): most calls hand over a whole buffer's room, many per station.
  const qsizetype length = std::min(text.size(), static_cast<qsizetype>(kCapacity));
  const QChar* chars = text.constData();
  for (qsizetype i = 0; i < length; ++i) {
    const char16_t c = chars[i].unicode();
    buffer_[static_cast<size_t>(i)] = c < 0x100 ? static_cast<char>(c) : '?';
  }
  buffer_[static_cast<size_t>(length)] = '\0';
  transfer_.data = buffer_.data();
  transfer_.capacity = kCapacity;
  transfer_.length = static_cast<int32_t>(length);
  return &transfer_;
}

QString PbCore::TransferText() const {
  const std::string text = TransferTextStd();
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string PbCore::TransferTextStd() const {
  const int32_t length = std::clamp(transfer_.length, 0, kCapacity);
  return std::string(buffer_.data(), static_cast<size_t>(length));
}

int32_t PbCore::Finish(const char* name, int32_t rc) {
  retVal_ = rc;
  // The engine never leaves its own buffer description changed for us.
  transfer_.data = buffer_.data();
  transfer_.capacity = kCapacity;
  if (rc == PBCORE_ERR_ENGINE_EXCEPTION && fatal_ && !inFatalPath_) {
    // The fatal path itself calls the engine (to let it free its link
    // library); a second -25 there must not start it again.
    inFatalPath_ = true;
    fatal_(rc, QString::fromLatin1(name));
    inFatalPath_ = false;
  }
  return rc;
}
