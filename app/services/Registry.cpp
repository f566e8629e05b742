#include "services/Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <memory>
#include <utility>
#include <vector>

#include "services/AppGlobals.h"
#include "services/Conversions.h"
#include "services/TrellanXml.h"

namespace {

struct KeyNames {
  const char* organization;
  const char* application;
};

KeyNames NamesFor(int16_t oemVariant) {
  switch (oemVariant) {
    case 1:
      return {"Kovalt", "Profibus"};
    case 100:
      return {"Varnex GmbH", "Plantdesk2"};
    default:
      return {"ZEP", "Ferrix Trellan for Profibus"};
  }
}

std::unique_ptr<QSettings> OpenKey() {
  const KeyNames names = NamesFor(Globals().OemVariant);
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                     QString::fromLatin1(names.organization), QString::fromLatin1(names.application));
}

QString TrimBlanks(const QString& text) {
  qsizetype start = 0;
  qsizetype end = text.size();
  while (start < end && text[start] == u' ') ++start;
  while (end > start && text[end - 1] == u' ') --end;
  return text.mid(start, end - start);
}

uint32_t NumberOf(const QVariant& value) {
  bool ok = false;
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
      return static_cast<uint32_t>(value.toLongLong(&ok));
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
      return static_cast<uint32_t>(value.toULongLong(&ok));
    default:
      break;
  }
  const auto number = ParseNumber(value.toString());
  if (!number) return 0;
  // A 32-bit value: signed numbers keep their bit pattern, unsigned ones up to
  // 0xFFFFFFFF are taken as they are.
  if (*number >= 2147483648.0 && *number <= 4294967295.0) return static_cast<uint32_t>(RoundHalfEven(*number));
  const auto fitted = ToInt32(*number);
  return fitted ? static_cast<uint32_t>(*fitted) : 0u;
}

bool Store(QSettings& settings, const QString& name, const QVariant& value) {
  settings.setValue(name, value);
  settings.sync();
  return settings.status() == QSettings::NoError;
}

}  // namespace

QString RegistryKeyPath(int16_t oemVariant) {
  const KeyNames names = NamesFor(oemVariant);
  return QStringLiteral("SOFTWARE\\") + QString::fromLatin1(names.organization) + QLatin1Char('\\') +
         QString::fromLatin1(names.application);
}

QString RegistryFilePath() {
  return OpenKey()->fileName();
}

QVariant ReadRegistryKey(const QString& name, int16_t type) {
  if (type != RegText && type != RegNumber) return QVariant();
  const QVariant empty = type == RegText ? QVariant(QString()) : QVariant(0u);
  if (name.isEmpty()) return empty;
  auto settings = OpenKey();
  if (!settings->contains(name)) {
    // First read: the value is created with its default.
    if (!Store(*settings, name, type == RegText ? QVariant(QString()) : QVariant(0u))) return QVariant(QString());
    return empty;
  }
  const QVariant stored = settings->value(name);
  if (type == RegText) {
    // A value of any length is given back whole.
    return QVariant(stored.toString());
  }
  // A value stored as text by hand reads as its number; anything else as 0,
  // and the stored value is left as it is.
  return QVariant(NumberOf(stored));
}

bool WriteRegistryKey(const QString& name, const QVariant& value, int16_t type) {
  if (type != RegText && type != RegNumber) return true;
  if (name.isEmpty()) return false;
  auto settings = OpenKey();
  if (type == RegText) return Store(*settings, name, TrimBlanks(value.toString()));
  return Store(*settings, name, QVariant(NumberOf(value)));
}

