/*
 * Checks the text typed for output bytes and turns it into those bytes. The text is split into
 * fields, and one reader per value format judges each field and gives a verdict together with its
 * bytes. The fault check turns the first bad verdict into a message and then compares the byte
 * count, while the single-value conversion keeps the bytes and answers nothing on any fault. The
 * key filter and the tag refusal text stand apart from that path. The functions keep no state
 * between calls beyond constant tables and patterns.
 */
#include "online/OutputValueCheck.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

#include "online/MonitorWindowParts.h"
#include "services/MessageBoxes.h"
#include "services/OutsideText.h"
#include "services/TrellanXml.h"

namespace {

// AboveByte also covers a decimal below -128 and a field with too many digits. BoolField and
// RealField never give it.
enum class Field { Fits, AboveByte, NotAValue };

// One field read as a value of a format: whether it is one, and its bytes.
struct Value {
  // The default makes "return {}" in the readers below mean that the field is no value.
  Field field = Field::NotAValue;
  QByteArray bytes;
};

// The mask keeps the low eight bits, so -1 becomes 0xFF and -128 becomes 0x80.
Value Byte(int value) {
  return Value{Field::Fits, QByteArray(1, static_cast<char>(value & 0xFF))};
}

// The number that `text` writes in digits of `base` (2 or 16), counted up
// to 0x100 only; -1 when it holds another character or none.
int Digits(const QString& text, int base) {
  // "0x" alone arrives here as an empty text and is therefore no value.
  if (text.isEmpty()) return -1;
  int value = 0;
  for (const QChar c : text) {
    const char16_t u = c.toLower().unicode();
    const int digit = u >= u'0' && u <= u'9' ? u - u'0' : (u >= u'a' && u <= u'f' ? u - u'a' + 10 : -1);
    if (digit < 0 || digit >= base) return -1;
    // The cap keeps a long text from overflowing int, while the loop goes on to find a bad
    // character further back. "1FF" runs 1, 31, 256, and once at 256 the value stays there.
    value = qMin(value * base + digit, 0x100);
  }
  return value;
}

// More digits than a byte takes is outside the byte's range even where they
// are leading zeros: the engine reads no more.
Value HexField(QString field) {
  if (field.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) field.remove(0, 2);
  const int value = Digits(field, 16);
  if (value < 0) return {};
  // "0FF" is 255 but has three digits, so it is refused as well.
  if (value > 0xFF || field.size() > 2) return Value{Field::AboveByte, {}};
  return Byte(value);
}

Value BinField(const QString& field) {
  const int value = Digits(field, 2);
  if (value < 0) return {};
  if (value > 0xFF || field.size() > 8) return Value{Field::AboveByte, {}};
  return Byte(value);
}

Value BoolField(const QString& field) {
  if (field.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return Byte(1);
  if (field.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return Byte(0);
  return {};
}

// std::from_chars takes no leading plus sign, so it is removed first.
Value DecField(QString field) {
  if (field.startsWith(QLatin1Char('+'))) field.remove(0, 1);
  const std::string text = field.toStdString();
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Parsing must reach the end of the field: "12.5" stops at the point and is no value. A number
  // too long for long long still has all its digits consumed, so it passes on to the range test.
  if (text.empty() || end != text.data() + text.size()) return {};
  if (error == std::errc::result_out_of_range || value < -128 || value > 255) return Value{Field::AboveByte, {}};
  // A negative value is its two's complement.
  return error == std::errc() ? Byte(static_cast<int>(value)) : Value{};
}

Value RealField(QString field) {
  if (field.startsWith(QLatin1Char('+'))) field.remove(0, 1);
  const std::string text = field.toStdString();
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Unlike in DecField, a number outside the range of a double counts as no value.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return {};
  // Read as the engine reads it: a double made single, least significant
  // byte first.
  const auto single = static_cast<float>(value);
  uint32_t bits = 0;
  std::memcpy(&bits, &single, sizeof bits);
  QByteArray bytes;
  // Shifting fixes the byte order whatever the machine's own is: 1.0 has the bits 0x3F800000 and
  // gives 00 00 80 3F.
  for (int i = 0; i < 4; ++i) bytes.append(static_cast<char>((bits >> (8 * i)) & 0xFF));
  return Value{Field::Fits, bytes};
}

// The character format has no case here and would come out as no value, so both callers deal with
// it before they split the text.
Value Parse(const QString& field, int32_t format) {
  switch (format) {
    case VTYPE_HEX:
      return HexField(field);
    case VTYPE_BIN:
      return BinField(field);
    case VTYPE_BOOL:
      return BoolField(field);
    case VTYPE_DEZ:
      return DecField(field);
    case VTYPE_REAL:
      return RealField(field);
    default:
      return {};
  }
}

// The range message of a format's byte values: each names the values as
// they are written in that format.
QString AboveByteText(const QString& field, int32_t format) {
  const char* key = format == VTYPE_BIN   ? "/Error/ErrValueAboveByteBin"
                    : format == VTYPE_DEZ ? "/Error/ErrValueAboveByteDec"
                                          : "/Error/ErrValueAboveByte";
  return LngText(key).arg(field);
}

// A run of separators counts as one, and those at either end yield no field: " 1,,2;" gives "1"
// and "2".
QStringList Fields(const QString& text) {
  static const QRegularExpression separators(QStringLiteral("[@ ,;\\t\\n]+"));
  return text.split(separators, Qt::SkipEmptyParts);
}

}  // namespace

QString OutputValueFault(const QString& text, int32_t format, int32_t bytes, const char* tooLongKey) {
  if (format == VTYPE_STR) {
    if (text.isEmpty()) return LngText("/Error/ErrValueEmpty");
    // In the character format blanks and commas are content and count towards the length.
    if (text.size() > bytes) return LngText(tooLongKey).arg(text.size()).arg(qMax(0, bytes));
    return QString();
  }
  const QStringList fields = Fields(text);
  if (fields.isEmpty()) return LngText("/Error/ErrValueEmpty");
  for (const QString& field : fields) {
    switch (Parse(field, format).field) {
      case Field::Fits:
        break;
      case Field::AboveByte:
        return AboveByteText(field, format);
      case Field::NotAValue:
        return LngText("/Error/ErrValueNotANumber").arg(field);
    }
  }
  // Reached only when each field is a value, so a wrong field is reported before an excess of
  // bytes. Three REAL fields need 12.
  const qsizetype needed = fields.size() * (format == VTYPE_REAL ? 4 : 1);
  if (needed > bytes) return LngText(tooLongKey).arg(needed).arg(qMax(0, bytes));
  return QString();
}

std::optional<QByteArray> OneValueBytes(const QString& text, int32_t format) {
  if (format == VTYPE_STR) {
    // The size counts UTF-16 units, so a character stored as a surrogate pair has size 2 and
    // yields nothing.
    if (text.size() != 1) return std::nullopt;
    const char16_t code = text.at(0).unicode();
    return QByteArray(1, static_cast<char>(code < 0x100 ? code : u'?'));
  }
  const QStringList fields = Fields(text);
  if (fields.size() != 1) return std::nullopt;
  Value value = Parse(fields.first(), format);
  if (value.field != Field::Fits) return std::nullopt;
  return value.bytes;
}

// Judges the character alone, not its place in the text: "1-2" passes key by key in the decimal
// format and is caught only by OutputValueFault.
bool OutputValueKeyRefused(QChar ch, int32_t format) {
  struct KeyRule {
    int32_t format;
    QLatin1StringView characters;
    const char* messageKey;
  };
  static constexpr KeyRule kRules[] = {
      {VTYPE_HEX, QLatin1StringView("0123456789abcdefABCDEFxX"), "/Error/ErrorOnlyHexValue"},
      {VTYPE_BIN, QLatin1StringView("01"), "/Error/ErrorOnlyBinValue"},
      {VTYPE_DEZ, QLatin1StringView("0123456789+-"), "/Error/ErrorOnlyDecValue"},
      {VTYPE_REAL, QLatin1StringView("0123456789+-.eE"), "/Error/ErrorOnlyRealValue"},
  };
  const auto rule =
      std::find_if(std::begin(kRules), std::end(kRules), [format](const KeyRule& r) { return r.format == format; });
  if (rule == std::end(kRules)) return false;
  const QLatin1StringView characters = rule->characters;
  const char* messageKey = rule->messageKey;
  static constexpr QLatin1StringView kSeparators(" ,;");
  if (characters.contains(ch) || kSeparators.contains(ch)) return false;
  MsgBox(LngText(messageKey), MsgInformation | MsgOkOnly, LngText("/Error/ErrGeneral"));
  return true;
}

QString TagValueRefusalText(const QString& text, const QString& tagName, int32_t type, const QString& reason) {
  const QString cr(QChar(13));
  const auto quoted = [](const QString& t) { return QLatin1Char('"') + ReadableBeginning(t) + QLatin1Char('"'); };
  // Passing both texts in one arg call keeps a "%2" inside the typed text from being taken for a
  // placeholder.
  QString refusal = LngText("/Error/ErrTagValueRefused").arg(quoted(text), quoted(tagName));
  if (const std::optional<QString> form = Lng(QStringLiteral("/SlaveProperty/TagValueForm%1").arg(type)))
    refusal += cr + cr + *form;
  // The engine names the call it refuses ("PBCORE_SetTagDPRDataOutput: ");
  // the user typed a value, and called nothing.
  static const QRegularExpression call(QStringLiteral("^PBCORE_[A-Za-z0-9_]+: "));
  const QString why = QString(reason).remove(call).trimmed();
  // A reason that held nothing but the call's name is empty by now and adds no paragraph.
  if (!why.isEmpty()) refusal += cr + cr + ReadableBeginning(why, kShownReasonLength);
  return refusal;
}
