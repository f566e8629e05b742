// Trellan: configures, commissions and diagnoses PROFIBUS DP networks.
#include <QApplication>

#include "SplashScreen.h"
#include "busview/BusViewForm.h"
#include "catalog/TreLLANCatalog.h"
#include "dialogs/AboutForm.h"
#include "dialogs/LoadInfo.h"
#include "dialogs/module/PropertySlaveModule.h"
#include "mainwindow/HelpSeam.h"
#include "mainwindow/MainWindowStartup.h"
#include "mainwindow/TreLLAN.h"
#include "online/MonitorModifyForModules.h"
#include "project/ChangeNotes.h"
#include "project/ProjectLoading.h"
#include "services/ErrorDef.h"
#include "services/HeapTuning.h"
#include "services/Latin1TextGuard.h"
#include "services/PbCore.h"

int main(int argc, char* argv[]) {
  KeepFreedHeapForReuse();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Trellan"));
  // The start-up window closes before the main window opens; the program ends
  // by its own decision until the main window is shown.
  QApplication::setQuitOnLastWindowClosed(false);

  PbCore::Instance().SetFatalHandler(ErrorRuntimeDLL);
  InstallLatin1TextGuard();
  InstallBusView();
  InstallDeviceCatalog();
  InstallModuleMonitor();
  InstallModuleProperties();
  SetAboutWindow([](QWidget* owner) { AboutForm::ShowModal(owner); });
  // The notes of a change show over the window that made it.
  SetLoadInfoWindow([](const QStringList& lines, NotesOccasion occasion) {
    QWidget* maker = occasion == NotesOccasion::Change ? QApplication::activeWindow() : nullptr;
    LoadInfo::ShowMessages(lines, maker != nullptr ? maker : TreLLAN::Instance(), occasion);
  });
  WatchChangeNotes();

  SetStartupLoadProgressDisplay(&SplashScreen::ShowStartupLoadProgress);
  SplashScreen splash;
  if (!splash.LoadWindow()) return SplashScreen::kRefusedExitCode;
  return QApplication::exec();
}