uint32_t NextStatus(uint32_t s, StatusEvent event) {
  switch (event) {
    case StatusEvent::Start:
      return 0;
    case StatusEvent::ProjectOpened:
      return 1;
    case StatusEvent::Edited:
      return (s & 0x1B) | 0x09;
    case StatusEvent::SavedNotDownloaded:
      return (s & 0x1B) | 0x11;
    case StatusEvent::SavedOrDownloaded:
      return (s & 0x1B) | 0x10;
    case StatusEvent::SetupFailed:
      return (s & 0x1B) | 0x104;
    case StatusEvent::OpenFailed:
      return (s & 0x1B) | 0x204;
    case StatusEvent::CommandField1Refused:
      return (s & 0x1B) | 0x304;
    case StatusEvent::CommandField2Refused:
      return (s & 0x1B) | 0x404;
    case StatusEvent::ProgramEnd:
      return (s & 0x18) | 0x02;
  }
  return s;
}

namespace {

int statusHolds = 0;
std::vector<StatusEvent> heldStatusEvents;

bool ApplyStatusEvents(const std::vector<StatusEvent>& events) {
  const QString name = QStringLiteral("Status");
  auto settings = OpenKey();
  const QVariant stored = settings->value(name);
  uint32_t next = stored.isValid() ? NumberOf(stored) : 0u;
  for (const StatusEvent event : events) next = NextStatus(next, event);
  // Every edit reports itself; a word that stays as it is stored (the second
  // edit on) is not written again: the settings file is not rewritten and
  // flushed for each of them.
  if (stored.isValid() && stored.toString() == QString::number(next)) return true;
  return Store(*settings, name, QVariant(next));
}

}  // namespace

bool WriteStatus(StatusEvent event) {
  if (statusHolds > 0) {
    heldStatusEvents.push_back(event);
    return true;
  }
  return ApplyStatusEvents({event});
}

HeldStatusWrites::HeldStatusWrites() {
  ++statusHolds;
}

HeldStatusWrites::~HeldStatusWrites() {
  if (--statusHolds > 0 || heldStatusEvents.empty()) return;
  const std::vector<StatusEvent> events = std::move(heldStatusEvents);
  heldStatusEvents.clear();
  ApplyStatusEvents(events);
}

namespace {

// The configured data folder: every level below an existing first level is
// created. Empty when the configuration cannot be used.
QString ConfiguredFolder(const QString& configured) {
  QString path = configured;
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QStringList parts = path.split(QLatin1Char('/'));
  if (parts.size() >= 2) {
    QString current = parts.front();
    // The first part names the root ("" for an absolute path) and must exist.
    if (!QFileInfo(current + QLatin1Char('/')).isDir()) return {};
    for (qsizetype i = 1; i < parts.size(); ++i) {
      if (parts[i].isEmpty()) continue;
      current += QLatin1Char('/') + parts[i];
      if (!QFileInfo(current).isDir() && !QDir().mkdir(current)) return {};
    }
  }
  return configured;
}

bool MakeFolder(const QString& folder) {
  QString path = folder;
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return QFileInfo(path).isDir() || QDir().mkdir(path);
}

QString StandardFolder() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (documents.isEmpty()) return {};
  QString product;
  switch (Globals().OemVariant) {
    case 1:
      product = QStringLiteral("/Quenlor");
      break;
    case 100:
      product = QStringLiteral("/Plantdesk2");
      break;
    default:
      product = QStringLiteral("/Ferrix Trellan for Profibus");
      break;
  }
  // A fresh account may have no documents folder yet; it is made too.
  if (!QDir().mkpath(documents)) return {};
  return documents + product;
}

}  // namespace

QString CreateDeafultProjectFolder() {
  QString folder;
  if (const auto configured = Setting(QStringLiteral("DefaultProjectPath")); configured && !configured->isEmpty()) {
    folder = ConfiguredFolder(*configured);
    if (!folder.isEmpty() && !MakeFolder(folder)) folder.clear();
  }
  if (folder.isEmpty()) {
    folder = StandardFolder();
    if (folder.isEmpty() || !MakeFolder(folder)) return {};
  }
  Globals().DefaultProjectFolder = folder;
  QString base = folder;
  base.replace(QLatin1Char('\\'), QLatin1Char('/'));
  MakeFolder(base + QStringLiteral("/projects"));
  MakeFolder(base + QStringLiteral("/GSD"));
  return folder;
}
