#include "mainwindow/HelpSeam.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

#include "services/AppGlobals.h"
#include "services/Languages.h"
#include "services/MessageBoxes.h"
#include "services/TrellanXml.h"
#include "services/WindowRegistry.h"

namespace {

QPointer<QTextBrowser>& HelpWindow() {
  static QPointer<QTextBrowser> window;
  return window;
}

// The page of a topic in the current language's help folder; the folder's
// index where the topic has no page of its own.
void ShowInHelpWindow(QWidget*, int contextId) {
  const QString folder = CurrentHelpFolder();
  QString page = folder + QStringLiteral("/%1.html").arg(contextId);
  if (!QFileInfo(page).isFile()) page = folder + QStringLiteral("/index.html");
  QPointer<QTextBrowser>& window = HelpWindow();
  if (window.isNull()) {
    window = new QTextBrowser;
    window->setObjectName(QStringLiteral("frmHelp"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setOpenExternalLinks(false);
    window->resize(640, 520);
    WindowRegistry::Instance().Add(window);
  }
  window->setWindowTitle(Globals().AppTitle);
  window->setSource(QUrl::fromLocalFile(page));
  window->show();
  window->raise();
}

void ShowVersionBox(QWidget*) {
  const AppGlobals& g = Globals();
  const QChar cr(13);
  const QString text = g.AppTitle + cr + cr + Lng(QStringLiteral("/About/Version")).value_or(QString()) +
                       QLatin1Char(' ') + QCoreApplication::applicationVersion() + cr +
                       Lng(QStringLiteral("/About/RQVersion")).value_or(QString()) + QLatin1Char(' ') + g.EngineVersion;
  MsgBox(text, MsgInformation, Lng(QStringLiteral("/About/AboutTitel")).value_or(g.AppTitle));
}

HelpViewer& Viewer() {
  static HelpViewer viewer = ShowInHelpWindow;
  return viewer;
}

AboutWindow& About() {
  static AboutWindow about = ShowVersionBox;
  return about;
}

}  // namespace

void SetHelpViewer(HelpViewer viewer) {
  Viewer() = viewer ? std::move(viewer) : HelpViewer(ShowInHelpWindow);
}

void ShowHelpTopic(QWidget* owner, int contextId) {
  Viewer()(owner, contextId);
}

void SetAboutWindow(AboutWindow window) {
  About() = window ? std::move(window) : AboutWindow(ShowVersionBox);
}

void ShowAboutWindow(QWidget* owner) {
  About()(owner);
}

void CloseHelpWindows() {
  if (!HelpWindow().isNull()) HelpWindow()->close();
}
