#include "services/WindowHelpers.h"

#include <QLocale>

QString GetMenuWithAlt(const QString& caption) {
  QString text = caption;
  return text.replace(QLatin1Char('@'), QLatin1Char('&'));
}

QString GetSystemLocalInfo(int32_t type) {
  if (type != kLocaleEnglishLanguage) return {};
  const QLocale::Language language = QLocale::system().language();
  // The "C" locale of a bare system names no language.
  if (language == QLocale::C || language == QLocale::AnyLanguage) return {};
  return QLocale::languageToString(language);
}
