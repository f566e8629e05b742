// The settings document (XML/Trellan.xml) and the current language document
// (XML/Language/<LanguageName>.xml) with the program's lookups by key.
//
// A lookup answers std::nullopt when the key is missing (or the document is
// not loaded) and the text, possibly empty, when the element exists. Callers
// keep their former value on nullopt:  if (auto t = Lng("/CmdOk")) caption = *t;
#pragma once

#include <QString>

#include <optional>

#include "services/XmlDocument.h"

XmlDocument& SettingsDoc();
XmlDocument& LanguageDoc();

// Loads the settings document; shows the load message and answers false when
// it cannot be loaded.
bool SetTrellanXmlDok();
// Loads the language document named by Globals().LanguageName, with the same
// message on failure. A failed load leaves an empty document in place.
bool SetTrellanXmlLng();
// Releases the language document.
void CloseTrellanXmlLng();

// The message of a document of the program that cannot be loaded: the file
// and why (the system's reason, or the parser's with its line and column), in
// the wording of the language name (built in: no language document need be
// usable then).
QString XmlLoadFailureMessage(const QString& path, const XmlDocument& doc);
// The reason alone: the system's, or the parser's with line and column.
QString XmlFailureReason(const XmlDocument::Failure& failure);

// Path of the settings document and of a language document.
QString SettingsDocPath();
QString LanguageDocPath(const QString& languageName);

// Text of the language key below the key root: Lng("/Error/ErrorGeneral").
std::optional<QString> Lng(const QString& key);
// The same text where a missing key reads as the empty text.
QString LngText(const QString& key);
QString LngText(const char* key);
// A menu entry's caption as a sentence names it: without its access key
// marker and the dots of an entry that asks more.
QString MenuCaption(const QString& key);
// Text of "/TRELLAN/MENU/STANDARD/" + name: Setting("DLLName").
std::optional<QString> Setting(const QString& name);
// Text of a setting directly below the key root: RootSetting("HotStandbyEn").
std::optional<QString> RootSetting(const QString& name);

// For the few places that must say something even when the language document
// is unusable (the fatal path): the language text, else the built-in text.
QString LngOr(const QString& key, const QString& fallback);
