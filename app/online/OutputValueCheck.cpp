#include "online/OutputValueCheck.h"

#include <QRegularExpression>
#include <QStringList>

#include <charconv>
#include <string>

#include "online/MonitorWindowParts.h"
#include "services/TrellanXml.h"

namespace {

enum class Field { Fits, AboveByte, NotAValue };

// The number that `text` writes in digits of `base` (2 or 16), counted up
// to 0x100 only; -1 when it holds another character or none.
int Digits(const QString& text, int base) {
  if (text.isEmpty()) return -1;
  int value = 0;
  for (const QChar c : text) {
    const char16_t u = c.toLower().unicode();
    const int digit = u >= u'0' && u <= u'9' ? u - u'0' : (u >= u'a' && u <= u'f' ? u - u'a' + 10 : -1);
    if (digit < 0 || digit >= base) return -1;
    value = qMin(value * base + digit, 0x100);
  }
  return value;
}

Field HexField(QString field) {
  if (field.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) field.remove(0, 2);
  const int value = Digits(field, 16);
  if (value < 0) return Field::NotAValue;
  if (value > 0xFF) return Field::AboveByte;
  return field.size() <= 2 ? Field::Fits : Field::NotAValue;
}

Field BinField(const QString& field) {
  const int value = Digits(field, 2);
  if (value < 0) return Field::NotAValue;
  if (value > 0xFF) return Field::AboveByte;
  return field.size() <= 8 ? Field::Fits : Field::NotAValue;
}

Field DecField(QString field) {
  if (field.startsWith(QLatin1Char('+'))) field.remove(0, 1);
  const std::string text = field.toStdString();
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || end != text.data() + text.size()) return Field::NotAValue;
  if (error == std::errc::result_out_of_range || value < -128 || value > 255) return Field::AboveByte;
  return error == std::errc() ? Field::Fits : Field::NotAValue;
}

bool RealField(QString field) {
  if (field.startsWith(QLatin1Char('+'))) field.remove(0, 1);
  const std::string text = field.toStdString();
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

Field Check(const QString& field, int32_t format) {
  switch (format) {
    case VTYPE_HEX:
      return HexField(field);
    case VTYPE_BIN:
      return BinField(field);
    case VTYPE_BOOL:
      return field.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                     field.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0
                 ? Field::Fits
                 : Field::NotAValue;
    case VTYPE_DEZ:
      return DecField(field);
    case VTYPE_REAL:
      return RealField(field) ? Field::Fits : Field::NotAValue;
    default:
      return Field::NotAValue;
  }
}

}  // namespace

QString OutputValueFault(const QString& text, int32_t format, int32_t bytes) {
  if (format == VTYPE_STR) {
    if (text.isEmpty()) return LngText("/Error/ErrValueEmpty");
    if (text.size() > bytes) return LngText("/Error/ErrValueTooMany").arg(text.size()).arg(qMax(0, bytes));
    return QString();
  }
  static const QRegularExpression separators(QStringLiteral("[@ ,;\\t\\n]+"));
  const QStringList fields = text.split(separators, Qt::SkipEmptyParts);
  if (fields.isEmpty()) return LngText("/Error/ErrValueEmpty");
  for (const QString& field : fields) {
    switch (Check(field, format)) {
      case Field::Fits:
        break;
      case Field::AboveByte:
        return LngText("/Error/ErrValueAboveByte").arg(field);
      case Field::NotAValue:
        return LngText("/Error/ErrValueNotANumber").arg(field);
    }
  }
  const qsizetype needed = fields.size() * (format == VTYPE_REAL ? 4 : 1);
  if (needed > bytes) return LngText("/Error/ErrValueTooMany").arg(needed).arg(qMax(0, bytes));
  return QString();
}
