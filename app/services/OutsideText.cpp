/*
 * Prepares text so that Qt widgets show it literally. Where a text is both shortened and escaped,
 * ReadableBeginning cuts first, so no cut can split an entity or a doubled ampersand. WholeToolTip
 * alone does not shorten.
 */
#include "services/OutsideText.h"

#include <algorithm>

#include <QFontMetrics>
#include <QLabel>
#include <QTextDocument>

QString ReadableBeginning(const QString& text) {
  return ReadableBeginning(text, kShownTextLength);
}

QString ReadableBeginning(const QString& text, int length) {
  if (text.size() <= length) return text;
  qsizetype kept = length;
  // With length 200, a high surrogate at index 199 would lose its partner at 200, so only 199
  // characters stay before the ellipsis. A length of 0 must not read index -1.
  if (kept > 0 && text.at(kept - 1).isHighSurrogate()) --kept;
  return text.left(kept) + QChar(0x2026);
}

void SetPlainText(QLabel* label, const QString& text) {
  label->setTextFormat(Qt::PlainText);
  label->setText(ReadableBeginning(text));
}

QString PlainToolTip(const QString& text) {
  const QString shown = ReadableBeginning(text);
  if (shown.trimmed().isEmpty()) return QString();
  if (!Qt::mightBeRichText(shown)) return shown;
  return QStringLiteral("<p style='white-space:pre'>") + shown.toHtmlEscaped() + QStringLiteral("</p>");
}

QString PlainToolTipOfLines(const QStringList& lines) {
  QStringList shown;
  // The bound holds per line, so the joined text may exceed kShownTextLength.
  for (const QString& line : lines) shown << ReadableBeginning(line);
  const QString text = shown.join(QLatin1Char('\n'));
  if (text.trimmed().isEmpty()) return QString();
  if (!Qt::mightBeRichText(text)) return text;
  return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QString WholeToolTip(const QString& text) {
  if (text.trimmed().isEmpty()) return QString();
  const QStringList lines = text.split(QLatin1Char('\n'));
  // A line of exactly 80 characters still counts as narrow; one of 81 makes the whole tip wrap.
  const bool wide =
      std::any_of(lines.begin(), lines.end(), [](const QString& line) { return line.size() > kToolTipLineLength; });
  if (!wide && !Qt::mightBeRichText(text)) return text;
  // A tool tip in rich text wraps its lines; a plain one runs as wide as its
  // longest line, past the screen's edge.
  return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QString LiteralCaption(const QString& text) {
  QString caption = ReadableBeginning(text);
  return caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString NameCaption(const QString& text, const QFont& font) {
  const QFontMetrics metrics(font);
  // Measured before the ampersands double, since each pair is drawn as one character.
  QString caption =
      metrics.elidedText(ReadableBeginning(text), Qt::ElideRight, metrics.averageCharWidth() * kTypedNameLength);
  return caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
}
