/*
 * Routes help topics and the About box through two replaceable functions. Each starts out with a
 * built-in default, and the Show functions call whatever is in place at that moment.
 * CloseHelpWindows goes straight to the help service and does not pass through the replaceable
 * viewer.
 */
#include "mainwindow/HelpSeam.h"

#include <QCoreApplication>

#include "services/AppGlobals.h"
#include "services/Help.h"
#include "services/MessageBoxes.h"
#include "services/TrellanXml.h"

namespace {

// The program's help window shows the topic's page of the current language.
void ShowInHelpWindow(QWidget* owner, int contextId) {
  HelpService::Show(owner, contextId);
}

void ShowVersionBox(QWidget*) {
  const AppGlobals& g = Globals();
  const QChar cr(13);
  const QString text = g.AppTitle + cr + cr + LngText("/About/Version") + QLatin1Char(' ') +
                       QCoreApplication::applicationVersion() + cr + LngText("/About/RQVersion") + QLatin1Char(' ') +
                       g.EngineVersion;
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
  // Calling an empty std::function throws, so an empty viewer brings the default back;
  // SetAboutWindow does the same.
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
  HelpService::CloseWindows();
}
