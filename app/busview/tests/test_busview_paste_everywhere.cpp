// A paste into any text box of any window the user opens leaves the box
// whole: the windows are found as they show (the main window, the bus view,
// the master, slave and module properties, and whatever each command of the
// main window's menus and the station list's popup opens), their text boxes
// are found in them, and each takes Ctrl+V with an empty clipboard, with data
// that holds no text and with text (a copied line with its line end among
// them; a text with a NUL goes into none). Nothing goes in but the text read once
// (with the box's own paste rule applied, or refused whole), and the data is
// never asked what it holds, which is what the toolkit's own paste asks first
// (and where it crashes on a clipboard whose owner has gone).
#include <QDialog>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QtTest>

#include <memory>

#include "BusViewTestHelpers.h"
#include "CountedClipboardData.h"
#include "TextRoutes.h"
#include "dialogs/master/PropertyDPMaster.h"
#include "dialogs/module/PropertySlaveModule.h"
#include "services/FileDialogs.h"
#include "services/Latin1TextGuard.h"
#include "services/ValidatingLineEdit.h"

using namespace counted_clipboard;

namespace {

bool EditableTextBox(const QWidget* w) {
  if (const auto* line = qobject_cast<const QLineEdit*>(w)) return !line->isReadOnly();
  if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w)) return !plain->isReadOnly();
  if (const auto* rich = qobject_cast<const QTextEdit*>(w)) return !rich->isReadOnly();
  return false;
}

// The box's text with `text` over its selection at the cursor.
QString WithInserted(const QWidget* box, const QString& text) {
  if (const auto* line = qobject_cast<const QLineEdit*>(box)) {
    QString now = line->text();
    const int from = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    const int length = line->hasSelectedText() ? static_cast<int>(line->selectedText().size()) : 0;
    return now.replace(from, length, text);
  }
  QTextCursor cursor = qobject_cast<const QPlainTextEdit*>(box) != nullptr
                           ? qobject_cast<const QPlainTextEdit*>(box)->textCursor()
                           : qobject_cast<const QTextEdit*>(box)->textCursor();
  QString now = text_routes::TextOf(box);
  return now.replace(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart(), text);
}

// Walks each window once as it shows, pastes into each of its text boxes,
// and closes a dialog again.
class PasteWalker : public QObject {
 public:
  PasteWalker() : oneRead_{0, AsksOfOneRead(Clip::NoText), AsksOfOneRead(Clip::Text)} {
    qApp->installEventFilter(this);
  }
  ~PasteWalker() override { qApp->removeEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    auto* window = qobject_cast<QWidget*>(watched);
    if (window == nullptr || !window->isWindow() || qobject_cast<QMenu*>(window) != nullptr ||
        window->windowType() == Qt::ToolTip || walked_.contains(window))
      return false;
    walked_.insert(window);
    // A window made later may take a gone one's address.
    connect(window, &QObject::destroyed, this, [this, window] { walked_.remove(window); });
    const QPointer<QWidget> shown(window);
    QTimer::singleShot(0, window, [this, shown] {
      if (shown == nullptr) return;
      Walk(shown);
      if (auto* dialog = qobject_cast<QDialog*>(shown.data()); dialog != nullptr && dialog->isModal()) dialog->reject();
    });
    return false;
  }

  void Walk(QWidget* window) {
    windows << QString::fromLatin1(window->metaObject()->className());
    for (QWidget* box : window->findChildren<QWidget*>()) {
      if (!EditableTextBox(box) || box->window() != window) continue;
      ++boxes;
      for (int clip = 0; clip < 3; ++clip) PasteInto(box, clip);
      PasteCopiedLine(box);
      PasteNul(box);
      if (qobject_cast<const QLineEdit*>(box) != nullptr) PasteInnerLineBreak(box);
    }
    if (qobject_cast<PropertyDPMaster*>(window) != nullptr) PasteCopiedAddresses(*window);
  }

  QStringList windows;
  QStringList faults;
  int boxes = 0;

