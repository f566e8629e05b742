// A project is unchanged from its load until the user changes it: opening a
// project file through the program, with its real bus views, catalog and
// load notes, writes nothing to the engine.
#include <QDialog>
#include <QtTest>

#include "BusViewFixture.h"
#include "BusViewTestHelpers.h"
#include "FirstModule.h"
#include "busview/StationClipboard.h"
#include "busview/StationRecords.h"
#include "project/ProjectLoading.h"
#include "project/ProjectWorkflow.h"
#include "services/FileDialogs.h"
#include "services/PbCoreMarks.h"

namespace {

struct SlaveOfType {
  int32_t address;
  const char* gsd;
};

// A master system in the engine: the demo master at `masterAddress` and the
// slaves given, each with the modules its GSD file names first.
bool AddMasterSystem(int16_t n, int32_t masterAddress, const QList<SlaveOfType>& slaves) {
  PbCore& core = PbCore::Instance();
  if (core.PBCORE_SetCurrentGSD_GetTreeViewPath(QStringLiteral("ZEPF0A1C.GSD")) != 1) return false;
  if (core.PBCORE_AddMaster(n, masterAddress, QStringLiteral("Ferrix master")) != 1) return false;
  for (const SlaveOfType& slave : slaves) {
    if (core.PBCORE_SetCurrentGSD_GetTreeViewPath(QString::fromLatin1(slave.gsd)) != 0) return false;
    if (core.PBCORE_AddSlave(n, slave.address, QStringLiteral("Station %1").arg(slave.address)) < 0) return false;
    if (!AddFirstModule(n, slave.address, QString::fromLatin1(slave.gsd))) return false;
  }
  return true;
}

bool SetMaster(int16_t n, int32_t id, const QString& value) {
  return PbCore::Instance().PBCORE_GetSetMasterProperty(n, id, PBCORE_PROPERTY_SET, value) >= 0;
}

}  // namespace

class ProjectOpenedTest : public QObject {
  Q_OBJECT

  std::unique_ptr<BusViewFixture> fx_;
  QStringList notes_;

  // Saves what the engine holds as the program saves it, closes it and
  // answers the file.
  QString SaveAndClose(const QString& name) {
    const QString folder = fx_->fx->DataFolder() + QStringLiteral("/projects");
    QDir().mkpath(folder);
    TheOpenProject().Renaming(folder + QLatin1Char('/') + name + QStringLiteral(".xml"));
    if (!SaveProjectPath(-1)) return {};
    const QString path = TheOpenProject().Path();
    if (PbCore::Instance().PBCORE_Project_Changed() != 0) return {};
    CloseProjectWindows(-1);
    BusViewFixture::ClearEngine();
    return path;
  }

