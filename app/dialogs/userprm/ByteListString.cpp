/*
 * Converts parameter bytes to and from two texts, the engine's decimal list and the hexadecimal
 * cell; the list parser skips stray characters, the cell parser rejects them.
 */
#include "dialogs/userprm/ByteListString.h"

#include <QStringList>

QString ByteListString(const QList<uint8_t>& bytes) {
  QString text;
  text.reserve(bytes.size() * 4);
  for (uint8_t b : bytes) text += QStringLiteral("%1@").arg(b, 3, 10, QLatin1Char('0'));
  return text;
}

QList<uint8_t> ParseByteListString(const QString& text) {
  QList<uint8_t> bytes;
  for (const QString& field : text.split(QLatin1Char('@'))) {
    QString digits;
    for (QChar c : field) {
      if (c.isDigit()) digits += c;
    }
    // The field after a closing "@" is empty, so "018@000@" ends here with 18 and 0.
    if (digits.isEmpty()) break;
    // Only the low eight bits stay: "256" becomes 0.
    bytes.append(static_cast<uint8_t>(digits.toULongLong() & 0xFF));
  }
  return bytes;
}

QString ByteCellText(uint8_t value) {
  return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

std::optional<uint8_t> ParseByteCell(const QString& text) {
  if (text.isEmpty() || text.size() > 8) return std::nullopt;
  bool ok = false;
  const uint value = text.toUInt(&ok, 16);
  if (!ok || value > 255) return std::nullopt;
  return static_cast<uint8_t>(value);
}
