/*
 * Keeps the process-wide values in one function-local static, created on first use; a reset
 * assigns into that same object, so references taken earlier stay usable and see the start values.
 */
#include "services/AppGlobals.h"

#include <QCoreApplication>

namespace {
AppGlobals& Storage() {
  static AppGlobals globals;
  return globals;
}
}  // namespace

AppGlobals& Globals() {
  return Storage();
}

void ResetGlobalsForTests() {
  Storage() = AppGlobals{};
}

QString ProgramFolder() {
  const QString& override = Storage().ProgramFolderOverride;
  if (!override.isEmpty()) return override;
  return QCoreApplication::applicationDirPath();
}

QString ProgramFile(const QString& relative) {
  QString name = relative;
  name.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return ProgramFolder() + name;
}
