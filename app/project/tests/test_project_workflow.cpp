// Opening, loading, saving and closing projects against the built engine,
// with scripted boxes, dialogs, catalog and bus views.
#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include "Patience.h"
#include "ProjectWorkflowFixture.h"
#include "dialogs/groups/GroupForm.h"
#include "project/ProjectWorkflow.h"

class ProjectWorkflowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<ProjectWorkflowFixture> f_;

  ScriptedMessageBoxes& Boxes() { return *f_->fx.boxes; }

  // Save, Print, Preview, Download or Monitor on the main toolbar.
  bool AnyProjectButtonEnabled() const {
    for (int n : {3, 5, 6, 8, 9}) {
      if (f_->main->ToolbarButton(n)->isEnabled()) return true;
    }
    return false;
  }

  QString SavedPlant() { return f_->SavedPlant(); }

 private slots:
  void init() {
    f_ = std::make_unique<ProjectWorkflowFixture>();
    QVERIFY(f_->Start());
  }
  void cleanup() { f_.reset(); }

  void saveAndReloadGiveTheSameProject() {
    const QString path = SavedPlant();
    // The engine keeps a project in a folder of its own name.
    QCOMPARE(path, f_->Saved("Plant/Plant.xml"));
    QCOMPARE(f_->fx.Value("RecentFile1"), path);
    QCOMPARE(f_->fx.Status() & 0x11u, 0x11u);
    QCOMPARE(PbCore::Instance().PBCORE_Project_Changed(), 0);

    CloseProjectWindows(-1);
    QCOMPARE(ProjectWorkflowFixture::UsedSlots(), 0);
    QVERIFY(TheOpenProject().Path().isEmpty());

    TheOpenProject().Opening(path);
    QCOMPARE(OpenLoadedXMLProject(0), int16_t(0));
    QCOMPARE(f_->built, (QList<int16_t>{1, 3}));
    QCOMPARE(PbCore::Instance().PBCORE_Project_Changed(), 0);
    QVERIFY(!ProjectGlobals().ProjectLoading);
    QVERIFY(!TheOpenProject().ReadOnly());
    QVERIFY(f_->main->OpenProject);
    // The catalog folder is the one the project names: nothing rebuilt.
    QCOMPARE(f_->catalog.builtFrom.size(), 1);
    QCOMPARE(f_->Views().size(), 2);
    QCOMPARE(f_->Views()[0]->windowTitle(), QStringLiteral("Line A"));
    QCOMPARE(f_->Views()[0]->slaves, int16_t(2));
    QVERIFY(f_->main->ToolbarButton(3)->isEnabled());

    // Saving again keeps the path inside the project's folder.
    QVERIFY(SaveProject(f_->main));
    QCOMPARE(TheOpenProject().Path(), path);
  }

  void aFailedSaveIsReportedAndNothingIsClosed() {
    QVERIFY(ProjectWorkflowFixture::AddMasterSystem(1, 2, {}));
    f_->AddView(1);
    // The project's file was saved before; its folder has become a plain
    // file since, below which the engine cannot write.
    QFile blocker(f_->Saved("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TheOpenProject().Saved(f_->Saved("blocker/Plant.xml"), true);
    f_->fx.SetValue("Status", 0x09u, RegNumber);
    f_->main->ToolbarButton(3)->setEnabled(true);

    Boxes().answers << MsgAnsYes;  // save the changes
    QCOMPARE(AskSaveProject(2, f_->main), int16_t(AskSaveCancelled));
    QCOMPARE(Boxes().shown.size(), 2);
    // The failure names the file and the system's reason, with the error icon.
    const QStringList lines = Boxes().shown[1].text.split(QChar(13));
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], LngText("/Error/ErrFailtToSave"));
    QCOMPARE(lines[2], f_->Saved("blocker/Plant.xml"));
    QVERIFY2(lines[3].contains(f_->Saved("blocker")) && lines[3].contains(QStringLiteral("Not a directory")),
             qPrintable(lines[3]));
    QCOMPARE(Boxes().shown[1].style, int(MsgCritical));
    // The engine's failure offered another name; the dialog was cancelled.
    QCOMPARE(f_->dialogs->shown.size(), 1);
    QCOMPARE(f_->Views().size(), 1);
    QCOMPARE(ProjectWorkflowFixture::UsedSlots(), 1);
    QCOMPARE(TheOpenProject().Path(), f_->Saved("blocker/Plant.xml"));
    QCOMPARE(f_->fx.Status() & 0x10u, 0u);
    QVERIFY(f_->fx.Value("RecentFile1").isEmpty());
  }

  // The questions the prompt can ask, each with its text, buttons and title.
  // "replace": open another project; "close": save before closing; "changed":
  // save the changed project (mode 5); "lost": the changes will be lost.
  static MessageBoxRequest Question(const QString& kind, const QString& fileName) {
    if (kind == QLatin1String("replace"))
      return {LngText("/Question/CloseOpenOther"), MsgYesNo | MsgQuestion, LngText("/Question/OpenNewProject")};
    if (kind == QLatin1String("close"))
      return {LngText("/Question/CloseProject") + QStringLiteral(": ") + fileName + QChar(13) +
                  LngText("/Question/ProjectSaved"),
              MsgYesNoCancel | MsgQuestion, Globals().AppTitle};
    if (kind == QLatin1String("changed"))
      return {fileName + QChar(13) + LngText("/Question/SaveChangedProject"), MsgYesNoCancel | MsgQuestion,
              Globals().AppTitle};
    if (kind == QLatin1String("lost"))
      return {fileName + QChar(13) + LngText("/Question/ProjectNotSaved"), MsgOkCancel | MsgQuestion,
              Globals().AppTitle};
    return {QStringLiteral("unknown question ") + kind, 0, {}};
  }

  // Mode × state × answers → result, questions asked, windows closed.
  void savePromptMatrix_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("saveEnabled");
    QTest::addColumn<bool>("named");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QString>("saveAs");  // "" cancels the dialog
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("questions");  // kinds of Question()
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    using A = QList<int>;
    using Q = QStringList;
    const QString replace = QStringLiteral("replace");
    const QString close = QStringLiteral("close");
    const QString changed = QStringLiteral("changed");
    const QString lost = QStringLiteral("lost");
    QTest::newRow("1 changed: Yes, No") << 1 << true << true << true << A{6, 7} << "" << 5 << Q{replace, close} << true
                                        << false;
    QTest::newRow("1 changed: Yes, Yes") << 1 << true << true << true << A{6, 6} << "" << 1 << Q{replace, close} << true
                                         << true;
    QTest::newRow("1 changed: Yes, Cancel")
        << 1 << true << true << true << A{6, 2} << "" << 3 << Q{replace, close} << false << false;
    QTest::newRow("1: No to replacing") << 1 << true << true << true << A{7} << "" << 3 << Q{replace} << false << false;
    QTest::newRow("1 unchanged: Yes") << 1 << false << true << true << A{6} << "" << 1 << Q{replace} << true << false;
    QTest::newRow("1 changed, Save off: OK")
        << 1 << true << false << true << A{1} << "" << 0 << Q{lost} << true << false;
    QTest::newRow("1 changed, Save off: Cancel")
        << 1 << true << false << true << A{2} << "" << 3 << Q{lost} << false << false;
    QTest::newRow("1 unchanged, Save off") << 1 << false << false << true << A{} << "" << 0 << Q{} << true << false;
    QTest::newRow("2 changed, Save off") << 2 << true << false << true << A{} << "" << 0 << Q{} << true << false;
    QTest::newRow("2 changed: Yes") << 2 << true << true << true << A{6} << "" << 0 << Q{close} << true << true;
    QTest::newRow("2 changed: No") << 2 << true << true << true << A{7} << "" << 5 << Q{close} << true << false;
    QTest::newRow("2 changed: Cancel") << 2 << true << true << true << A{2} << "" << 3 << Q{close} << false << false;
    QTest::newRow("2 unchanged") << 2 << false << true << true << A{} << "" << 0 << Q{} << true << false;
    QTest::newRow("2 untitled: Yes, Save As cancelled")
        << 2 << true << true << false << A{6} << "" << 3 << Q{close} << false << false;
    QTest::newRow("2 untitled: Yes, Save As done")
        << 2 << true << true << false << A{6} << "New.xml" << 0 << Q{close} << true << true;
    QTest::newRow("3 changed: Yes") << 3 << true << true << true << A{6} << "" << 0 << Q{close} << true << true;
    QTest::newRow("3 changed, Save off") << 3 << true << false << true << A{} << "" << 0 << Q{} << true << false;
    QTest::newRow("4 unchanged") << 4 << false << true << true << A{} << "" << 6 << Q{} << false << false;
    QTest::newRow("4 changed: Yes") << 4 << true << true << true << A{6} << "" << 4 << Q{close} << false << true;
    QTest::newRow("4 untitled: Yes, Save As done")
        << 4 << true << false << false << A{6} << "New.xml" << 0 << Q{close} << false << true;
    QTest::newRow("4 untitled: Yes, Save As cancelled")
        << 4 << true << true << false << A{6} << "" << 1 << Q{close} << false << false;
    QTest::newRow("4 changed: No") << 4 << true << true << true << A{7} << "" << 7 << Q{close} << false << false;
    QTest::newRow("4 changed: Cancel") << 4 << true << true << true << A{2} << "" << 1 << Q{close} << false << false;
    QTest::newRow("5 unchanged") << 5 << false << true << true << A{} << "" << 6 << Q{} << false << false;
    QTest::newRow("5 changed: Yes") << 5 << true << true << true << A{6} << "" << 0 << Q{changed} << false << true;
    QTest::newRow("5 changed: No") << 5 << true << true << true << A{7} << "" << 7 << Q{changed} << false << false;
    QTest::newRow("5 changed: Cancel") << 5 << true << true << true << A{2} << "" << 1 << Q{changed} << false << false;
    QTest::newRow("6 changed: No") << 6 << true << true << true << A{7} << "" << 5 << Q{close} << true << false;
    QTest::newRow("6 changed, Save off") << 6 << true << false << true << A{} << "" << 0 << Q{} << true << false;
    QTest::newRow("7 unchanged: Yes") << 7 << false << true << true << A{6} << "" << 1 << Q{replace} << true << false;
    QTest::newRow("7 changed: Yes, No") << 7 << true << true << true << A{6, 7} << "" << 5 << Q{replace, close} << true
                                        << false;
    QTest::newRow("7 changed, Save off: OK")
        << 7 << true << false << true << A{1} << "" << 0 << Q{lost} << true << false;
    QTest::newRow("7 changed, Save off: Cancel")
        << 7 << true << false << true << A{2} << "" << 3 << Q{lost} << false << false;
  }
  void savePromptMatrix() {
    QFETCH(int, mode);
    QFETCH(bool, changed);
    QFETCH(bool, saveEnabled);
    QFETCH(bool, named);
    QFETCH(QList<int>, answers);
    QFETCH(QString, saveAs);
    QFETCH(int, result);
    QFETCH(QStringList, questions);
    QFETCH(bool, closed);
    QFETCH(bool, saved);

    QVERIFY(ProjectWorkflowFixture::AddMasterSystem(1, 2, {{5, "ZEP0B10.GSD"}}));
    if (named) {
      TheOpenProject().Renaming(f_->Saved("Plant.xml"));
      QVERIFY(SaveProjectPath(-1));
    }
    if (changed) QVERIFY(ProjectWorkflowFixture::AddMasterSystem(2, 1, {}));
    QCOMPARE(PbCore::Instance().PBCORE_Project_Changed(), changed ? 1 : 0);
    f_->AddView(1, 1);
    const QString pathBefore = TheOpenProject().Path();
    QCOMPARE(pathBefore.section(QLatin1Char('/'), -1), named ? QStringLiteral("Plant.xml") : QString());
    // A project without a file is named as the caption names it.
    const QString fileName = named ? QStringLiteral("Plant.xml") : LngText("/TrellanUntitled");
    f_->main->ToolbarButton(3)->setEnabled(saveEnabled);
    f_->fx.SetValue("Status", 1u, RegNumber);
    Boxes().answers = answers;
    if (!saveAs.isEmpty()) f_->dialogs->answers << QStringList{f_->Saved(saveAs)};

    QCOMPARE(int(AskSaveProject(int16_t(mode), f_->main)), result);

    // Every question with its own text, buttons and title, in order.
    QCOMPARE(Boxes().shown.size(), questions.size());
    for (qsizetype i = 0; i < questions.size(); ++i) {
      const MessageBoxRequest expected = Question(questions[i], fileName);
      const MessageBoxRequest& asked = Boxes().shown[i];
      QCOMPARE(asked.text, expected.text);
      QCOMPARE(asked.style, expected.style);
      QCOMPARE(asked.title, expected.title);
    }
    QCOMPARE(f_->Views().isEmpty(), closed);
    QCOMPARE(ProjectWorkflowFixture::UsedSlots() == 0, closed);
    if (closed)
      QVERIFY(TheOpenProject().Path().isEmpty());
    else if (!saved)
      QCOMPARE(TheOpenProject().Path(), pathBefore);
    QCOMPARE((f_->fx.Status() & 0x10u) != 0, saved);
    // Refusing to replace the project ends before the change test. Its outcome
    // stays with a project that stays open; a closed project has none.
    if (questions != QStringList{QStringLiteral("replace")} || result != 3)
      QCOMPARE(TheOpenProject().Changed(), changed && !closed);
  }

  void savePromptEdges() {
    // Only the main window loaded: nothing asked, nothing closed.
    TheOpenProject().Renaming(QStringLiteral("/p/Plant.xml"));
    QCOMPARE(AskSaveProject(1, f_->main), int16_t(0));
    QVERIFY(Boxes().shown.isEmpty());
    QCOMPARE(TheOpenProject().Path(), QStringLiteral("/p/Plant.xml"));

    // A command-line project makes replacing need no question.
    QVERIFY(ProjectWorkflowFixture::AddMasterSystem(1, 2, {}));
    TheOpenProject().Renaming(f_->Saved("Plant.xml"));
    QVERIFY(SaveProjectPath(-1));
    f_->AddView(1);
    f_->main->ToolbarButton(3)->setEnabled(true);
    TheOpenProject().ReopenAfterCatalogSwitch(TheOpenProject().Path());
    QCOMPARE(AskSaveProject(7, f_->main), int16_t(1));
    QVERIFY(Boxes().shown.isEmpty());
    QVERIFY(f_->Views().isEmpty());
    TheOpenProject().ReopenAfterCatalogSwitch(QString());

    // A read-only project answered Yes goes to Save As, named as it is.
    QVERIFY(ProjectWorkflowFixture::AddMasterSystem(1, 2, {{4, "ZEP0B10.GSD"}}));
    TheOpenProject().Renaming(f_->Saved("Plant/Plant.xml"));
    TheOpenProject().LoadStarted(true);
    Boxes().answers << MsgAnsYes;
    QCOMPARE(AskSaveProject(4, f_->main), int16_t(1));
    QCOMPARE(f_->dialogs->shown.size(), 1);
    QCOMPARE(f_->dialogs->shown[0].fileName, QStringLiteral("Plant.xml"));
  }

  // A project that has never been saved is new, whatever file was saved
  // before it: closing it asks, and names it as the caption does.
  void anUntitledProjectAsksBeforeItCloses() {
    QVERIFY(ProjectWorkflowFixture::AddMasterSystem(1, 2, {{5, "ZEP0B10.GSD"}}));
    TheOpenProject().Renaming(f_->Saved("S5.xml"));
    QVERIFY(SaveProjectPath(-1));
    CloseProjectWindows(-1);
    // New, and the same master system again.
    TheOpenProject().Created(false);
    QVERIFY(ProjectWorkflowFixture::AddMasterSystem(1, 2, {{5, "ZEP0B10.GSD"}}));
    f_->AddView(1, 1);
    f_->main->ToolbarButton(3)->setEnabled(true);
    QCOMPARE(f_->main->windowTitle(), LngText("/TrellanUntitled"));
    // Whatever the engine compares the project with.
    PbCore::Instance().SetResultOverride([](const char* name) -> std::optional<int32_t> {
      if (qstrcmp(name, "PBCORE_Project_Changed") == 0) return 0;
      return std::nullopt;
    });
    QCOMPARE(ProjectDiffersFromFile(), 1);

    // Open: the question to replace it, then the question to save it.
    Boxes().answers << MsgAnsYes << MsgAnsCancel;
    QCOMPARE(AskSaveProject(7, f_->main), int16_t(AskSaveCancelled));
    QCOMPARE(Boxes().shown.size(), 2);
    QCOMPARE(Boxes().shown[1].text, LngText("/Question/CloseProject") + QStringLiteral(": ") + f_->main->windowTitle() +
                                        QChar(13) + LngText("/Question/ProjectSaved"));
    QCOMPARE(f_->Views().size(), 1);
    // A command that uses the file names it the same way.
    Boxes().answers << MsgAnsCancel;
    QCOMPARE(AskSaveProject(5, f_->main), int16_t(1));
    QCOMPARE(Boxes().shown[2].text, f_->main->windowTitle() + QChar(13) + LngText("/Question/SaveChangedProject"));

    // Without a master system there is nothing to lose.
    ProjectWorkflowFixture::RemoveMasters();
    QCOMPARE(ProjectDiffersFromFile(), 0);
    PbCore::Instance().SetResultOverride(nullptr);
  }

  void saveAsStartsBesideTheProjectFolderAndRefusesQuotes() {
    QVERIFY(ProjectWorkflowFixture::AddMasterSystem(1, 2, {}));
    TheOpenProject().Renaming(f_->Saved("Halle.xml"));
    QVERIFY(SaveProjectPath(-1));
    QCOMPARE(TheOpenProject().Path(), f_->Saved("Halle/Halle.xml"));
    // The dialog starts in the folder that holds the project folders.
    f_->dialogs->answers << QStringList{f_->Saved("My \"big\" plant.xml")} << QStringList{};
    QVERIFY(!SaveProjectAs(f_->main));
    QCOMPARE(f_->dialogs->shown[0].folder, f_->fx.folder.Path());
    QCOMPARE(f_->dialogs->shown[0].fileName, QStringLiteral("Halle.xml"));
    // A name with quotes is refused whole, not cut; the next dialog offers it without them.
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].text, LngText("/Error/ErrProjectNameQuote") + QStringLiteral("\r\rMy \"big\" plant.xml"));
    QCOMPARE(Boxes().shown[0].style, int(MsgCritical));
    QCOMPARE(f_->dialogs->shown.size(), 2);
    QCOMPARE(f_->dialogs->shown[1].fileName, QStringLiteral("My big plant.xml"));
    QCOMPARE(TheOpenProject().Path(), f_->Saved("Halle/Halle.xml"));
    QVERIFY(!QFileInfo::exists(f_->Saved("My \"big\" plant")));
    // A second project saved from here lands beside the first.
    f_->dialogs->answers << QStringList{f_->fx.folder.Path() + QStringLiteral("/Halle3.xml")};
    QVERIFY(SaveProjectAs(f_->main));
    QCOMPARE(TheOpenProject().Path(), f_->Saved("Halle3/Halle3.xml"));
  }

  void saveAsDialog() {
    QVERIFY(ProjectWorkflowFixture::AddMasterSystem(1, 2, {}));
    TheOpenProject().Started(f_->Saved("projects"));
    // Untitled: "*.xml" in the default folder.
    QVERIFY(SaveProject(f_->main) == false);
    QCOMPARE(f_->dialogs->shown.size(), 1);
    QCOMPARE(f_->dialogs->shown[0].fileName, QStringLiteral("*.xml"));
    QCOMPARE(f_->dialogs->shown[0].folder, f_->Saved("projects"));

    // A read-only copy inside the folder of the name: refused, "Planta.xml" proposed.
    QDir().mkpath(f_->Saved("Plant"));
    QFile existing(f_->Saved("Plant/Plant.xml"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("x");
    existing.close();
    QFile::setPermissions(existing.fileName(), QFileDevice::ReadOwner);
    f_->dialogs->shown.clear();
    f_->dialogs->answers << QStringList{f_->Saved("Plant.xml")} << QStringList{};
    QVERIFY(!SaveProjectAs(f_->main));
    QCOMPARE(Boxes().shown.size(), 1);
    // Said to be read-only and not replaced, with no question.
    QCOMPARE(Boxes().shown[0].text, LngText("/Question/FileReadOnlyNotReplaced") + QStringLiteral("\rPlant.xml"));
    QCOMPARE(Boxes().shown[0].style, int(MsgOkOnly));
    QCOMPARE(f_->dialogs->shown.size(), 2);
    QCOMPARE(f_->dialogs->shown[1].fileName, QStringLiteral("Planta.xml"));
    // The last chosen project's folder's parent is where the next dialog starts.
    QCOMPARE(f_->dialogs->shown[1].folder, f_->fx.folder.Path() + QLatin1Char('/'));
    QCOMPARE(existing.size(), 1);

    // Writable again: the overwrite question; No asks again, Yes saves.
    QFile::setPermissions(existing.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Boxes().shown.clear();
    Boxes().answers << MsgAnsNo << MsgAnsYes;
    f_->dialogs->answers << QStringList{f_->Saved("Plant.xml")} << QStringList{f_->Saved("Plant.xml")};
    f_->fx.SetValue("Status", 1u, RegNumber);
    QVERIFY(SaveProjectAs(f_->main));
    QCOMPARE(Boxes().shown.size(), 2);
    // Asked once, naming the file.
    QCOMPARE(Boxes().shown[0].text, LngText("/Question/FileExist") + QStringLiteral("\rPlant.xml"));
    QCOMPARE(TheOpenProject().Path(), f_->Saved("Plant/Plant.xml"));
    QVERIFY(existing.size() > 1);
    QCOMPARE(f_->main->windowTitle(), Globals().AppTitle + QStringLiteral("- Plant"));
    // The overwrite branch leaves the status word to its caller.
    QCOMPARE(f_->fx.Status(), 1u);
    QCOMPARE(PbCore::Instance().PBCORE_Project_Changed(), 0);
  }

  void projectPathsWithAtAreRefused() {
    QStringList calls;
    PbCore::Instance().SetResultOverride([&calls](const char* name) -> std::optional<int32_t> {
      calls << QString::fromLatin1(name);
      return std::nullopt;
    });
    TheOpenProject().Opening(f_->Saved("a@b.xml"));
    QCOMPARE(OpenLoadedXMLProject(0), int16_t(2));
    QVERIFY(!calls.contains(QStringLiteral("PBCORE_LoadXML_GSDPath")));
    QVERIFY(!calls.contains(QStringLiteral("PBCORE_LoadXML")));
    QVERIFY(Boxes().shown[0].text.startsWith(LngText("/Error/ErrProjectPathAt")));

    Boxes().shown.clear();
    QVERIFY(!SaveProjectPath(-1));
    QVERIFY(!calls.contains(QStringLiteral("PBCORE_SaveXML")));
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(f_->dialogs->shown.size(), 1);
    PbCore::Instance().SetResultOverride(nullptr);
  }

  void aSecondLoadIsRefusedAndTheGuardStays() {
    ProjectGlobals().ProjectLoading = true;
    TheOpenProject().Opening(f_->Saved("Plant.xml"));
    QCOMPARE(OpenLoadedXMLProject(0), int16_t(0));
    QVERIFY(ProjectGlobals().ProjectLoading);
    QVERIFY(Boxes().shown.isEmpty());
  }

  void loadFailures() {
    // No path.
    QCOMPARE(OpenLoadedXMLProject(0), int16_t(1));
    QCOMPARE(Boxes().shown[0].text, LngText("/Error/ErrNoFileToOpen"));
    // A missing file counts as read-only and cannot be opened.
    Boxes().shown.clear();
    TheOpenProject().Opening(f_->Saved("Missing.xml"));
    QCOMPARE(OpenLoadedXMLProject(0), int16_t(2));
    QVERIFY(TheOpenProject().ReadOnly());
    // Each failure names the file and the reason, with the error icon.
    QCOMPARE(Boxes().shown[0].text, LngText("/Error/ErrFailedToOpen") + QStringLiteral("\r\r") +
                                        f_->Saved("Missing.xml") + QStringLiteral("\rcannot open project file ") +
                                        f_->Saved("Missing.xml") + QStringLiteral(" : No such file or directory"));
    QCOMPARE(Boxes().shown[0].style, int(MsgCritical));
    QVERIFY(!ProjectGlobals().ProjectLoading);

    // A project file cut short.
    TheOpenProject().LoadStarted(false);
    const QString saved = SavedPlant();
    QVERIFY(!saved.isEmpty());
    CloseProjectWindows(-1);
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.resize(file.size() / 2));
    file.close();
    Boxes().shown.clear();
    TheOpenProject().Opening(saved);
    QCOMPARE(OpenLoadedXMLProject(0), int16_t(2));
    QCOMPARE(Boxes().shown.size(), 1);
    const QStringList lines = Boxes().shown[0].text.split(QChar(13));
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], LngText("/Error/ErrFailedToOpen"));
    QCOMPARE(lines[2], saved);
    QVERIFY2(lines[3].contains(QStringLiteral("not well-formed")), qPrintable(lines[3]));
    QCOMPARE(Boxes().shown[0].style, int(MsgCritical));
  }

  // Save over a file that another program changed since the project was
  // opened from it asks first, whatever the change: one letter in the same
  // second, size and time stamp kept, too. Yes overwrites, No keeps the file
  // and saves under another name, Cancel saves nothing. A file gone meanwhile
  // is written again; one made read-only is never replaced.
  void saveOverAFileChangedElsewhere_data() {
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<int>("answer");  // to the question; 0: no question
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("underOtherName");
    QTest::newRow("unchanged") << "nothing" << 0 << true << false;
    QTest::newRow("changed, overwrite") << "edited" << int(MsgAnsYes) << true << false;
    QTest::newRow("changed, another name") << "edited" << int(MsgAnsNo) << true << true;
    QTest::newRow("changed, cancel") << "edited" << int(MsgAnsCancel) << false << false;
    QTest::newRow("same size and second, overwrite") << "same size" << int(MsgAnsYes) << true << false;
    QTest::newRow("same size and second, another name") << "same size" << int(MsgAnsNo) << true << true;
    QTest::newRow("deleted meanwhile") << "deleted" << 0 << true << false;
    QTest::newRow("made read-only") << "read-only" << 0 << true << true;
  }
  void saveOverAFileChangedElsewhere() {
    QFETCH(QString, meanwhile);
    QFETCH(int, answer);
    QFETCH(bool, saved);
    QFETCH(bool, underOtherName);
    const QString path = SavedPlant();
    QVERIFY(!path.isEmpty());
    CloseProjectWindows(-1);
    TheOpenProject().Opening(path);
    QCOMPARE(OpenLoadedXMLProject(0), int16_t(0));
    TheOpenProject().Opened(ProjectCaption::kTitled);
    const auto read = [](const QString& file) {
      QFile in(file);
      return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    const auto write = [](const QString& file, const QByteArray& bytes) {
      QFile out(file);
      return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
    };
    const QByteArray ours = read(path);
    QVERIFY(ours.contains("\"Line A\""));

    // What another program does meanwhile, as sed -i would.
    QByteArray theirs = ours;
    if (meanwhile == QLatin1String("edited")) {
      theirs.replace("\"Line A\"", "\"Line A EXTERNAL\"");
      QVERIFY(write(path, theirs));
    } else if (meanwhile == QLatin1String("same size")) {
      const QDateTime stamp = QFileInfo(path).lastModified();
      theirs.replace("\"Line A\"", "\"Line X\"");
      QCOMPARE(theirs.size(), ours.size());
      QVERIFY(write(path, theirs));
      QFile stamped(path);
      QVERIFY(stamped.open(QIODevice::ReadWrite));
      QVERIFY(stamped.setFileTime(stamp, QFileDevice::FileModificationTime));
      stamped.close();
      QCOMPARE(QFileInfo(path).lastModified(), stamp);
    } else if (meanwhile == QLatin1String("deleted")) {
      QVERIFY(QFile::remove(path));
    } else if (meanwhile == QLatin1String("read-only")) {
      QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    }

    if (answer != 0) Boxes().answers << answer;
    const QString other = f_->Saved("Other.xml");
    f_->dialogs->answers << QStringList{other};
    QCOMPARE(SaveProject(f_->main), saved);

    if (answer != 0) {
      QCOMPARE(Boxes().shown.size(), 1);
      QCOMPARE(Boxes().shown[0].text, LngText("/Question/FileChangedElsewhere") + QChar(13) + path + QChar(13) +
                                          QChar(13) + LngText("/Question/FileChangedOverwrite"));
      QCOMPARE(Boxes().shown[0].style, int(MsgYesNoCancel | MsgExclamation | MsgDefaultButton2));
      QCOMPARE(Boxes().shown[0].title, LngText("/Question/FileChangedTitle"));
    } else if (meanwhile == QLatin1String("read-only")) {
      QCOMPARE(Boxes().shown.size(), 1);
      QCOMPARE(Boxes().shown[0].text, LngText("/Question/FileReadOnlyNotReplaced") + QChar(13) + path);
    } else {
      QCOMPARE(Boxes().shown.size(), 0);
    }
    // Another name comes from the save dialog, the only one shown; it
    // starts in the folder of the file kept, under its name.
    QCOMPARE(f_->dialogs->shown.size(), underOtherName ? 1 : 0);
    if (underOtherName) {
      QCOMPARE(f_->dialogs->shown[0].folder, QFileInfo(path).path());
      QCOMPARE(f_->dialogs->shown[0].fileName, QFileInfo(path).fileName());
    }
    const bool overwritten = saved && !underOtherName;
    QCOMPARE(read(path), overwritten ? ours : theirs);
    QCOMPARE(TheOpenProject().Path(), underOtherName ? f_->Saved("Other/Other.xml") : path);
    if (underOtherName) QVERIFY(read(TheOpenProject().Path()).contains("\"Line A\""));

    // Saved, the file holds the project's bytes again: the next Save asks
    // nothing.
    if (!saved) return;
    Boxes().shown.clear();
    QVERIFY(SaveProject(f_->main));
    QCOMPARE(Boxes().shown.size(), 0);
  }

  // Save As onto a file that was never this project's: an empty one counts
  // as absent, one with bytes is confirmed by the overwrite question; neither
  // is asked about as changed by another program, and each is written.
  void saveAsOntoAnotherFileAsksNoChangedQuestion_data() {
    QTest::addColumn<QByteArray>("there");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("another project's file") << QByteArray("<?xml version=\"1.0\"?><Other/>");
  }
  void saveAsOntoAnotherFileAsksNoChangedQuestion() {
    QFETCH(QByteArray, there);
    const QString path = SavedPlant();
    QVERIFY(!path.isEmpty());
    CloseProjectWindows(-1);
    TheOpenProject().Opening(path);
    QCOMPARE(OpenLoadedXMLProject(0), int16_t(0));
    TheOpenProject().Opened(ProjectCaption::kTitled);
    QVERIFY(QDir().mkpath(f_->Saved("Z")));
    const QString target = f_->Saved("Z/Z.xml");
    QFile file(target);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(there), there.size());
    file.close();
    Boxes().shown.clear();
    if (!there.isEmpty()) Boxes().answers << MsgAnsYes;
    f_->dialogs->answers << QStringList{target};
    QVERIFY(SaveProjectAs(f_->main));
    QCOMPARE(Boxes().shown.size(), there.isEmpty() ? 0 : 1);
    if (!there.isEmpty()) QCOMPARE(Boxes().shown[0].text, LngText("/Question/FileExist") + QStringLiteral("\rZ.xml"));
    QCOMPARE(f_->dialogs->shown.size(), 1);
    QCOMPARE(TheOpenProject().Path(), target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("\"Line A\""));
    file.close();
    // Now the project's own file: a Save asks nothing.
    Boxes().shown.clear();
    QVERIFY(SaveProject(f_->main));
    QCOMPARE(Boxes().shown.size(), 0);
  }

  void aReadOnlyProjectFile() {
    const QString path = SavedPlant();
    QVERIFY(!path.isEmpty());
    CloseProjectWindows(-1);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    f_->fx.SetValue("RecentFile2", path);
    f_->fx.SetValue("RecentFile1", f_->Saved("Other.xml"));
    QVERIFY(OpenExistingProject(QStringLiteral("RecentFile2"), f_->main));
    QVERIFY(TheOpenProject().ReadOnly());
    QCOMPARE(f_->main->windowTitle(), Globals().AppTitle + QStringLiteral("- Plant ") + LngText("/ReadOnly"));
    QCOMPARE(f_->fx.Status(), 1u);
    // Save goes to Save As with the file's name; the file is left alone.
    const QByteArray before = [&] {
      QFile file(path);
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    f_->main->ToolbarButton(3)->setEnabled(true);
    QVERIFY(!SaveProject(f_->main));
    QCOMPARE(f_->dialogs->shown.last().fileName, QStringLiteral("Plant.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
  }

  // Save As gives a read-only project a file it can write: the caption drops
  // the mark and the next Save writes that file without asking for a name.
  void saveAsMakesAReadOnlyProjectWritable() {
    const QString path = SavedPlant();
    QVERIFY(!path.isEmpty());
    CloseProjectWindows(-1);
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    f_->fx.SetValue("RecentFile1", path);
    QVERIFY(OpenExistingProject(QStringLiteral("RecentFile1"), f_->main));
    QVERIFY(f_->main->windowTitle().endsWith(LngText("/ReadOnly")));
    const QByteArray original = [&] {
      QFile file(path);
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    f_->dialogs->answers << QStringList{f_->Saved("Copy.xml")};
    QVERIFY(SaveProjectAs(f_->main));
    const QString copy = f_->Saved("Copy/Copy.xml");
    QCOMPARE(TheOpenProject().Path(), copy);
    QVERIFY(!TheOpenProject().ReadOnly());
    QCOMPARE(f_->main->windowTitle(), Globals().AppTitle + QStringLiteral("- Copy"));

    // A change, then Save: written to the copy, no dialog.
    QVERIFY(ProjectWorkflowFixture::AddMasterSystem(2, 1, {}, QStringLiteral("Line B")));
    QCOMPARE(PbCore::Instance().PBCORE_Project_Changed(), 1);
    const qsizetype dialogsBefore = f_->dialogs->shown.size();
    QVERIFY(SaveProject(f_->main));
    QCOMPARE(f_->dialogs->shown.size(), dialogsBefore);
    QCOMPARE(PbCore::Instance().PBCORE_Project_Changed(), 0);
    QFile written(copy);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll().contains("\"Line B\""));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), original);
  }

  void openingFromTheRecentList() {
    // An empty entry does nothing at all.
    f_->fx.SetValue("Status", 0x11u, RegNumber);
    QVERIFY(!OpenExistingProject(QStringLiteral("RecentFile3"), f_->main));
    QVERIFY(Boxes().shown.isEmpty());
    QCOMPARE(f_->fx.Status(), 0x11u);

    // A missing or empty file: the message, and the error stays in the status word.
    QFile empty(f_->Saved("Line 4.xml"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    for (const QString& path : {f_->Saved("Gone.xml"), f_->Saved("Line 4.xml")}) {
      Boxes().shown.clear();
      f_->fx.SetValue("RecentFile1", path);
      f_->fx.SetValue("Status", 0x19u, RegNumber);
      QVERIFY(!OpenExistingProject(QStringLiteral("RecentFile1"), f_->main));
      QCOMPARE(Boxes().shown.size(), 1);
      QCOMPARE(Boxes().shown[0].text, path + QLatin1Char(' ') + LngText("/Error/ErrFileExistNoMore"));
      QVERIFY(TheOpenProject().Path().isEmpty());
      QCOMPARE(f_->fx.Status(), 0x21Du);
      QCOMPARE(f_->fx.Value("RecentFile1"), path);
      // Nothing is open: nothing to save, print, download or monitor.
      QVERIFY(!AnyProjectButtonEnabled());
    }
    // A file that is there but is no project: the loader's message, and the
    // commands stay off as well.
    const QString broken = f_->Saved("Broken.xml");
    QFile garbage(broken);
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a project");
    garbage.close();
    f_->fx.SetValue("RecentFile2", broken);
    Boxes().shown.clear();
    QVERIFY(!OpenExistingProject(QStringLiteral("RecentFile2"), f_->main));
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(f_->fx.Status(), 0x21Du);
    QVERIFY(!AnyProjectButtonEnabled());

    // The open project's own entry loads nothing.
    const QString path = SavedPlant();
    f_->fx.SetValue("Status", 0x19u, RegNumber);
    QVERIFY(OpenExistingProject(QStringLiteral("RecentFile1"), f_->main));
    QVERIFY(f_->built.isEmpty());
    QCOMPARE(f_->fx.Status(), 1u);

    // Another project file: loaded, captioned by its name.
    CloseProjectWindows(-1);
    QVERIFY(OpenExistingProject(QStringLiteral("RecentFile1"), f_->main));
    QCOMPARE(f_->built, (QList<int16_t>{1, 3}));
    QCOMPARE(TheOpenProject().Path(), path);
    QCOMPARE(f_->main->windowTitle(), Globals().AppTitle + QStringLiteral("- Plant"));
  }

  // Toolbar New beside one unchanged master system adds the next one to that
  // project; the caption names the file that Save then writes.
  void newBesideAnUnchangedProjectKeepsItsCaption() {
    SetBusViewFactory([](TreLLAN&) -> QWidget* { return new WorkflowView; });
    QVERIFY(ProjectWorkflowFixture::AddMasterSystem(1, 2, {{10, "ZEP0B10.GSD"}}, "Line A"));
    TheOpenProject().Renaming(f_->Saved("Solo.xml"));
    QVERIFY(SaveProject(f_->main));
    const QString path = TheOpenProject().Path();
    CloseProjectWindows(-1);
    f_->fx.SetValue("RecentFile1", path);
    QVERIFY(OpenExistingProject(QStringLiteral("RecentFile1"), f_->main));
    const QString caption = Globals().AppTitle + QStringLiteral("- Solo");
    QCOMPARE(f_->main->windowTitle(), caption);

    f_->main->Toolbar_ButtonClick(f_->main->ToolbarButton(1));
    QCOMPARE(f_->Views().size(), 2);
    QCOMPARE(f_->main->windowTitle(), caption);
    QCOMPARE(TheOpenProject().Path(), path);

    // A new project without a file: its second New asks nothing and the
    // caption stays untitled.
    CloseProjectWindows(-1);
    Boxes().shown.clear();
    f_->main->Toolbar_ButtonClick(f_->main->ToolbarButton(1));
    f_->main->setWindowTitle(caption);
    f_->main->Toolbar_ButtonClick(f_->main->ToolbarButton(1));
    QCOMPARE(f_->Views().size(), 2);
    QVERIFY(Boxes().shown.isEmpty());
    QCOMPARE(f_->main->windowTitle(), f_->main->StrTrellanUntitled);
    SetBusViewFactory(nullptr);
  }

  // Every station deleted: the project differs from its file though no master
  // is left, and closing it asks as for any other change.
  void anEmptiedProjectAsksBeforeItCloses() {
    const QString path = SavedPlant();
    QVERIFY(!path.isEmpty());
    CloseProjectWindows(-1);
    f_->fx.SetValue("RecentFile1", path);
    QVERIFY(OpenExistingProject(QStringLiteral("RecentFile1"), f_->main));
    QCOMPARE(ProjectDiffersFromFile(), 0);
    for (WorkflowView* view : f_->Views()) {
      PbCore::Instance().PBCORE_RemMaster(view->pbNo);
      view->numberOfMaster = 0;
    }
    QVERIFY(!SearchForAnyMaster());
    QVERIFY(!f_->main->ToolbarButton(3)->isEnabled());
    QCOMPARE(ProjectDiffersFromFile(), 1);

    // Exit (the close of mode 2): Cancel keeps the project, Yes saves the
    // emptied project over its file before it closes.
    Boxes().answers << MsgAnsCancel;
    QCOMPARE(AskSaveProject(2, f_->main), int16_t(AskSaveCancelled));
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].text, Question(QStringLiteral("close"), QStringLiteral("Plant.xml")).text);
    QCOMPARE(f_->Views().size(), 2);
    Boxes().answers << MsgAnsYes;
    QCOMPARE(AskSaveProject(2, f_->main), int16_t(0));
    QVERIFY(f_->Views().isEmpty());
    TheOpenProject().Opening(path);
    QCOMPARE(OpenLoadedXMLProject(0), int16_t(0));
    QVERIFY(!AnyMasterInEngine());
    // A file without master systems: nothing differs from it now.
    QCOMPARE(ProjectDiffersFromFile(), 0);
    // Nothing is left open to differ from a file.
    CloseProjectWindows(-1);
    QCOMPARE(ProjectDiffersFromFile(), 0);
  }

  void aProjectWhoseCatalogFolderIsMissing() {
    // The project names a catalog folder of its own, which then disappears.
    const QString folder = f_->Saved("OwnGSD");
    QDir().mkpath(folder);
    for (const QString& name : QDir(f_->main->GSDPath).entryList({QStringLiteral("*.GSD")}, QDir::Files))
      QFile::copy(f_->main->GSDPath + QLatin1Char('/') + name, folder + QLatin1Char('/') + name);
    const QString userFolder = f_->main->GSDPath;
    f_->main->GSDPath = folder;
    const QString path = SavedPlant();
    QVERIFY(!path.isEmpty());
    CloseProjectWindows(-1);
    QVERIFY(QDir(folder).removeRecursively());
    // The catalog shows a folder that holds the master's GSD file only.
    const QString masterOnly = f_->Saved("MasterOnly");
    QDir().mkpath(masterOnly);
    QVERIFY(QFile::copy(userFolder + QStringLiteral("/ZEPF0A1C.GSD"), masterOnly + QStringLiteral("/ZEPF0A1C.GSD")));
    PbCore::Instance().PBCORE_DeInstallAll();
    f_->main->GSDPath = masterOnly;
    QVERIFY(f_->main->InitializeTreeView(masterOnly));

    // The switch is cancelled: the catalog is built from the user's own
    // folder, and the project loads from it.
    f_->catalog.builtFrom.clear();
    TheOpenProject().Opening(path);
    QCOMPARE(OpenLoadedXMLProject(0), int16_t(0));
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].text, LngText("/Error/ErrGSDDirNotExistent") + QChar(13) + folder);
    QCOMPARE(f_->catalog.switches, 1);
    QCOMPARE(f_->main->GSDPath, Globals().UserGSDPath);
    QCOMPARE(f_->catalog.builtFrom, QStringList{userFolder});
    QVERIFY(f_->catalog.installOffers.isEmpty());
    QCOMPARE(f_->built, (QList<int16_t>{1, 3}));
    // The switch was told a project waits only while it ran.
    QCOMPARE(int(f_->main->ExistingGSDPath), 0);

    // Without a folder of the user's own nothing is loaded.
    CloseProjectWindows(-1);
    f_->built.clear();
    Globals().UserGSDPath.clear();
    TheOpenProject().Opening(path);
    QCOMPARE(OpenLoadedXMLProject(0), int16_t(1));
    QVERIFY(f_->main->GSDPath.isEmpty());
    QVERIFY(f_->built.isEmpty());
    QVERIFY(!ProjectGlobals().ProjectLoading);
    Globals().UserGSDPath = userFolder;

    // Another folder chosen: the catalog is built from it, the project loads.
    f_->catalog.switchAnswers << userFolder;
    f_->catalog.builtFrom.clear();
    TheOpenProject().Opening(path);
    QCOMPARE(OpenLoadedXMLProject(0), int16_t(0));
    QCOMPARE(f_->catalog.builtFrom, QStringList{userFolder});
    QCOMPARE(f_->built, (QList<int16_t>{1, 3}));
  }

  // A file that holds characters the engine cannot keep names each text
  // concerned once in the load notes, by its master system and station, as it
  // reads now; Latin-1 texts and the engine's own marks of control characters
  // do not.
  void textsBeyondLatin1AreNamedInTheLoadNotes() {
    const QString path = SavedPlant();
    QVERIFY(!path.isEmpty());
    CloseProjectWindows(-1);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    const QString longComment = QStringLiteral("Ä").repeated(100) + QStringLiteral("日");
    for (const auto& [from, to] :
         {std::pair{QStringLiteral("<Name Value=\"Slave10\"/>"), QStringLiteral("<Name Value=\"Motor 日本😀\"/>")},
          std::pair{QStringLiteral("<PB_Name Value=\"Line A\"/>"), QStringLiteral("<PB_Name Value=\"Linie Ä 北\"/>")},
          std::pair{QStringLiteral("<Name Value=\"Slave3\"/>"),
                    QStringLiteral("<Name Value=\"Prüfstand\uE009ß\"/>")}}) {
      QVERIFY2(text.contains(from), qPrintable(from));
      text.replace(from, to);
    }
    const qsizetype comment = text.indexOf(QStringLiteral("<Comment Value=\"\"/>"));
    QVERIFY(comment > 0);
    text.replace(comment, 19, QStringLiteral("<Comment Value=\"%1\"/>").arg(longComment));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    file.close();

    TheOpenProject().Opening(path);
    QCOMPARE(OpenLoadedXMLProject(0), int16_t(0));
    QCOMPARE(f_->loadNotes.size(), 1);
    const QStringList& notes = f_->loadNotes[0];
    const QString lost = QStringLiteral(" holds characters outside Latin-1");
    QCOMPARE(notes.filter(lost).size(), 3);
    const auto noteOf = [&](const QString& place, const QString& read) {
      return notes.filter(place).filter(lost).filter(QStringLiteral("\"") + read).size();
    };
    QCOMPARE(noteOf(QStringLiteral("master system 1 (BusNo 0), master: PB_Name"), QStringLiteral("Linie Ä ?")), 1);
    QCOMPARE(noteOf(QStringLiteral("master system 1 (BusNo 0), master: Comment"), QStringLiteral("Ä").repeated(40)), 1);
    QCOMPARE(noteOf(QStringLiteral("station 10: Name"), QStringLiteral("Motor ???")), 1);
    // As the engine holds them.
    PbCore& core = PbCore::Instance();
    QCOMPARE(core.PBCORE_GetSetMasterProperty(1, PBTITEL, PBCORE_PROPERTY_GET, QString()), 1);
    QCOMPARE(core.TransferText(), QStringLiteral("Linie Ä ?"));

    // A file of Latin-1 texts alone gives no note.
    CloseProjectWindows(-1);
    f_->loadNotes.clear();
    const QString plain = SavedPlant();
    CloseProjectWindows(-1);
    TheOpenProject().Opening(plain);
    QCOMPARE(OpenLoadedXMLProject(0), int16_t(0));
    QVERIFY(f_->loadNotes.isEmpty());
  }

  // A station whose GSD file the catalog lacks opens marked: every view is
  // built, nothing is asked, and the load notes name the file.
  void aGsdFileTheCatalogLacksOpensMarked() {
    const QString path = SavedPlant();
    CloseProjectWindows(-1);
    QVERIFY(PbCore::Instance().PBCORE_DeInstall(QStringLiteral("ZEP0B12.GSD")) >= 0);
    TheOpenProject().Opening(path);
    QCOMPARE(OpenLoadedXMLProject(0), int16_t(0));
    QVERIFY(f_->catalog.installOffers.isEmpty());
    QVERIFY(Boxes().shown.isEmpty());
    QCOMPARE(f_->built, (QList<int16_t>{1, 3}));
    QCOMPARE(f_->loadNotes.size(), 1);
    QVERIFY2(f_->loadNotes[0].join(QChar(10)).contains(QStringLiteral("GSD file ZEP0B12.GSD is not installed")),
             qPrintable(f_->loadNotes[0].join(QChar(10))));
  }

  // Whatever a load showed on the way (the notes of a GSD file the catalog
  // lacks here), the window and its views draw again once it ended.
  void theWindowIsDrawnAfterALoadWithNotes() {
    const QString path = SavedPlant();
    QVERIFY(!path.isEmpty());
    CloseProjectWindows(-1);
    QVERIFY(PbCore::Instance().PBCORE_DeInstall(QStringLiteral("ZEP0B12.GSD")) >= 0);
    QFile::remove(f_->main->GSDPath + QStringLiteral("/ZEP0B12.GSD"));
    f_->fx.SetValue("RecentFile1", path);
    QVERIFY(OpenExistingProject(QStringLiteral("RecentFile1"), f_->main));
    QCOMPARE(f_->loadNotes.size(), 1);

    struct Paints : QObject {
      QSet<QObject*> painted;
      bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted.insert(watched);
        return false;
      }
    } paints;
    QList<QObject*> drawn{f_->main->MdiArea->viewport()};
    for (WorkflowView* view : f_->Views()) drawn << view->parentWidget();
    for (QObject* widget : drawn) widget->installEventFilter(&paints);
    QVERIFY(f_->main->updatesEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(paints.painted.size(), drawn.size(), kPatience);
  }

  void aViewThatCannotBeBuiltFailsTheWholeLoad() {
    const QString path = SavedPlant();
    CloseProjectWindows(-1);
    TheOpenProject().Opening(path);
    f_->endAt = 3;
    QCOMPARE(OpenLoadedXMLProject(0), int16_t(2));
    QCOMPARE(f_->built, QList<int16_t>{1});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(f_->Views().isEmpty());
    QCOMPARE(ProjectWorkflowFixture::UsedSlots(), 0);
    // The first view switched the project commands on; they go with it.
    QVERIFY(!AnyProjectButtonEnabled());
  }

  // The project of the command line shows with its first bus view while the
  // other master systems are still built; a later view that cannot be built
  // takes the title back and fails the open as a whole.
  void theCommandLineProjectShowsBeforeItsLastView_data() {
    QTest::addColumn<int>("endAt");
    QTest::newRow("opens") << 0;
    QTest::newRow("a later view fails") << 3;
  }
  void theCommandLineProjectShowsBeforeItsLastView() {
    QFETCH(int, endAt);
    const QString path = SavedPlant();
    QVERIFY(!path.isEmpty());
    CloseProjectWindows(-1);
    delete f_->main;
    f_->main = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    f_->endAt = static_cast<int16_t>(endAt);

    // What the window shows at each turn of the event loop the load lets run.
    struct Seen {
      bool visible;
      bool exposed;
      QString title;
      QList<int16_t> built;
    };
    QList<Seen> seen;
    QTimer probe;
    probe.setInterval(0);
    connect(&probe, &QTimer::timeout, this, [&] {
      const TreLLAN* main = TreLLAN::Instance();
      if (main == nullptr || !ProjectGlobals().ProjectLoading) return;
      const QWindow* handle = main->windowHandle();
      seen << Seen{main->isVisible(), handle != nullptr && handle->isExposed(), main->windowTitle(), f_->built};
    });
    probe.start();
    f_->main = f_->fx.Start(path);
    probe.stop();
    QVERIFY(f_->main != nullptr && f_->main->LoadCompleted());

    const QString projectTitle = Globals().AppTitle + QStringLiteral("- Plant");
    QVERIFY(!seen.isEmpty());
    QVERIFY(seen.front().visible);
    QVERIFY(seen.back().exposed);
    QCOMPARE(seen.front().title, projectTitle);
    QCOMPARE(seen.back().built, QList<int16_t>{1});
    if (endAt == 0) {
      QCOMPARE(f_->built, (QList<int16_t>{1, 3}));
      QCOMPARE(f_->main->windowTitle(), projectTitle);
      QCOMPARE(f_->fx.Status() & 0x705u, 0x1u);
      QCOMPARE(f_->Views().size(), 2);
    } else {
      QCOMPARE(f_->main->windowTitle(), Globals().AppTitle);
      QCOMPARE(f_->fx.Status() & 0x704u, 0x204u);
      QVERIFY(TheOpenProject().Path().isEmpty());
      QCOMPARE(ProjectWorkflowFixture::UsedSlots(), 0);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QVERIFY(f_->Views().isEmpty());
    }
    // A project opened later through the menu shows when its load ends.
    seen.clear();
    CloseProjectWindows(-1);
    f_->endAt = 0;
    probe.start();
    f_->main->OpenProjectWithPath(path);
    probe.stop();
    QVERIFY(seen.isEmpty());
    QCOMPARE(f_->Views().size(), 2);
  }

  // A project named on the command line by a path relative to the folder
  // the program starts in is opened, named and remembered by its absolute
  // path: the recent entry opens it from a run started anywhere, and an
  // absolute entry of the same file does not stay beside it. A new project
  // named so is saved there as well.
  void aRelativeCommandLineProjectIsNamedByItsAbsolutePath() {
    const QString path = SavedPlant();
    QVERIFY(!path.isEmpty());
    const QString other = f_->Saved("Other.xml");
    CloseProjectWindows(-1);
    delete f_->main;
    f_->main = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    f_->fx.SetValue("RecentFile1", other);
    f_->fx.SetValue("RecentFile2", path);

    const QString startedIn = QDir::currentPath();
    struct BackHome {
      QString folder;
      ~BackHome() { QDir::setCurrent(folder); }
    } backHome{startedIn};
    QVERIFY(QDir::setCurrent(f_->fx.folder.Path()));
    const QString relative = QDir(f_->fx.folder.Path()).relativeFilePath(path);
    QVERIFY(QFileInfo(relative).isRelative());
    f_->main = f_->fx.Start(QStringLiteral("./") + relative);
    QVERIFY(f_->main != nullptr && f_->main->LoadCompleted());
    QVERIFY2(Boxes().shown.isEmpty(), qPrintable(Boxes().shown.value(0).text));
    QCOMPARE(TheOpenProject().Path(), path);
    QCOMPARE(f_->fx.Value("RecentFile1"), path);
    QCOMPARE(f_->fx.Value("RecentFile2"), other);
    QVERIFY(f_->fx.Value("RecentFile3").isEmpty());

    // A later run, started in another folder, opens the entry.
    QVERIFY(QDir::setCurrent(QDir::rootPath()));
    CloseProjectWindows(-1);
    QVERIFY(OpenExistingProject(QStringLiteral("RecentFile1"), f_->main));
    QVERIFY2(Boxes().shown.isEmpty(), qPrintable(Boxes().shown.value(0).text));
    QCOMPARE(TheOpenProject().Path(), path);

    // A new project the command line names relative to its folder.
    CloseProjectWindows(-1);
    QVERIFY(QDir::setCurrent(f_->fx.folder.Path()));
    QVERIFY(ProjectWorkflowFixture::AddMasterSystem(1, 2, {}));
    TheOpenProject().NamedOnCommandLine(QStringLiteral("New/../Fresh/Fresh.xml"));
    QCOMPARE(TheOpenProject().Path(), f_->Saved("Fresh/Fresh.xml"));
    QVERIFY(SaveProject(f_->main));
    QVERIFY(QFileInfo(TheOpenProject().Path()).isAbsolute());
    QVERIFY(QFileInfo::exists(TheOpenProject().Path()));
    QCOMPARE(f_->fx.Value("RecentFile1"), TheOpenProject().Path());
  }

  void closingTheProject() {
    QVERIFY(ProjectWorkflowFixture::AddMasterSystem(1, 2, {}));
    QVERIFY(ProjectWorkflowFixture::AddMasterSystem(2, 1, {}));
    // A master no view shows goes as well.
    QVERIFY(ProjectWorkflowFixture::AddMasterSystem(9, 1, {}));
    f_->AddView(1);
    f_->AddView(2);
    WorkflowView* blank = f_->AddBlankView();
    // A window of the project that goes when the project closes.
    auto* dialog = new GroupForm;
    dialog->show();
    auto* other = new QWidget;
    WindowRegistry::Instance().Add(other);
    TheOpenProject().Renaming(QStringLiteral("/p/Plant.xml"));

    CloseProjectWindows(0);
    QCOMPARE(ProjectWorkflowFixture::UsedSlots(), 0);
    QVERIFY(!WindowRegistry::Instance().Contains(dialog));
    QVERIFY(WindowRegistry::Instance().Contains(other));
    QCOMPARE(f_->Views(), QList<WorkflowView*>{blank});
    QVERIFY(TheOpenProject().Path().isEmpty());
    QVERIFY(!ProjectGlobals().ClosingProject);
    QCOMPARE(f_->main->windowTitle(), Globals().AppTitle);
    QVERIFY(!f_->main->ToolbarButton(3)->isEnabled());

    CloseProjectWindows(-1);
    QVERIFY(f_->Views().isEmpty());
    delete other;
  }

  void aNewCommandLineProjectGetsItsFolder() {
    QVERIFY(ProjectWorkflowFixture::AddMasterSystem(1, 2, {}));
    TheOpenProject().NamedOnCommandLine(f_->Saved("New/Plant.xml"));
    QVERIFY(SaveProject(f_->main));
    QCOMPARE(TheOpenProject().Path(), f_->Saved("New/Plant/Plant.xml"));
    QVERIFY(TheOpenProject().Exists());
    // Saved again: the folder exists, which is fine.
    QVERIFY(SaveProject(f_->main));
    QVERIFY(Boxes().shown.isEmpty());

    // A plain file where the folder would go: said so, and nothing saved.
    QFile blocker(f_->Saved("Blocked"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TheOpenProject().NamedOnCommandLine(f_->Saved("Blocked/Plant.xml"));
    f_->fx.SetValue("Status", 1u, RegNumber);
    QVERIFY(!SaveProject(f_->main));
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].text, LngText("/ProjectPathCreation"));
    QCOMPARE(TheOpenProject().Path(), f_->Saved("Blocked/Plant.xml"));
    QCOMPARE(f_->fx.Status(), 1u);
  }
};

QTEST_MAIN(ProjectWorkflowTest)
#include "test_project_workflow.moc"