 private:
  // 0: an empty clipboard, 1: data that holds no text, 2: text.
  void PasteInto(QWidget* box, int clip) {
    const QPointer<QWidget> alive(box);
    const QString name = QStringLiteral("%1 %2 (%3)")
                             .arg(QString::fromLatin1(box->window()->metaObject()->className()), box->objectName(),
                                  QString::fromLatin1(box->metaObject()->className()));
    const QString before = text_routes::TextOf(box);
    const QString pasted = QStringLiteral("12");
    QString expected = WithInserted(box, pasted);
    if (const auto* own = qobject_cast<const ValidatingLineEdit*>(box); own != nullptr && own->PasteFilter)
      expected = WithInserted(box, own->PasteFilter(pasted));
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    if (clip > 0) clipboard->setMimeData(MakeData(Clip(clip), pasted));
    reads = {};
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(box, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier);
    if (alive != nullptr) QApplication::sendEvent(box, &release);
    if (alive == nullptr) {
      faults << name + QStringLiteral(": gone after a paste");
      return;
    }
    const QString after = text_routes::TextOf(box);
    if (reads.formatAsks != 0) faults << name + QStringLiteral(": the data was asked what it holds");
    if (clip > 0 && reads.textAsks != oneRead_[clip])
      faults << name + QStringLiteral(": the text was read %1 asks, not %2").arg(reads.textAsks).arg(oneRead_[clip]);
    if (clip < 2 && after != before) faults << name + QStringLiteral(": \"%1\" became \"%2\"").arg(before, after);
    if (clip == 2 && after != before && after != expected)
      faults << name + QStringLiteral(": \"%1\" became \"%2\", not \"%3\"").arg(before, after, expected);
  }

  // A text as a fault names it: its line breaks and NULs legible.
  static QString Legible(QString text) {
    return text.replace(QLatin1Char('\r'), QLatin1String("\\r"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"))
        .replace(QChar(u'\0'), QLatin1String("\\0"));
  }

  static QString NameOf(const QWidget* box) {
    return QStringLiteral("%1 %2 (%3)")
        .arg(QString::fromLatin1(box->window()->metaObject()->className()), box->objectName(),
             QString::fromLatin1(box->metaObject()->className()));
  }

  // Ctrl+V of `text`; false when the box went with it.
  static bool Paste(QWidget* box, const QString& text) {
    const QPointer<QWidget> alive(box);
    QApplication::clipboard()->setText(text);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(box, &press);
    return alive != nullptr;
  }

  // A line copied from a text, its line end with it: a one-line box takes
  // it as the line alone (or refuses it as it refuses the line), a
  // multi-line box with its line break.
  void PasteCopiedLine(QWidget* box) {
    const bool oneLine = qobject_cast<const QLineEdit*>(box) != nullptr;
    const QString before = text_routes::TextOf(box);
    QString made = oneLine ? QStringLiteral("12") : QStringLiteral("12\n");
    if (const auto* own = qobject_cast<const ValidatingLineEdit*>(box); own != nullptr && own->PasteFilter)
      made = own->PasteFilter(made);
    const QString expected = WithInserted(box, made);
    if (!Paste(box, QStringLiteral("12\r\n"))) {
      faults << NameOf(box) + QStringLiteral(": gone after a paste");
      return;
    }
    const QString after = text_routes::TextOf(box);
    if (after != before && after != expected)
      faults << NameOf(box) + QStringLiteral(": \"%1\" with a copied line became \"%2\", not \"%3\"")
                                  .arg(Legible(before), Legible(after), Legible(expected));
  }

  // A NUL would end the text at OK: no box takes it.
  void PasteNul(QWidget* box) {
    const QString before = text_routes::TextOf(box);
    if (!Paste(box, QStringLiteral("1") + QChar(u'\0') + QStringLiteral("2"))) {
      faults << NameOf(box) + QStringLiteral(": gone after a paste");
      return;
    }
    if (text_routes::TextOf(box) != before)
      faults << NameOf(box) + QStringLiteral(": took a NUL, \"%1\" became \"%2\"")
                                  .arg(Legible(before), Legible(text_routes::TextOf(box)));
  }

  // A one-line box shows a line break as a blank and would keep it in the
  // project: it takes no text with one within.
  void PasteInnerLineBreak(QWidget* box) {
    const QString before = text_routes::TextOf(box);
    if (!Paste(box, QStringLiteral("1\n2"))) {
      faults << NameOf(box) + QStringLiteral(": gone after a paste");
      return;
    }
    if (text_routes::TextOf(box) != before)
      faults << NameOf(box) + QStringLiteral(": took a line break, \"%1\" became \"%2\"")
                                  .arg(Legible(before), Legible(text_routes::TextOf(box)));
  }

  // The master's station address and highest station address, three
  // characters each, take an address copied with its line end or blanks.
  void PasteCopiedAddresses(QWidget& window) {
    for (const char* name : {"txtBusAddr", "txtHSA"}) {
      auto* box = window.findChild<QLineEdit*>(QLatin1String(name));
      if (box == nullptr) {
        faults << QStringLiteral("PropertyDPMaster: no %1").arg(QLatin1String(name));
        continue;
      }
      for (const QString& copied :
           {QStringLiteral("125\n"), QStringLiteral("125\r\n"), QStringLiteral(" 125 "), QStringLiteral(" 125 \r\n")}) {
        box->clear();
        if (!Paste(box, copied)) return;
        if (box->text() != QLatin1String("125"))
          faults << NameOf(box) +
                        QStringLiteral(": \"%1\" pasted gave \"%2\"").arg(Legible(copied), Legible(box->text()));
      }
    }
  }

  QSet<QWidget*> walked_;
  const int oneRead_[3];
};

// Every action of a menu and its submenus.
void CollectActions(QMenu* menu, QList<QAction*>& actions) {
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    if (action->menu() != nullptr)
      CollectActions(action->menu(), actions);
    else
      actions << action;
  }
}

}  // namespace

