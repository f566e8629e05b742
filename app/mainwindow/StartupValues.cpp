#include "mainwindow/StartupValues.h"

#include <QStringList>

#include <algorithm>

#include "services/Conversions.h"
#include "services/Processes.h"

int16_t MaxMastersFromSetting(const QString& text) {
  const double value = LeadingNumber(text);
  if (value <= 0) return 1;
  if (value > 16) return 16;
  // A value up to one half rounds to no master system at all, and a program
  // without one opens no bus view: the project holds at least one.
  return static_cast<int16_t>(std::max(1.0, RoundHalfEven(value)));
}

QString CatalogFolderCaption(const QString& prefix, const QString& folder) {
  const QStringList parts = folder.split(QLatin1Char('/'));
  if (parts.size() <= 3) return prefix + folder;
  return prefix + QStringLiteral(".../") + parts[parts.size() - 2] + QLatin1Char('/') + parts.back();
}

bool PreviousInstanceRunning() {
  ProcessControl& processes = Processes();
  const pid_t selfPid = processes.SelfPid();
  for (const ProcessEntry& entry : processes.List()) {
    if (entry.pid != selfPid && IsOwnInstance(processes, entry)) return true;
  }
  return false;
}
