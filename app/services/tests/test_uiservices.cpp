// Message boxes, file dialogs and the window registry.
#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

#include "services/FileDialogs.h"
#include "services/MessageBoxes.h"
#include "services/WindowRegistry.h"

// Checks message boxes, file dialogs and the list of loaded windows. In scripted mode a box or
// dialog takes the next prepared answer and records the request, so nothing waits for a user. With
// a null handler the real dialog opens, and a zero-delay timer set beforehand operates it from
// inside its event loop. Handlers and the window registry outlive a single test, so a test sets up
// the one it needs at its start.
class UiServicesTest : public QObject {
  Q_OBJECT

 private slots:
  // A box without a title of its own takes the application name, which the scripted test expects
  // as Trellan.
  void init() { QApplication::setApplicationName(QStringLiteral("Trellan")); }

  // Answers are numbers: 1 OK, 2 Cancel, 6 Yes, 7 No. Escape gives Cancel where the set has it, No
  // for Yes/No, and OK where that is the only button; the default follows the style's
  // default-button flag.
  void answersOfEveryButtonSet_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("defaultAnswer");
    QTest::addColumn<int>("escapeAnswer");
    QTest::newRow("OK") << int(MsgOkOnly | MsgCritical) << 1 << 1;
    QTest::newRow("OK/Cancel") << int(MsgOkCancel | MsgQuestion) << 1 << 2;
    QTest::newRow("Yes/No (20)") << 20 << 6 << 7;
    QTest::newRow("Yes/No, No default") << int(MsgYesNo | MsgDefaultButton2) << 7 << 7;
    QTest::newRow("Yes/No/Cancel") << int(MsgYesNoCancel) << 6 << 2;
    QTest::newRow("Yes/No/Cancel, third") << int(MsgYesNoCancel | MsgDefaultButton3) << 2 << 2;
  }
  void answersOfEveryButtonSet() {
    QFETCH(int, style);
    QFETCH(int, defaultAnswer);
    QFETCH(int, escapeAnswer);
    QCOMPARE(DefaultAnswer(style), defaultAnswer);
    QCOMPARE(EscapeAnswer(style), escapeAnswer);
  }

  void scriptedBoxesRecordAndAnswer() {
    ScriptedMessageBoxes& boxes = ScriptMessageBoxes();
    // One answer for two boxes: the first call uses it up, the second has to fall back on its
    // default.
    boxes.answers << MsgAnsNo;
    QCOMPARE(MsgBox(QStringLiteral("Save?"), MsgYesNoCancel | MsgQuestion, QStringLiteral("Title")), 7);
    // An empty script gives the default button.
    QCOMPARE(MsgBox(QStringLiteral("Go on?"), 20), 6);
    QCOMPARE(boxes.shown.size(), 2);
    QCOMPARE(boxes.shown[0].title, QStringLiteral("Title"));
    QCOMPARE(boxes.shown[1].title, QStringLiteral("Trellan"));
    QCOMPARE(boxes.shown[1].style, 20);
  }

  // While a command keeps the boxes that only inform, each one waits,
  // answered OK, and a question is asked at once; the kept ones show when the
  // keeping ends, in their order, unless the command dropped them.
  void informingBoxesWaitWhileKept() {
    ScriptedMessageBoxes& boxes = ScriptMessageBoxes();
    {
      const MessageBoxesKept kept;
      // The caller gets OK at once although the box has not been shown yet.
      QCOMPARE(MsgBox(QStringLiteral("first"), MsgCritical, QStringLiteral("Title")), int(MsgAnsOk));
      boxes.answers << MsgAnsNo;
      QCOMPARE(MsgBox(QStringLiteral("Go on?"), MsgYesNo | MsgQuestion), int(MsgAnsNo));
      // The question was shown ahead of the waiting first box, because the command needs its
      // answer to go on.
      QCOMPARE(boxes.shown.size(), 1);
      MsgBox(QStringLiteral("second"), MsgInformation);
      QCOMPARE(MessageBoxesKept::Kept().size(), 2);
      QCOMPARE(MessageBoxesKept::Kept()[0].title, QStringLiteral("Title"));
    }
    QStringList texts;
    for (const MessageBoxRequest& box : boxes.shown) texts << box.text;
    QCOMPARE(texts, (QStringList{QStringLiteral("Go on?"), QStringLiteral("first"), QStringLiteral("second")}));
    {
      const MessageBoxesKept kept;
      MsgBox(QStringLiteral("dropped"));
      MessageBoxesKept::Drop();
    }
    QCOMPARE(boxes.shown.size(), 3);
    QVERIFY(MessageBoxesKept::Kept().isEmpty());
  }

  void realBoxMapsItsButtonsToAnswers() {
    SetMessageBoxHandler(nullptr);
    // Press "No" on the real dialog as soon as it is up; the answer goes with
    // the test should the dialog never come.
    QObject answer;
    // MsgBox() does not return until the box is answered, so the click must be queued first; the
    // timer fires in the box's own event loop.
    QTimer::singleShot(0, &answer, [] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
          // The lone CR passed to MsgBox() arrives as a line feed, and style 20 brings both the
          // critical icon and the No button.
          QCOMPARE(box->text(), QStringLiteral("line 1\nline 2"));
          QCOMPARE(box->icon(), QMessageBox::Critical);
          box->button(QMessageBox::No)->click();
        }
      }
    });
    QCOMPARE(MsgBox(QStringLiteral("line 1\rline 2"), 20, QStringLiteral("T")), int(MsgAnsNo));
  }

  // A short message under a long title: the box is as wide as the title bar
  // needs, so that the window manager does not cut the title.
  void boxIsAtLeastAsWideAsItsTitle_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("long title, one word")
        << QStringLiteral("The file could not be installed.") << QStringLiteral("OK?");
    QTest::newRow("title with a file name") << QStringLiteral("Remove the GSD file ZEP0B11.GSD") << QStringLiteral("x");
    QTest::newRow("short title") << QStringLiteral("T") << QStringLiteral("A message text as long as a sentence.");
  }
  void boxIsAtLeastAsWideAsItsTitle() {
    QFETCH(QString, title);
    QFETCH(QString, text);
    QMessageBox box;
    // BuildMessageBox() only fills the box, so the test can show it without blocking and measure
    // it.
    BuildMessageBox(box, {text, MsgOkOnly + MsgExclamation, title});
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY2(box.width() >= TitleBarWidth(title, &box),
             qPrintable(QStringLiteral("%1 < %2").arg(box.width()).arg(TitleBarWidth(title, &box))));
    QCOMPARE(box.windowTitle(), title);
    QCOMPARE(box.text(), text);
  }

  void scriptedFileDialogs() {
    ScriptedFileDialogs& dialogs = ScriptFileDialogs();
    // Each call takes one list, whatever its kind: the single-file dialog returns the first of its
    // two names, the multi-file one returns both.
    dialogs.answers << QStringList{QStringLiteral("/p/a.xml"), QStringLiteral("/p/b.xml")}
                    << QStringList{QStringLiteral("/g/x.gsd"), QStringLiteral("/g/y.gsd")}
                    << QStringList{QStringLiteral("/data")};
    QCOMPARE(GetOpenFileName(QStringLiteral("Open"), QStringLiteral("/p"), QStringLiteral("XML (*.xml)")),
             QStringLiteral("/p/a.xml"));
    QCOMPARE(GetOpenFileNames(QStringLiteral("Install"), QStringLiteral("/g"), QString()).size(), 2);
    QCOMPARE(GetExistingDirectory(QStringLiteral("Folder"), QStringLiteral("/")), QStringLiteral("/data"));
    // Nothing scripted: cancelled.
    QCOMPARE(GetSaveFileName(QStringLiteral("Save"), QStringLiteral("/p"), QString(), QStringLiteral("n.xml")),
             QString());
    QCOMPARE(dialogs.shown.size(), 4);
    QCOMPARE(dialogs.shown[0].kind, FileDialogRequest::OpenFile);
    QCOMPARE(dialogs.shown[0].filter, QStringLiteral("XML (*.xml)"));
    QCOMPARE(dialogs.shown[3].kind, FileDialogRequest::SaveFile);
    QCOMPARE(dialogs.shown[3].fileName, QStringLiteral("n.xml"));
  }

  // Qt's file dialog can treat quotes in its name box as marks around several names. Here the
  // typed quotes belong to a single file name and must come back unchanged, joined to the folder.
  void saveDialogKeepsATypedNameWithQuotesWhole() {
    SetFileDialogHandler(nullptr);  // the program's own dialog
    QTemporaryDir dir;
    QObject answers;  // what was not answered goes with the test
    // Call this before opening the dialog, since GetSaveFileName() blocks until it is closed.
    const auto typeAndAccept = [&answers](const QString& typed) {
      QTimer::singleShot(0, &answers, [typed] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        // Qt's own widget dialog gives its name box this object name; a native dialog would have
        // no such child.
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit != nullptr);
        edit->setText(typed);
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
      });
    };
    typeAndAccept(QStringLiteral("My \"big\" plant.xml"));
    QCOMPARE(GetSaveFileName(QStringLiteral("Save"), dir.path(), QString(), QString()),
             dir.path() + QStringLiteral("/My \"big\" plant.xml"));
    typeAndAccept(QStringLiteral("Plain.xml"));
    QCOMPARE(GetSaveFileName(QStringLiteral("Save"), dir.path(), QString(), QString()),
             dir.path() + QStringLiteral("/Plain.xml"));
  }

  void registryKeepsLoadOrderWithHiddenWindows() {
    WindowRegistry& registry = WindowRegistry::Instance();
    // The registry is one shared object; windows left in it from elsewhere would upset the order
    // and the count.
    registry.ClearForTests();
    auto main = std::make_unique<QMainWindow>();
    auto hidden = std::make_unique<QWidget>();
    auto dialog = std::make_unique<QWidget>();
    registry.Add(main.get());
    registry.Add(hidden.get());
    registry.Add(dialog.get());
    registry.Add(hidden.get());  // a second add keeps the first place
    main->show();
    // Only main was shown, yet the hidden ones are listed as well, in the order of their first
    // Add().
    QCOMPARE(registry.Windows(), (QList<QWidget*>{main.get(), hidden.get(), dialog.get()}));
    QCOMPARE(registry.OfType<QMainWindow>(), QList<QMainWindow*>{main.get()});
    QCOMPARE(registry.First<QMainWindow>(), main.get());
    // Destroying a window takes it off the list without a Remove() call.
    hidden.reset();
    QCOMPARE(registry.Count(), 2);
    registry.Remove(dialog.get());
    QCOMPARE(registry.Windows(), QList<QWidget*>{main.get()});
    QVERIFY(!registry.Contains(dialog.get()));
    registry.ClearForTests();
  }
};

QTEST_MAIN(UiServicesTest)
#include "test_uiservices.moc"
