#include "mainwindow/TreLLAN.h"

#include "services/TrellanXml.h"
#include "services/WindowRegistry.h"

TreLLAN::TreLLAN(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("TreLLAN"));
  setAttribute(Qt::WA_DeleteOnClose);
  if (const auto title = Setting(QStringLiteral("TrellanTitel"))) setWindowTitle(*title + QLatin1Char(' '));
  resize(800, 600);
  WindowRegistry::Instance().Add(this);
}
