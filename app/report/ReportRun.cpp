/*
 * Supplies the report's sections with labels, escaping and readers for values of the project file.
 * ReportLabels copies the language texts into a hash once, and the sections then look them up by
 * short key. Values take the path from an XML node through GetNodeValue() and BoundedText() and
 * come out as plain text. Escaping is a separate last step, done by Html() or ReportRun::L(), so a
 * text must pass through it exactly once on its way into the document.
 */
#include "report/ReportRun.h"

#include <array>
#include <cstring>
#include <utility>

#include "pbcore.h"
#include "services/Conversions.h"
#include "services/TrellanXml.h"

namespace {

// Every key of the report, below "/Print".
constexpr std::array kLabelKeys = {"NetworkProperties",
                                   "Titel",
                                   "Overview",
                                   "MasterProperties",
                                   "Name",
                                   "Comment",
                                   "TitelOfNetwork",
                                   "ProfibusAddress",
                                   "GSDFileName",
                                   "IdentNo",
                                   "ZEPMasterModuleProperties",
                                   "AdressingMode",
                                   "Byte",
                                   "Word",
                                   "Format",
                                   "Motorola",
                                   "Intel",
                                   "DualPortedRamSizeInput",
                                   "DualPortedRamSizeOutput",
                                   "PathID",
                                   "SerialNo",
                                   "SNRValid",
                                   "ProfibusProperties",
                                   "Profile",
                                   "SingleMaster",
                                   "DPFMSMaster",
                                   "MultiMasterDP",
                                   "UserDefined",
                                   "DataRate",
                                   "Reserved",
                                   "Yes",
                                   "No",
                                   "GroupSync",
                                   "GroupFreeze",
                                   "NotSpecified",
                                   "Address",
                                   "GlobalModule",
                                   "UserParamData",
                                   "VariantTyp",
                                   "StartPos",
                                   "EndPos",
                                   "Module",
                                   "ConfigData",
                                   "InputDPRAddress",
                                   "OutputDPRAddress",
                                   "Watchdog",
                                   "SlaveGroupAssignment",
                                   "ModuleAssignment"};

// A tag's byte orders 0 to 3, named as the tag page names them: the report
// says what the user chose there. Label key and language key.
constexpr std::array<std::pair<const char*, const char*>, 4> kTagByteOrders = {{
    {"TagByteOrder0", "/ModuleProperty/OptFormat0"},
    {"TagByteOrder1", "/ModuleProperty/OptFormat1"},
    {"TagByteOrder2", "/ModuleProperty/OptFormat2"},
    {"TagByteOrder3", "/ModuleProperty/OptFormat3"},
}};

// The short key "Name" becomes "/Print/Name"; the hash keeps the short form, which is what Text()
// is asked for.
QString KeyPath(const char* key) {
  return QStringLiteral("/Print/") + QLatin1String(key);
}

}  // namespace

// Found texts overwrite those of an earlier load, and nothing is removed. A "HotStandby" label
// loaded once therefore stays when a later call passes false.
void ReportLabels::Load(bool hotStandbyEnabled) {
  for (const char* key : kLabelKeys) {
    if (const auto text = Lng(KeyPath(key))) texts_.insert(QLatin1String(key), *text);
  }
  if (hotStandbyEnabled) {
    if (const auto text = Lng(KeyPath("HotStandby"))) texts_.insert(QStringLiteral("HotStandby"), *text);
  }
  for (const auto& [label, key] : kTagByteOrders) {
    // The option's access key marker is no part of the name.
    if (const auto text = Lng(QLatin1String(key)))
      texts_.insert(QLatin1String(label), QString(*text).remove(QLatin1Char('@')));
  }
}

// The range is tested before the cast, as a negative order would turn into a huge index. The
// result points to a string literal, so callers may keep it.
const char* TagByteOrderLabel(int order) {
  return order >= 0 && order < static_cast<int>(kTagByteOrders.size())
             ? kTagByteOrders[static_cast<size_t>(order)].first
             : nullptr;
}

