// The language switch after each way a bus view or another window goes: the
// switch reaches every window still open, each in the new language, whether
// the windows that went are deleted yet or not (the sanitizers watch that no
// window that went is touched).
#include <QMdiArea>
#include <QMdiSubWindow>

#include <functional>

#include "BusViewFixture.h"
#include "BusViewTestHelpers.h"
#include "Patience.h"
#include "report/PrintPreview.h"
#include "services/FileDialogs.h"
#include "services/Help.h"
#include "services/WindowHelpers.h"

class BusViewLanguageTest : public QObject {
  Q_OBJECT

  std::unique_ptr<BusViewFixture> fx_;

  ScriptedMessageBoxes& Boxes() { return *fx_->fx->boxes; }
  TreLLAN* Main() { return fx_->main; }
  QList<BusViewForm*> Views() const { return WindowRegistry::Instance().OfType<BusViewForm>(); }

  BusViewForm* ActiveView() {
    QMdiSubWindow* frame = Main()->MdiArea->currentSubWindow();
    return frame ? qobject_cast<BusViewForm*>(frame->widget()) : nullptr;
  }

  // The switch as the user makes it: from the active view's Options menu,
  // from the main window's when no view is active.
  void SwitchTo(const char* language) {
    const int n = LanguageEntry(*Main(), language);
    QVERIFY(n > 0);
    if (BusViewForm* view = ActiveView())
      view->LanguageMenuEntry(n)->trigger();
    else
      Main()->MenuOptionLanguage_Click(n);
  }

  // Every window that takes the switch shows the language's texts and marks
  // its entry.
  void ExpectLanguage(const char* language, const QString& name) {
    QCOMPARE(Globals().LanguageName, name);
    const int n = LanguageEntry(*Main(), language);
    QVERIFY(Main()->LanguageMenuEntry(n)->isChecked());
    QCOMPARE(Main()->MenuFileNew->text(), GetMenuWithAlt(LngText("/New")));
    for (BusViewForm* view : Views()) {
      if (!view->IsSetUp()) continue;
      QVERIFY2(view->LanguageMenuEntry(n)->isChecked(), qPrintable(view->windowTitle()));
      QCOMPARE(view->PartsForTests().MasterListView->headerItem()->text(0), LngText("/Busaddress"));
    }
  }

  // A project of `systems` master systems with two slaves each, saved under
  // `name`; the engine is left empty.
  QString SaveProject(const QString& name, int systems = 1) {
    PbCore& core = PbCore::Instance();
    for (int n = 1; n <= systems; ++n) BusViewFixture::AddMasterSystem(n, 1, {3, 4}, QStringLiteral("Line %1").arg(n));
    const QString path = fx_->fx->DataFolder() + QStringLiteral("/projects/") + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (core.PBCORE_SaveXML(path + QLatin1Char('@') + Main()->GSDPath + QLatin1Char('@') + ProgramVersionText()) < 0)
      return {};
    const QString written = core.TransferText();
    BusViewFixture::ClearEngine();
    return written;
  }

  // File > Open of the main window; a project open before is closed unsaved.
  void Open(const QString& path) {
    ScriptFileDialogs().answers = {{path}};
    Boxes().answers = {MsgAnsYes, MsgAnsNo};
    Main()->MenuFileOpen_Click();
  }

  static QMdiSubWindow* FrameOf(QWidget* view) { return qobject_cast<QMdiSubWindow*>(view->parentWidget()); }

