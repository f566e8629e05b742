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

QString ModuleWriteText(const QStringList& rows, int32_t outputLength, int32_t format, const QString& editedText) {
  if (outputLength <= 1) return editedText;
  QStringList entries;
  for (int32_t k = 0; k < outputLength; ++k) entries.append(k < rows.size() ? rows[k] : QString());
  if (format != VTYPE_STR) {
    entries.append(QString());
    return entries.join(QLatin1Char(';'));
  }
  // One character a byte, however the cell got its text: the engine refuses
  // a text longer than the module.
  QString text;
  text.reserve(outputLength);
  for (const QString& entry : entries) text.append(entry.isEmpty() ? QChar(0) : entry.at(0));
  return text;
}