// A key that was not loaded gives an empty text, not an error.
QString ReportLabels::Text(const char* key) const {
  return texts_.value(QLatin1String(key));
}

void ReportLabels::Set(const char* key, const QString& text) {
  texts_.insert(QLatin1String(key), text);
}

QString ReportRun::L(const char* key) const {
  return Html(labels.Text(key));
}

QString Html(const QString& text) {
  // toHtmlEscaped() leaves the single quote alone, so it is replaced separately. That has to come
  // second: done first, the ampersand of the new reference would itself be escaped.
  QString escaped = text.toHtmlEscaped();
  escaped.replace(QLatin1Char('\''), QLatin1String("&#39;"));
  return escaped;
}

// The pointer must not be null. The bound counts UTF-16 units, in which a four-byte character
// takes two. If the bound were 10, at most 40 bytes would be converted; ten four-byte characters
// would give 20 units, of which five whole characters remain.
QString BoundedText(const char* utf8) {
  // A character takes at most four bytes: that many hold the bound whole,
  // and nothing past them is read or converted.
  constexpr size_t kMostBytes = 4 * static_cast<size_t>(PBCORE_TEXT_BOUND);
  const size_t bytes = ::strnlen(utf8, kMostBytes + 1);
  QString text = QString::fromUtf8(utf8, static_cast<qsizetype>(std::min(bytes, kMostBytes)));
  // The byte limit may split a character, but at least as many whole characters as the bound stand
  // before the split. Its replacement character thus lies past the bound and is cut off here.
  if (text.size() > PBCORE_TEXT_BOUND) {
    text.truncate(PBCORE_TEXT_BOUND);
    // Half a character pair is no character.
    if (text.back().isHighSurrogate()) text.chop(1);
  }
  return text;
}

// Callers can tell two cases apart: a missing element gives the default, while an element without
// the attribute Value gives the empty text even when a default was passed.
QString GetNodeValue(const pugi::xml_node& node, const char* name, const QString& defaultValue) {
  if (!node) return defaultValue;
  const pugi::xml_node element = node.child(name);
  if (!element) return defaultValue;
  const pugi::xml_attribute value = element.attribute("Value");
  return value ? BoundedText(value.value()) : QString();
}

// "00000110" has its ones at index 5 and 6, which are groups 3 and 2, and gives "2;3". A shorter
// text leaves the low groups unset: "1" alone gives "8". Characters after the eighth are ignored.
QString GetGroupAssignment(const QString& flags) {
  QStringList groups;
  for (int group = 1; group <= 8; ++group) {
    const int index = 8 - group;  // the first character is group 8
    if (index < flags.size() && flags.at(index) == QLatin1Char('1')) groups.append(QString::number(group));
  }
  return groups.isEmpty() ? QStringLiteral("-") : groups.join(QLatin1Char(';'));
}

// Returns plain text for the caller to escape, which is why the label comes from Text() and not
// from L(). The number is compared as a double, so one with a fraction matches no row. Codes 14
// and 15 are not in the table and give the empty text.
QString GetVariantType(const QString& code, const ReportLabels& labels) {
  const double value = LeadingNumber(code);
  struct Named {
    int code;
    const char* text;
  };
  static constexpr Named kTypes[] = {{1, "Null"},
                                     {2, "2 Byte Integer"},
                                     {3, "4 Byte Integer"},
                                     {4, "4 Byte Real"},
                                     {5, "8 Byte Real"},
                                     {6, "Currency"},
                                     {7, "Data/Time"},
                                     {8, "Binary String"},
                                     {9, "Dispatch Far *"},
                                     {10, "Error Code"},
                                     {11, "Boolean"},
                                     {12, "Variant Far *"},
                                     {13, "Unknown Far *"},
                                     {16, "1 Byte Integer"},
                                     {17, "Unsigned Int_8"},
                                     {18, "Unsigned Int_16"},
                                     {19, "Unsigned Int_24"}};
  if (value == 0) return labels.Text("NotSpecified");
  for (const Named& type : kTypes) {
    if (value == type.code) return QLatin1String(type.text);
  }
  return QString();
}
