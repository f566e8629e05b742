#include "project/ProjectFileCharacters.h"

#include <QFile>

#include <pugixml.hpp>

#include <cstdint>
#include <string_view>

#include "services/TrellanXml.h"
#include "services/XmlWalk.h"

namespace {

// Where the engine keeps the control characters 0 to 31 of a text in the
// file; they read back as themselves.
constexpr uint32_t kControlMarkBase = 0xE000;
// A note shows the readable beginning of a text; a comment may be megabytes.
constexpr qsizetype kShownCharacters = 80;
constexpr qint64 kChunk = 1 << 20;

// One character of the file as the engine decodes it: a valid UTF-8 sequence
// is its code point; a byte that starts none is a Latin-1 character itself.
struct Decoded {
  uint32_t code = 0;
  int length = 1;
  bool incomplete = false;  // the buffer ends inside what may be a sequence
};

Decoded DecodeAt(const unsigned char* at, const unsigned char* end) {
  const unsigned char c = *at;
  Decoded d{c, 1, false};
  int extra = 0;
  uint32_t code = 0;
  if ((c & 0xE0) == 0xC0 && c >= 0xC2) {
    extra = 1;
    code = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    code = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0 && c <= 0xF4) {
    extra = 3;
    code = c & 0x07;
  }
  if (extra == 0) return d;
  for (int k = 1; k <= extra; ++k) {
    if (at + k >= end) {
      d.incomplete = true;
      return d;
    }
    if ((at[k] & 0xC0) != 0x80) return d;
    code = (code << 6) | (at[k] & 0x3F);
  }
  if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF))) return d;
  return {code, extra + 1, false};
}

bool Lost(uint32_t code) {
  return code > 0xFF && !(code >= kControlMarkBase && code < kControlMarkBase + 0x20);
}

// Whether the bytes hold a character the engine reads as "?". `atEnd`: no
// more bytes follow; otherwise `kept` is how many bytes were judged (the rest
// may be the start of a sequence that the next bytes complete).
bool HoldsLostCharacter(std::string_view bytes, bool atEnd, qsizetype& kept) {
  const auto* at = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = at + bytes.size();
  const auto* const begin = at;
  while (at < end) {
    if (*at < 0x80) {
      ++at;
      continue;
    }
    const Decoded d = DecodeAt(at, end);
    if (d.incomplete && !atEnd) break;
    if (Lost(d.code)) return true;
    at += d.length;
  }
  kept = at - begin;
  return false;
}

bool FileHoldsLostCharacter(QFile& file) {
  QByteArray pending;
  for (;;) {
    const QByteArray chunk = file.read(kChunk);
    const bool atEnd = chunk.isEmpty();
    pending += chunk;
    qsizetype kept = 0;
    if (HoldsLostCharacter(std::string_view(pending.constData(), static_cast<size_t>(pending.size())), atEnd, kept))
      return true;
    if (atEnd) return false;
    pending.remove(0, kept);
  }
}

// The text as the file holds it, and as the engine keeps it.
struct TwoForms {
  QString written;
  QString kept;
};

TwoForms Forms(std::string_view value) {
  TwoForms forms;
  const auto* at = reinterpret_cast<const unsigned char*>(value.data());
  const auto* const end = at + value.size();
  while (at < end) {
    const Decoded d = DecodeAt(at, end);
    const uint32_t code = d.code;
    if (code >= kControlMarkBase && code < kControlMarkBase + 0x20) {
      forms.written += QChar(static_cast<char16_t>(code - kControlMarkBase));
      forms.kept += QChar(static_cast<char16_t>(code - kControlMarkBase));
    } else if (code > 0xFF) {
      const char32_t wide = code;
      forms.written +=
          (code >= 0xD800 && code <= 0xDFFF) ? QString(QChar::ReplacementCharacter) : QString::fromUcs4(&wide, 1);
      forms.kept += QLatin1Char('?');
    } else {
      forms.written += QChar(static_cast<char16_t>(code));
      forms.kept += QChar(static_cast<char16_t>(code));
    }
    at += d.length;
  }
  return forms;
}

QString Beginning(const QString& text) {
  return text.size() > kShownCharacters ? text.left(kShownCharacters) + QChar(0x2026) : text;
}

// The texts of the project that the engine reads: station names and
// designations, bus titles, comments, module and tag names.
bool IsProjectText(const pugi::xml_node& element) {
  const std::string_view name = element.name();
  const std::string_view parent = element.parent().name();
  if (name == "Name" || name == "Comment") return true;
  if (name == "PB_Name") return parent == "Master";
  // A slave's model name comes from its GSD file; the master keeps its own.
  return name == "Model_Name" && parent == "Master";
}

QString FirstValueOf(const pugi::xml_node& element, const char* child) {
  return QString::fromUtf8(element.child(child).first_attribute().value());
}

// The station the text belongs to: "Slave 5", "Master 1".
QString OwnerOf(const pugi::xml_node& element) {
  for (pugi::xml_node up = element.parent(); up; up = up.parent()) {
    const std::string_view name = up.name();
    if (name == "Slave") return LngText("/Slave") + QLatin1Char(' ') + FirstValueOf(up, "Address");
    if (name == "Master") return LngText("/Master") + QLatin1Char(' ') + FirstValueOf(up, "mRecord_TS");
  }
  return QString::fromUtf8(element.name());
}

}  // namespace

QStringList TextsBeyondLatin1(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || !FileHoldsLostCharacter(file)) return {};
  file.seek(0);
  const QByteArray bytes = file.readAll();
  pugi::xml_document document;
  if (!document.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), pugi::parse_default,
                            pugi::encoding_utf8))
    return {};
  QStringList notes;
  const QString note = LngText("/LoadInfo/TextBeyondLatin1");
  ForEachElement(document, [&](const pugi::xml_node& element) {
    if (!IsProjectText(element)) return;
    // The engine reads a value element's first attribute, whatever its name.
    const std::string_view value = element.first_attribute().value();
    qsizetype kept = 0;
    if (!HoldsLostCharacter(value, true, kept)) return;
    const TwoForms forms = Forms(value);
    notes << note.arg(OwnerOf(element), Beginning(forms.written), Beginning(forms.kept));
  });
  return notes;
}