  // Line1.xml (the report's fixture) in a project folder of its own, its
  // catalog folder the test's; empty when it cannot be made.
  QString Line1Copy() {
    const QString folder = fx_->fx->DataFolder() + QStringLiteral("/projects/Line1");
    const QString path = folder + QStringLiteral("/Line1.xml");
    QFile source(qEnvironmentVariable("TRELLAN_SOURCE_DIR") + QStringLiteral("/app/report/tests/data/Line1.xml"));
    if (!QDir().mkpath(folder) || !source.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = source.readAll();
    const QByteArray catalog = "<GSDPathName Value=\"/catalog\"/>";
    if (!bytes.contains(catalog)) return {};
    bytes.replace(catalog, "<GSDPathName Value=\"" + fx_->main->GSDPath.toUtf8() + "\"/>");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return {};
    return path;
  }

 private slots:
  void init() {
    fx_ = std::make_unique<BusViewFixture>();
    QVERIFY(fx_->Ready());
    notes_.clear();
    SetLoadInfoWindow([this](const QStringList& lines, NotesOccasion) { notes_ << lines; });
  }
  void cleanup() {
    SetLoadInfoWindow(nullptr);
    CloseProjectWindows(-1);
    fx_.reset();
  }

  // Every station type of the demo catalog, and the masters of each profile
  // and of hot standby, in projects the program saved.
  void anOpenedProjectIsUnchanged_data() {
    QTest::addColumn<QList<SlaveOfType>>("slaves");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("hotStandby");
    QTest::addColumn<int>("masterSystems");
    for (const char* gsd : {"ZEP0B10.GSD", "ZEP0B11.GSD", "ZEP0B12.GSD", "ZEP0B13.GSD"})
      QTest::newRow(gsd) << QList<SlaveOfType>{{3, gsd}} << QString() << QString() << 1;
    const QList<SlaveOfType> all{{3, "ZEP0B10.GSD"}, {4, "ZEP0B11.GSD"}, {5, "ZEP0B12.GSD"}, {6, "ZEP0B13.GSD"}};
    QTest::newRow("every type, two master systems") << all << QString() << QString() << 2;
    QTest::newRow("master alone") << QList<SlaveOfType>{} << QString() << QString() << 1;
    QTest::newRow("multi-master profile") << all << QStringLiteral("1") << QString() << 1;
    QTest::newRow("profile 2") << all << QStringLiteral("2") << QString() << 1;
    QTest::newRow("hot-standby master") << all << QString() << QStringLiteral("1") << 1;
  }
  void anOpenedProjectIsUnchanged() {
    QFETCH(QList<SlaveOfType>, slaves);
    QFETCH(QString, profile);
    QFETCH(QString, hotStandby);
    QFETCH(int, masterSystems);
    for (int16_t n = 1; n <= masterSystems; ++n) {
      QVERIFY(AddMasterSystem(n, n, slaves));
      if (!profile.isEmpty()) QVERIFY(SetMaster(n, PBMASTER_PROFILE, profile));
      if (!hotStandby.isEmpty()) QVERIFY(SetMaster(n, PBMASTER_HOT_STANDBY, hotStandby));
    }
    const QString path = SaveAndClose(QStringLiteral("Plant"));
    QVERIFY(!path.isEmpty());
    const QByteArray saved = [&] {
      QFile file(path);
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    // Opened as the recent list opens it.
    fx_->fx->SetValue("RecentFile1", path);
    QVERIFY(OpenExistingProject(QStringLiteral("RecentFile1"), fx_->main));
    QCOMPARE(WindowRegistry::Instance().OfType<BusViewForm>().size(), masterSystems);
    QCOMPARE(PbCore::Instance().PBCORE_Project_Changed(), 0);
    // Nor once the window has settled and each view has been the active one.
    for (BusViewForm* view : WindowRegistry::Instance().OfType<BusViewForm>()) {
      fx_->main->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->parentWidget()));
      QTest::qWait(50);
    }
    QCOMPARE(PbCore::Instance().PBCORE_Project_Changed(), 0);
    QCOMPARE(ProjectDiffersFromFile(), 0);
    QVERIFY(notes_.isEmpty());
    // Nothing to save: commands that use the file ask nothing.
    QCOMPARE(AskSaveProject(5, fx_->main), int16_t(6));
    QVERIFY(fx_->fx->boxes->shown.isEmpty());
    // And a save writes the file as it was.
    QVERIFY(SaveProjectPath(-1));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), saved);
  }

  // A project opened from another catalog folder replaces what the engine
  // held before it (master systems no window shows, as a view closed
  // without its project leaves them): the catalog change does not bring
  // that in line with the new folder, nor note it, and none of it stays
  // beside the project opened.
  void anOpenFromAnotherCatalogLeavesNothingOfTheProjectBefore() {
    QVERIFY(AddMasterSystem(1, 1, {{3, "ZEP0B10.GSD"}}));
    const QString path = SaveAndClose(QStringLiteral("Elsewhere"));
    QVERIFY(!path.isEmpty());
    // The same catalog in another folder, which the file names.
    const QString other = fx_->fx->DataFolder() + QStringLiteral("/other-catalog");
    QVERIFY(QDir().mkpath(other));
    for (const QString& name : QDir(fx_->main->GSDPath).entryList(QDir::Files))
      QVERIFY(QFile::copy(fx_->main->GSDPath + QLatin1Char('/') + name, other + QLatin1Char('/') + name));
    QByteArray bytes = [&] {
      QFile file(path);
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const QByteArray folder = "<GSDPathName Value=\"" + fx_->main->GSDPath.toUtf8() + "\"/>";
    QVERIFY(bytes.contains(folder));
    bytes.replace(folder, "<GSDPathName Value=\"" + other.toUtf8() + "\"/>");
    {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(bytes);
    }
    // Left in the engine without a window: a master system of the modular station.
    QVERIFY(AddMasterSystem(3, 1, {{4, "ZEP0B11.GSD"}}));

    fx_->fx->SetValue("RecentFile1", path);
    QVERIFY(OpenExistingProject(QStringLiteral("RecentFile1"), fx_->main));
    int32_t station = 0;
    QVERIFY(PbCore::Instance().PBCORE_GetMaster(3, &station, QString()) < 0);
    QVERIFY(PbCore::Instance().PBCORE_GetMaster(1, &station, QString()) >= 0);
    for (const QString& note : notes_) QVERIFY2(!note.contains(QStringLiteral("master system 3")), qPrintable(note));
    QCOMPARE(PbCore::Instance().PBCORE_Project_Changed(), 0);
  }

  // A project whose file holds bus times the load recalculates differs from
  // its file from the start: File > Open closes it only with the user's yes
  // to saving it, and writes nothing (neither the file nor a download
  // database) on any other answer.
  void closingARecalculatedProjectWritesNothingUnasked_data() {
    QTest::addColumn<QList<int>>("answers");  // to "close it?", then to "save it?"
    QTest::addColumn<bool>("written");
    QTest::newRow("No to saving") << QList<int>{MsgAnsYes, MsgAnsNo} << false;
    QTest::newRow("Cancel at saving") << QList<int>{MsgAnsYes, MsgAnsCancel} << false;
    QTest::newRow("No to closing") << QList<int>{MsgAnsNo} << false;
    QTest::newRow("Yes to saving") << QList<int>{MsgAnsYes, MsgAnsYes} << true;
  }
  void closingARecalculatedProjectWritesNothingUnasked() {
    QFETCH(QList<int>, answers);
    QFETCH(bool, written);
    QVERIFY(AddMasterSystem(1, 1, {{3, "ZEP0B10.GSD"}, {4, "ZEP0B11.GSD"}}));
    const QString path = SaveAndClose(QStringLiteral("Times"));
    QVERIFY(!path.isEmpty());
    QByteArray bytes = [&] {
      QFile file(path);
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const qsizetype ttr = bytes.indexOf("<mRecord_TTR Value=\"");
    QVERIFY(ttr > 0);
    const qsizetype valueStart = ttr + qstrlen("<mRecord_TTR Value=\"");
    bytes.replace(valueStart, bytes.indexOf('"', valueStart) - valueStart, "77");
    {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(bytes);
    }
    // The project folder as the user left it: the file and nothing else.
    QDir folder = QFileInfo(path).dir();
    for (const QString& other : folder.entryList(QDir::Files))
      if (other != QFileInfo(path).fileName()) QVERIFY(folder.remove(other));
    const auto folderState = [&] {
      QStringList state;
      for (const QFileInfo& info : folder.entryInfoList(QDir::Files, QDir::Name))
        state << info.fileName() + QLatin1Char(' ') + QString::number(info.size()) + QLatin1Char(' ') +
                     QString::number(info.lastModified().toMSecsSinceEpoch());
      return state;
    };

    // Opened through File > Open: the load writes nothing either.
    const QStringList atStart = folderState();
    QTest::qWait(20);  // a write now would change the time stamps
    ScriptedFileDialogs& dialogs = ScriptFileDialogs();
    dialogs.answers = {QStringList{path}};
    fx_->main->MenuFileOpen_Click();
    QVERIFY2(notes_.join(QLatin1Char('\n')).contains(QStringLiteral("recalculated")), qPrintable(notes_.join('\n')));
    QCOMPARE(ProjectDiffersFromFile(), 1);
    QCOMPARE(folderState(), atStart);

    ScriptedMessageBoxes& boxes = *fx_->fx->boxes;
    boxes.shown.clear();
    boxes.answers = answers;
    dialogs.answers.clear();  // the file dialog cancelled
    fx_->main->MenuFileOpen_Click();

    QStringList asked;
    for (const MessageBoxRequest& box : boxes.shown) asked << box.text;
    QCOMPARE(boxes.shown.size(), answers.size());
    QVERIFY(asked.first().contains(Text("/Question/CloseOpenOther")));
    if (answers.size() > 1) QVERIFY(asked.last().contains(Text("/Question/ProjectSaved")));
    if (written) {
      QVERIFY(folderState() != atStart);
    } else {
      QCOMPARE(folderState(), atStart);
    }
  }

  // Line1.xml, opened against the demo catalog, is marked, and its master
  // system "Line B" has a master without a GSD file, so it can have no
  // download database. Ctrl+S saves it all the same: one information box
  // names "Line B" and why, and "Line A" with its marks, no Save As opens, the project is saved (unchanged
  // from its file, first in the recent list) and reopens with the same marks.
  void aMarkedProjectSavesAndNamesTheMasterSystemsWithoutDatabase() {
    const QString path = Line1Copy();
    QVERIFY(!path.isEmpty());
    ScriptedFileDialogs& dialogs = ScriptFileDialogs();
    dialogs.answers = {QStringList{path}};
    fx_->main->MenuFileOpen_Click();
    QCOMPARE(TheOpenProject().Path(), path);
    const auto marks = [] {
      int count = 0;
      for (int32_t n = 1; n <= 16; ++n) count += static_cast<int>(MasterSystemMarks(PbCore::Instance(), n).size());
      return count;
    };
    const int marked = marks();
    QVERIFY(marked > 0);

    ScriptedMessageBoxes& boxes = *fx_->fx->boxes;
    boxes.shown.clear();
    dialogs.shown.clear();
    // The view's File > Save, as Ctrl+S in the view gives it.
    const QList<BusViewForm*> views = WindowRegistry::Instance().OfType<BusViewForm>();
    QVERIFY(!views.isEmpty());
    QAction* save = NamedMenuItem(views.front(), QStringLiteral("MenuFileSave"));
    QVERIFY(save != nullptr && save->isEnabled());
    save->trigger();

    QCOMPARE(boxes.shown.size(), 1);
    const MessageBoxRequest& told = boxes.shown.front();
    QCOMPARE(told.style & 0x70, int(MsgInformation));
    QVERIFY2(told.text.startsWith(Text("/Marks/SavedWithoutDownloadDatabase")), qPrintable(told.text));
    QVERIFY2(told.text.contains(QStringLiteral("\"Line B\": ")), qPrintable(told.text));
    // "Line A" could be written, but its stations break rules of their GSD
    // files: it gets no database either, and the box names it with its marks
    // as its bus view shows them, and says that the download waits for the mend.
    const std::vector<EngineMark> lineA = MasterSystemMarks(PbCore::Instance(), 1);
    QVERIFY(!lineA.empty());
    QVERIFY2(told.text.contains(QStringLiteral("\"Line A\": ") + Text("/Marks/SavedMarkedMasterSystem")),
             qPrintable(told.text));
    QVERIFY2(told.text.contains(QChar(13) + QStringLiteral("    ") + lineA.front().reason), qPrintable(told.text));
    QVERIFY2(told.text.endsWith(Text("/Marks/SavedDownloadAfterMend")), qPrintable(told.text));
    // Each line names its master system by the title alone, as the bus view
    // shows it: the engine's naming (number and title) is read, not shown.
    QVERIFY(!told.text.contains(QStringLiteral("BusNo")));
    for (const char* engineName : {"master system 1", "master system 2"})
      QVERIFY2(!told.text.contains(QLatin1String(engineName)), qPrintable(told.text));
    QVERIFY(dialogs.shown.isEmpty());
    QVERIFY(!TheOpenProject().Changed());
    QCOMPARE(ProjectDiffersFromFile(), 0);
    QCOMPARE(fx_->fx->Value("RecentFile1"), path);
    QVERIFY(QFileInfo(path).size() > 0);

    // Closed and opened again: the same marks.
    CloseProjectWindows(-1);
    BusViewFixture::ClearEngine();
    dialogs.answers = {QStringList{path}};
    fx_->main->MenuFileOpen_Click();
    QCOMPARE(TheOpenProject().Path(), path);
    QCOMPARE(marks(), marked);
  }

  // A project file the engine refuses (two stations at one address), chosen
  // in File > Open: the box that says so comes up over a main window that
  // draws, so that neither the closed file dialog nor the project closed
  // before it stays on the screen behind the box; the window draws after it.
  void aFileRefusedFromOpenIsToldOverADrawnWindow() {
    const QString path = Line1Copy();
    QVERIFY(!path.isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    QCOMPARE(bytes.count("<Address Value=\"7\"/>"), 1);
    bytes.replace("<Address Value=\"7\"/>", "<Address Value=\"5\"/>");
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    // A box as a real one is: a modal window of its own.
    struct ModalBoxes : MessageBoxHandler {
      QWidget* main = nullptr;
      QStringList seen;
      int Show(const MessageBoxRequest& request) override {
        QDialog box;
        box.setModal(true);
        box.show();
        seen << request.text.section(QChar(13), 0, 0) + QStringLiteral(" drawing %1").arg(main->updatesEnabled());
        box.hide();
        return DefaultAnswer(request.style);
      }
    };
    auto boxes = std::make_unique<ModalBoxes>();
    ModalBoxes* told = boxes.get();
    told->main = fx_->main;
    SetMessageBoxHandler(std::move(boxes));
    ScriptFileDialogs().answers = {QStringList{path}};
    fx_->main->MenuFileOpen_Click();
    QCOMPARE(told->seen, QStringList{Text("/Error/ErrFailedToOpen") + QStringLiteral(" drawing 1")});
    QVERIFY(fx_->main->updatesEnabled());
    QVERIFY(WindowRegistry::Instance().OfType<BusViewForm>().isEmpty());
    fx_->fx->boxes = &ScriptMessageBoxes();
  }

  // Line1.xml: station 5 of "Line A" cut and not pasted is in no master
  // system. Save names it and offers to put it back where it was (Yes), and
  // the file holds it; Close names it again after another cut: Cancel keeps
  // the project open with the station cut, No goes on without it to the save
  // question.
  void aCutStationIsNamedBeforeSaveAndClose() {
    const QString path = Line1Copy();
    QVERIFY(!path.isEmpty());
    ScriptFileDialogs().answers = {QStringList{path}};
    fx_->main->MenuFileOpen_Click();
    QCOMPARE(TheOpenProject().Path(), path);
    BusViewForm* view = nullptr;
    for (BusViewForm* candidate : WindowRegistry::Instance().OfType<BusViewForm>())
      if (candidate->PartsForTests().pbNo == 1) view = candidate;
    QVERIFY(view != nullptr);
    // The engine's order of the slaves aside: a station put back comes last.
    const auto sortedAddresses = [] {
      QStringList list = EngineAddresses(1).split(QLatin1Char('@'));
      list.sort();
      return list;
    };
    const QStringList addresses = sortedAddresses();
    QVERIFY(addresses.contains(QStringLiteral("5")));
    const auto cutStation5 = [view] {
      for (int i = 1; i <= view->PartsForTests().PicIndex; ++i) {
        const StationPicture* picture = view->Picture(i);
        if (picture == nullptr || !picture->tag || picture->tag->IsMaster() || picture->tag->address != 5) continue;
        view->NodeGlyph_GotFocus(static_cast<int16_t>(i));
        view->ProfibusPicPopUpCut_Click();
        return picture->tag->name;
      }
      return QString();
    };
    const QString name = cutStation5();
    QVERIFY(!name.isEmpty());
    QVERIFY(!EngineAddresses(1).split(QLatin1Char('@')).contains(QStringLiteral("5")));
    const QString question =
        Text("/Question/CutStationWaiting").arg(name, QStringLiteral("5"), BusTitle(view->PartsForTests(), *view));

    ScriptedMessageBoxes& boxes = *fx_->fx->boxes;
    boxes.shown.clear();
    boxes.answers = {MsgAnsYes, MsgAnsOk};
    QAction* save = NamedMenuItem(view, QStringLiteral("MenuFileSave"));
    QVERIFY(save != nullptr && save->isEnabled());
    save->trigger();
    QVERIFY(!boxes.shown.isEmpty());
    QVERIFY2(boxes.shown.front().text.startsWith(question), qPrintable(boxes.shown.front().text));
    QCOMPARE(sortedAddresses(), addresses);
    QVERIFY(!TheOpenProject().Changed());
    QCOMPARE(ProjectDiffersFromFile(), 0);

    // Close with the station cut again: Cancel stops with nothing closed.
    QVERIFY(!cutStation5().isEmpty());
    boxes.shown.clear();
    boxes.answers = {MsgAnsCancel};
    QCOMPARE(AskSaveProject(2, view), int16_t(AskSaveCancelled));
    QCOMPARE(boxes.shown.size(), 1);
    QVERIFY(boxes.shown.front().text.startsWith(question));
    QVERIFY(WindowRegistry::Instance().OfType<BusViewForm>().contains(view));
    QVERIFY(StationClipboard::WaitingCut().has_value());
    // No: the close goes on without it, and asks to save the change.
    boxes.shown.clear();
    boxes.answers = {MsgAnsNo, MsgAnsNo};
    QCOMPARE(AskSaveProject(2, view), int16_t(AskSaveNotSaved));
    QCOMPARE(boxes.shown.size(), 2);
    QVERIFY(boxes.shown.front().text.startsWith(question));
    QVERIFY(boxes.shown.back().text.contains(Text("/Question/ProjectSaved")));
    QVERIFY(WindowRegistry::Instance().OfType<BusViewForm>().isEmpty());
  }
};

QTEST_MAIN(ProjectOpenedTest)
#include "test_project_opened.moc"
