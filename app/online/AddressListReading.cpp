#include "online/AddressListReading.h"

#include <QDir>
#include <QFileInfo>

#include <pugixml.hpp>

#include <algorithm>
#include <optional>
#include <set>

#include "online/AddressListFile.h"
#include "online/MemoryAddressGrid.h"
#include "services/AppGlobals.h"
#include "services/TrellanXml.h"
#include "services/XmlDocument.h"

namespace {

const char* const kListName = "ADDR_LIST_NAME";
const char* const kLine = "LINE";

// The cells take no more than their editors do.
constexpr int kStartChars = 6;
constexpr int kLengthChars = 3;
// How much of a part a message names, and how many parts.
constexpr int kNamedChars = 40;
constexpr int kNamedParts = 10;

QString Utf8(const char* text) {
  return QString::fromUtf8(text);
}

// The beginning of a text as a message names it: on one line, cut (never
// inside a character pair) with "…".
QString Named(const QString& text) {
  QString shown = text;
  if (shown.size() > kNamedChars) {
    qsizetype kept = kNamedChars;
    if (shown.at(kept - 1).isHighSurrogate()) --kept;
    shown = shown.left(kept) + QChar(0x2026);
  }
  for (QChar& c : shown)
    if (c.unicode() < 0x20) c = QLatin1Char(' ');
  return shown;
}

QString Text(const char* key) {
  return LngText(QString::fromLatin1(key));
}

// A text a cell shows as it stands: one short line.
bool ShownWhole(const QString& text) {
  return text.size() <= kNamedChars &&
         std::none_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20; });
}

// A text the start or length box could hold: its characters are those the
// boxes' key filter lets through (digits, and the blank and punctuation
// before "0") and there are no more than the box takes.
bool BoxText(const QString& text, int maxChars) {
  if (text.size() > maxChars) return false;
  for (const QChar c : text)
    if (!(c.unicode() >= 0x20 && c.unicode() <= '9')) return false;
  return true;
}

bool Blank(const pugi::xml_node& node) {
  return QString::fromUtf8(node.value()).trimmed().isEmpty();
}

class Reader {
 public:
  explicit Reader(const QStringList& formats) : formats_(formats) {}

  AddressListContent Read(const pugi::xml_document& document, const std::string& root) {
    for (const pugi::xml_node& node : document.children()) {
      if (node.type() == pugi::node_element && root == node.name())
        Root(node);
      else
        Other(node);
    }
    return std::move(content_);
  }

 private:
  void Unread(const QString& part) { content_.unread << part; }

  // What a node holds that the grid cannot take, named; empty for a node
  // that carries nothing of the list (declarations, comments, processing
  // instructions, blanks between elements).
  static QString UnknownPart(const pugi::xml_node& node) {
    switch (node.type()) {
      case pugi::node_element:
        return Text("/Error/AddrFileUnknown").arg(QLatin1Char('<') + Named(Utf8(node.name())) + QLatin1Char('>'));
      case pugi::node_pcdata:
      case pugi::node_cdata:
        if (Blank(node)) return QString();
        return Text("/Error/AddrFileUnknown").arg(QLatin1Char('"') + Named(Utf8(node.value())) + QLatin1Char('"'));
      default:
        return QString();
    }
  }
  void Other(const pugi::xml_node& node) {
    if (const QString part = UnknownPart(node); !part.isEmpty()) Unread(part);
  }

  // The attributes of a node that are none of the known ones, named.
  static QStringList UnknownAttributes(const pugi::xml_node& node, std::initializer_list<const char*> known) {
    QStringList parts;
    for (const pugi::xml_attribute& a : node.attributes()) {
      if (std::any_of(known.begin(), known.end(), [&a](const char* k) { return qstrcmp(k, a.name()) == 0; })) continue;
      parts << Text("/Error/AddrFileUnknown")
                   .arg(Named(Utf8(a.name())) + QStringLiteral("=\"") + Named(Utf8(a.value())) + QLatin1Char('"'));
    }
    return parts;
  }

  void Root(const pugi::xml_node& root) {
    content_.unread << UnknownAttributes(root, {});
    int lists = 0;
    for (const pugi::xml_node& node : root.children()) {
      if (node.type() == pugi::node_element && qstrcmp(node.name(), kListName) == 0) {
        ++lists;
        List(node);
      } else {
        Other(node);
      }
    }
    if (lists != 1) Unread(Text("/Error/AddrFileListCount").arg(lists));
  }

