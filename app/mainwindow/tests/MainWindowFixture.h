// A program folder with the shipped settings, languages, pictures and GSD
// files, a data folder of its own, scripted boxes and processes, and the
// built engine: the main window starts in it as in an installed program.
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>

#include <memory>

#include "TestFolder.h"
#include "mainwindow/CommandLine.h"
#include "mainwindow/TreLLAN.h"
#include "project/OpenProject.h"
#include "project/ProjectWorkflow.h"
#include "services/AppGlobals.h"
#include "services/Languages.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/Processes.h"
#include "services/Registry.h"
#include "services/TrellanXml.h"
#include "services/WindowRegistry.h"

// Processes as a test gives them; ending this process is only recorded.
class ScriptedProcesses : public ProcessControl {
 public:
  std::vector<ProcessEntry> entries;
  QList<int> exits;
  std::vector<ProcessEntry> List() override { return entries; }
  pid_t SelfPid() override { return 100; }
  uid_t SelfUid() override { return 1000; }
  QString SelfExecutable() override { return QStringLiteral("/opt/trellan/trellan"); }
  bool Terminate(pid_t) override { return true; }
  void ExitSelf(int code) override { exits.append(code); }
};

class MainWindowFixture {
 public:
  MainWindowFixture() {
    const QString built = BuiltProgramFolder();
    for (const char* sub : {"XML", "Pictures", "GSD"})
      CopyTree(built + QLatin1Char('/') + QLatin1String(sub), folder.Path() + QLatin1Char('/') + QLatin1String(sub));
    // The data folder lies beside the program folder, named in the settings.
    SetSetting("DefaultProjectPath", DataFolder());
    QFile::remove(RegistryFilePath());
    PbCore::Instance().SetLibraryPath(built + QStringLiteral("/libpbcore.so"));
    PbCore::Instance().SetResultOverride(nullptr);
    auto processes = std::make_unique<ScriptedProcesses>();
    this->processes = processes.get();
    SetProcessControl(std::move(processes));
    boxes = &ScriptMessageBoxes();
    WindowRegistry::Instance().ClearForTests();
    ResetLanguagesForTests();
    ResetProjectGlobalsForTests();
    SetCommandLineTextForTests(QString());
    TreLLAN::SetProgramQuit([this](int code) { quits.append(code); });
  }
  ~MainWindowFixture() {
    delete TreLLAN::Instance();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TreLLAN::SetProgramQuit(nullptr);
    SetCommandLineTextForTests(std::nullopt);
    PbCore::Instance().SetResultOverride(nullptr);
    SetProcessControl(nullptr);
    SetMessageBoxHandler(nullptr);
    WindowRegistry::Instance().ClearForTests();
    QFile::remove(RegistryFilePath());
  }

  QString DataFolder() const { return folder.Path() + QStringLiteral("/data"); }
  QString ProgramPath(const QString& relative) const { return folder.Path() + QLatin1Char('/') + relative; }

  // Replaces the text of one settings element (or removes the element).
  void SetSetting(const char* name, const QString& value, bool remove = false) {
    const QString path = ProgramPath(QStringLiteral("XML/Trellan.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    const QString tag = QString::fromLatin1(name);
    const QRegularExpression element(QStringLiteral("<%1>[^<]*</%1>|<%1/>").arg(tag));
    QVERIFY2(text.contains(element), name);
    text.replace(element, remove ? QString() : QStringLiteral("<%1>%2</%1>").arg(tag, value.toHtmlEscaped()));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
  }

  uint32_t Status() const { return ReadRegistryKey(QStringLiteral("Status"), RegNumber).toUInt(); }
  QString Value(const char* name) const { return ReadRegistryKey(QString::fromLatin1(name), RegText).toString(); }
  void SetValue(const char* name, const QVariant& value, int16_t type = RegText) {
    WriteRegistryKey(QString::fromLatin1(name), value, type);
  }

  // Runs what the start-up window does before it shows the main window, then
  // shows it (of `size` when one is given); answers the window, which may
  // already be closing.
  TreLLAN* Start(const QString& commandLine = {}, const QSize& size = {}) {
    SetCommandLineTextForTests(commandLine);
    AppGlobals& g = Globals();
    g.XmlRoot = QStringLiteral("/TRELLAN");
    if (!SetTrellanXmlDok()) return nullptr;
    g.InterfaceDllName = Setting(QStringLiteral("DLLName")).value_or(QString());
    g.VendorName = Setting(QStringLiteral("Vendor")).value_or(QString());
    auto* window = new TreLLAN();
    if (size.isValid()) window->resize(size);
    window->show();
    return window;
  }

  TestFolder folder;
  ScriptedProcesses* processes = nullptr;
  ScriptedMessageBoxes* boxes = nullptr;
  QList<int> quits;
};
