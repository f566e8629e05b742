/*
 * Splits an engine answer into one text per grid row or into raw bytes, and joins a module's
 * bytes, with one row replaced, into the hexadecimal text that writes them back.
 */
#include "online/ModuleMonitorValues.h"

#include "online/MonitorWindowParts.h"

QStringList ModuleValueList(const QString& answer, int32_t length, int32_t format) {
  const QString text = length > 0 ? answer.left(length) : answer;
  QStringList values;
  if (text.isEmpty()) return values;
  if (format == VTYPE_STR) {
    for (const QChar c : text) values.append(QString(c));
    return values;
  }
  values = text.split(QLatin1Char(';'));
  if (values.size() > 1 && values.last().isEmpty()) values.removeLast();
  return values;
}

QByteArray ModuleAnswerBytes(const QString& answer, int32_t length) {
  QByteArray bytes;
  for (QString value : ModuleValueList(answer, length, VTYPE_HEX)) {
    value = value.trimmed();
    if (value.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) value.remove(0, 2);
    // A piece that is not hexadecimal converts to 0 and still takes its place, so later bytes keep
    // their offsets.
    bytes.append(static_cast<char>(value.toUInt(nullptr, 16) & 0xFF));
  }
  return bytes;
}

QString ModuleWriteText(QByteArray bytes, int row, int32_t format, const QByteArray& rowBytes) {
  // Row 3 starts at byte 2, or at byte 8 in the REAL format.
  const qsizetype first = qsizetype{row - 1} * (format == VTYPE_REAL ? 4 : 1);
  for (qsizetype i = 0; i < rowBytes.size() && first >= 0 && first + i < bytes.size(); ++i)
    bytes[first + i] = rowBytes[i];
  QStringList values;
  for (const char byte : bytes)
    values.append(QStringLiteral("0x") +
                  QString::number(static_cast<uint8_t>(byte), 16).toUpper().rightJustified(2, QLatin1Char('0')));
  return values.join(QLatin1Char(';'));
}
