/*
 * Keeps the settings document and the language document, one instance of each for the whole
 * program, and answers lookups in them by key path. The two loaders fill these documents and show
 * a message box on failure, its wording built in because the language texts may be the very thing
 * that failed to load. Globals() supplies the language name and the key root at each call, so both
 * must be set before the language is loaded or a key below the root is read.
 */
#include "services/TrellanXml.h"

#include <pugixml.hpp>

#include "services/AppGlobals.h"
#include "services/MessageBoxes.h"

namespace {

// The load message is shown before any language is usable, so both wordings
// are built in.
bool German() {
  // The match is exact and case-sensitive; any other name gets the English wording.
  return Globals().LanguageName == QLatin1String("German");
}

QString LoadFailurePrefix() {
  if (German()) return QStringLiteral("Fehler beim Laden der XML-Datei: ");
  return QStringLiteral("Error on loading XML-file: ");
}

// The parser's reason in German; English takes the parser's own words.
const char* GermanParseReason(int status) {
  switch (status) {
    case pugi::status_out_of_memory:
      return "Nicht genug Speicher";
    case pugi::status_unrecognized_tag:
      return "Unbekannte Art von Tag";
    case pugi::status_bad_pi:
      return "Fehler in der XML-Deklaration oder einer Verarbeitungsanweisung";
    case pugi::status_bad_comment:
      return "Fehler in einem Kommentar";
    case pugi::status_bad_cdata:
      return "Fehler in einem CDATA-Abschnitt";
    case pugi::status_bad_doctype:
      return "Fehler in der Dokumenttyp-Deklaration";
    case pugi::status_bad_pcdata:
      return "Fehler im Text eines Elements";
    case pugi::status_bad_start_element:
      return "Fehler in einem Start-Tag";
    case pugi::status_bad_attribute:
      return "Fehler in einem Attribut";
    case pugi::status_bad_end_element:
      return "Fehler in einem End-Tag";
    case pugi::status_end_element_mismatch:
      return "End-Tag passt nicht zum Start-Tag";
    case pugi::status_no_document_element:
      return "Kein Dokumentelement gefunden";
    default:
      return "Das Dokument ist nicht wohlgeformt";
  }
}

}  // namespace

QString XmlFailureReason(const XmlDocument::Failure& failure) {
  if (!failure.readError.isEmpty()) return failure.readError;
  // Zero is pugixml's status_ok: with no read error either there is no reason to give, and the
  // load message then ends after the path.
  if (failure.parseStatus == 0) return QString();
  // Filled by hand only to reach description(), which depends on the status alone.
  pugi::xml_parse_result result;
  result.status = static_cast<pugi::xml_parse_status>(failure.parseStatus);
  const QString reason =
      German() ? QString::fromUtf8(GermanParseReason(failure.parseStatus)) : QString::fromUtf8(result.description());
  const QString where = German() ? QStringLiteral("Zeile %1, Spalte %2") : QStringLiteral("line %1, column %2");
  return reason + QStringLiteral(" (") + where.arg(failure.line).arg(failure.column) + QLatin1Char(')');
}

namespace {

bool LoadWithMessage(XmlDocument& doc, const QString& path) {
  const bool loaded = doc.Load(path);
  // The message is built after Load because it reads the failure that the document recorded.
  if (!loaded) MsgBox(XmlLoadFailureMessage(path, doc), MsgCritical);
  return loaded;
}

QString KeyRoot() {
  return Globals().XmlRoot;
}

}  // namespace

QString XmlLoadFailureMessage(const QString& path, const XmlDocument& doc) {
  const QString reason = XmlFailureReason(doc.LastFailure());
  return LoadFailurePrefix() + QLatin1Char(' ') + path + (reason.isEmpty() ? QString() : QChar(13) + reason);
}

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
  // A later change of LanguageName leaves the lookups on the old texts until this runs again.
  return LoadWithMessage(LanguageDoc(), LanguageDocPath(Globals().LanguageName));
}

void CloseTrellanXmlLng() {
  LanguageDoc().Release();
}

std::optional<QString> Lng(const QString& key) {
  // Joined without a separator, so the key must bring its own leading slash, unlike the name given
  // to RootSetting.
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

QString MenuCaption(const QString& key) {
  // Every marker goes first, then the dots at the end: "@Open..." becomes "Open". A missing key
  // gives an empty caption.
  QString caption = LngText(key).remove(QLatin1Char('@'));
  while (caption.endsWith(QLatin1Char('.'))) caption.chop(1);
  return caption;
}

QString LngOr(const QString& key, const QString& fallback) {
  // An element that exists but is empty returns its empty text, not the fallback.
  if (auto text = Lng(key)) return *text;
  return fallback;
}