class PasteEverywhereTest : public QObject {
  Q_OBJECT

  std::unique_ptr<BusViewFixture> fx_;

 private slots:
  void init() {
    InstallLatin1TextGuard();
    InstallModuleProperties();
    fx_ = std::make_unique<BusViewFixture>();
    QVERIFY(fx_->Ready());
    ScriptFileDialogs();
  }
  void cleanup() {
    fx_.reset();
    SetFileDialogHandler(nullptr);
  }
  // The online commands opened a path to the module: ended as the program
  // ends it.
  void cleanupTestCase() { PbCore::Instance().PBCORE_Exit(); }

  void everyBoxOfEveryWindowTakesAPasteWhole() {
    PasteWalker walker;
    BusViewForm* view = FileNewViewWithStations(*fx_, 1);
    QVERIFY(view != nullptr);
    walker.Walk(fx_->main);

    // The master's and the slave's properties from the station list, the
    // module's from the module list.
    QTreeWidget* stations = view->PartsForTests().MasterListView;
    for (int row = 0; row < stations->topLevelItemCount(); ++row) {
      if (stations->topLevelItem(row)->text(1).isEmpty()) continue;
      view->MasterListView_ItemClick(stations->topLevelItem(row));
      view->MasterLVPopUpMenuObjectProperty_Click();
      QCoreApplication::processEvents();
    }
    view->SlaveModuleListView_ItemClick(1);
    view->ModuleLVPopUpMenuObjectProperty_Click();
    QCoreApplication::processEvents();

    // Whatever the main window's commands open.
    QList<QAction*> commands;
    for (QAction* top : fx_->main->menuBar()->actions())
      if (top->menu() != nullptr) CollectActions(top->menu(), commands);
    for (const QPointer<QAction> command : QList<QPointer<QAction>>(commands.begin(), commands.end())) {
      if (command == nullptr || !command->isEnabled() || !command->isVisible()) continue;
      // Leaving the program or the project ends the walk.
      const QString name = command->objectName();
      if (name.startsWith(QLatin1String("MenuFileExit")) || name.startsWith(QLatin1String("MenuFileClose")) ||
          name.startsWith(QLatin1String("MenuFileNew")) || name.startsWith(QLatin1String("MenuFileOpen")) ||
          name.startsWith(QLatin1String("MenuFileLastFile")) || name.startsWith(QLatin1String("MenuOptionLanguage")))
        continue;
      command->trigger();
      QCoreApplication::processEvents();
    }

    for (const QString& window :
         {QStringLiteral("PropertyDPMaster"), QStringLiteral("PropertyDPSlave"), QStringLiteral("PropertySlaveModule")})
      QVERIFY2(walker.windows.contains(window), qPrintable(walker.windows.join(QLatin1Char(' '))));
    qInfo() << "walked" << walker.boxes << "boxes of" << walker.windows;
    QVERIFY2(walker.boxes > 10, qPrintable(QString::number(walker.boxes)));
    // Each fault on a line of its own: the failure message is cut short.
    for (const QString& fault : walker.faults) qInfo().noquote() << fault;
    QVERIFY2(walker.faults.isEmpty(), qPrintable(walker.faults.join(QLatin1Char('\n'))));
  }
};

QTEST_MAIN(PasteEverywhereTest)
#include "test_busview_paste_everywhere.moc"