  using Way = std::function<void(BusViewLanguageTest&)>;
  static const QList<QPair<const char*, Way>>& Ways() {
    static const QList<QPair<const char*, Way>> ways = {
        {"toolbar New over a changed project, Yes then No",
         [](BusViewLanguageTest& t) {
           t.ActiveView()->DeleteStation(2);
           t.Boxes().answers = {MsgAnsYes, MsgAnsNo};
           t.Main()->MenuFileNew_Click();
           t.Main()->MenuFileNew_Click();
         }},
        {"New from the view's own menu",
         [](BusViewLanguageTest& t) {
           t.Boxes().answers = {MsgAnsYes, MsgAnsNo};
           NamedMenuItem(t.ActiveView(), QStringLiteral("MenuFileNewProject"))->trigger();
         }},
        {"Close from the view's menu",
         [](BusViewLanguageTest& t) { NamedMenuItem(t.ActiveView(), QStringLiteral("MenuFileClose"))->trigger(); }},
        {"Close from the main window's menu", [](BusViewLanguageTest& t) { t.Main()->MenuFileClose->trigger(); }},
        {"Open over the project",
         [](BusViewLanguageTest& t) { t.Open(t.SaveProject(QStringLiteral("other.xml"), 2)); }},
        {"close box of the last view", [](BusViewLanguageTest& t) { FrameOf(t.ActiveView())->close(); }},
        {"close box of one of two views",
         [](BusViewLanguageTest& t) {
           t.Open(t.SaveProject(QStringLiteral("two.xml"), 2));
           t.Boxes().answers = {MsgAnsYes};
           FrameOf(t.ActiveView())->close();
         }},
        {"Cascade and Arrange icons",
         [](BusViewLanguageTest& t) {
           NamedMenuItem(t.ActiveView(), QStringLiteral("MenuWindowsCascade"))->trigger();
           NamedMenuItem(t.ActiveView(), QStringLiteral("MenuWindowsArrangeIcons"))->trigger();
         }},
        {"master deleted",
         [](BusViewLanguageTest& t) {
           t.Boxes().answers = {MsgAnsYes, MsgAnsYes};
           t.ActiveView()->DeleteStation(1);
         }},
        {"print preview closed",
         [](BusViewLanguageTest& t) {
           t.ActiveView()->MenuFilePrintPreview_Click();
           QTRY_VERIFY_WITH_TIMEOUT(PrintPreview::Instance() != nullptr && PrintPreview::Instance()->isVisible(),
                                    kPatience);
           PrintPreview::Instance()->close();
         }},
        {"help window closed",
         [](BusViewLanguageTest& t) {
           NamedMenuItem(t.ActiveView(), QStringLiteral("MenuHelpContent"))->trigger();
           QVERIFY(HelpService::Browser() != nullptr);
           HelpService::CloseWindows();
         }},
    };
    return ways;
  }

 private slots:
  void init() {
    fx_ = std::make_unique<BusViewFixture>();
    QVERIFY(fx_->Ready());
    // The help pages, for the help window.
    CopyTree(BuiltProgramFolder() + QStringLiteral("/Help"), fx_->fx->ProgramPath(QStringLiteral("Help")));
  }
  void cleanup() {
    SetFileDialogHandler(nullptr);
    fx_.reset();
  }

  void switchAfterAWindowWent_data() {
    QTest::addColumn<int>("way");
    for (int i = 0; i < Ways().size(); ++i) QTest::newRow(Ways()[i].first) << i;
  }
  void switchAfterAWindowWent() {
    QFETCH(int, way);
    Open(SaveProject(QStringLiteral("line.xml")));
    QVERIFY(ActiveView() != nullptr);
    SwitchTo("Deutsch");
    ExpectLanguage("Deutsch", QStringLiteral("German"));
    Ways()[way].second(*this);
    if (QTest::currentTestFailed()) return;
    // At once, with the windows that went not deleted yet, and once more
    // after they are.
    SwitchTo("English");
    ExpectLanguage("English", QStringLiteral("English"));
    QTest::qWait(0);
    SwitchTo("Deutsch");
    ExpectLanguage("Deutsch", QStringLiteral("German"));
    SwitchTo("English");
    ExpectLanguage("English", QStringLiteral("English"));
  }
};

QTEST_MAIN(BusViewLanguageTest)
#include "test_busview_language.moc"
