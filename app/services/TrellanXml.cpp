#include "services/TrellanXml.h"

#include "services/AppGlobals.h"
#include "services/MessageBoxes.h"

namespace {

// The load message is shown before any language is usable, so both wordings
// are built in.
QString LoadFailurePrefix() {
  if (Globals().LanguageName == QLatin1String("German")) return QStringLiteral("Fehler beim Laden der XML-Datei: ");
  return QStringLiteral("Error on loading XML-file: ");
}

bool LoadWithMessage(XmlDocument& doc, const QString& path) {
  const bool loaded = doc.Load(path);
  if (!loaded) MsgBox(LoadFailurePrefix() + QLatin1Char(' ') + path, MsgCritical);
  return loaded;
}

QString KeyRoot() {
  return Globals().XmlRoot;
}

}  // namespace

XmlDocument& SettingsDoc() {
  static XmlDocument doc;
  return doc;
}

XmlDocument& LanguageDoc() {
  static XmlDocument doc;
  return doc;
}

QString SettingsDocPath() {
  return ProgramFile(QStringLiteral("/XML/Trellan.xml"));
}

QString LanguageDocPath(const QString& languageName) {
  return ProgramFile(QStringLiteral("/XML/Language/") + languageName + QStringLiteral(".xml"));
}

bool SetTrellanXmlDok() {
  return LoadWithMessage(SettingsDoc(), SettingsDocPath());
}

bool SetTrellanXmlLng() {
  return LoadWithMessage(LanguageDoc(), LanguageDocPath(Globals().LanguageName));
}

void CloseTrellanXmlLng() {
  LanguageDoc().Release();
}

std::optional<QString> Lng(const QString& key) {
  return LanguageDoc().Text(KeyRoot() + key);
}

std::optional<QString> Setting(const QString& name) {
  return SettingsDoc().Text(QStringLiteral("/TRELLAN/MENU/STANDARD/") + name);
}

std::optional<QString> RootSetting(const QString& name) {
  return SettingsDoc().Text(KeyRoot() + QLatin1Char('/') + name);
}

QString LngText(const QString& key) {
  return Lng(key).value_or(QString());
}

QString LngText(const char* key) {
  return LngText(QString::fromLatin1(key));
}

QString LngOr(const QString& key, const QString& fallback) {
  if (auto text = Lng(key)) return *text;
  return fallback;
}