  void List(const pugi::xml_node& list) {
    content_.unread << UnknownAttributes(list, {"Name"});
    for (const pugi::xml_node& node : list.children()) {
      if (node.type() == pugi::node_element && qstrcmp(node.name(), kLine) == 0)
        Line(node);
      else
        Other(node);
    }
  }

  void Line(const pugi::xml_node& node) {
    ++lineCount_;
    QStringList faults = UnknownAttributes(node, {"LineNo", "DPRType", "StartAddr", "Length", "Format"});
    for (const pugi::xml_node& child : node.children())
      if (const QString part = UnknownPart(child); !part.isEmpty()) faults << part;
    const auto field = [&](const char* name) -> std::optional<QString> {
      const pugi::xml_attribute a = node.attribute(name);
      if (!a) {
        faults << Text("/Error/AddrFileMissing").arg(QLatin1String(name));
        return std::nullopt;
      }
      return Utf8(a.value());
    };
    AddressListLine line;
    if (const auto number = field("LineNo")) {
      bool whole = false;
      line.row = number->trimmed().toInt(&whole);
      if (!whole || line.row < 1 || line.row > AddressListFile::kMaxLineNo || !number->trimmed().front().isDigit()) {
        faults << Text("/Error/AddrFileLineNo").arg(Named(*number));
        line.row = 0;
      } else if (!rows_.insert(line.row).second) {
        faults << Text("/Error/AddrFileTwice").arg(line.row);
      }
    }
    if (const auto type = field("DPRType")) {
      if (*type == QLatin1String("0") || *type == QLatin1String("1"))
        line.output = *type == QLatin1String("1");
      else
        faults << Text("/Error/AddrFileDirection").arg(Named(*type));
    }
    if (const auto start = field("StartAddr")) {
      line.start = *start;
      if (!BoxText(*start, kStartChars)) faults << Text("/Error/AddrFileStart").arg(Named(*start));
    }
    if (const auto length = field("Length")) {
      // A length beyond what a line reads is shown as the longest it reads.
      line.length =
          MemoryAddressGrid::FieldNumber(*length) > kMaxLineLength ? QString::number(kMaxLineLength) : *length;
      if (!BoxText(line.length, kLengthChars)) faults << Text("/Error/AddrFileLength").arg(Named(*length));
    }
    if (const auto format = field("Format")) {
      line.format = *format;
      // A name none of the languages gives is kept as it stands and read as
      // Hex, as the grid reads any name it does not know; only a name no
      // format cell could show whole is refused.
      if (!format->isEmpty() && !formats_.contains(*format) && !ShownWhole(*format))
        faults << Text("/Error/AddrFileFormat").arg(Named(*format));
    }
    for (const QString& fault : faults) Unread(Text("/Error/AddrFileLine").arg(QString::number(lineCount_), fault));
    if (faults.isEmpty()) content_.lines.push_back(line);
  }

  const QStringList& formats_;
  AddressListContent content_;
  std::set<int> rows_;
  int lineCount_ = 0;
};

}  // namespace

AddressListContent ReadAddressList(const pugi::xml_document& document, const std::string& root,
                                   const QStringList& formats) {
  return Reader(formats).Read(document, root);
}

QStringList KnownFormatNames(const QStringList& current) {
  QStringList names = current;
  static constexpr const char* kFormatKeys[] = {"/Hex", "/Bin", "/Bool", "/Dec", "/Real", "/Str"};
  // A list keeps the format names of the language it was saved under.
  const QDir folder = QFileInfo(LanguageDocPath(QStringLiteral("English"))).absoluteDir();
  for (const QString& file : folder.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
    XmlDocument language;
    if (!language.Load(folder.filePath(file))) continue;
    for (const char* key : kFormatKeys)
      if (const auto name = language.Text(Globals().XmlRoot + QLatin1String(key)); name && !name->isEmpty())
        names << *name;
  }
  names.removeDuplicates();
  return names;
}

QString UnreadListMessage(const QStringList& unread) {
  QString message = Text("/Error/ErrAddrFileUnread");
  for (qsizetype i = 0; i < unread.size() && i < kNamedParts; ++i) message += QLatin1Char('\n') + unread[i];
  if (unread.size() > kNamedParts)
    message += QLatin1Char('\n') + Text("/Error/AddrFileMore").arg(unread.size() - kNamedParts);
  return message;
}
