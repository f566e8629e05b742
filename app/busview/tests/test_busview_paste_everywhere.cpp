// A paste into any text box of any window the user opens leaves the box
// whole: the windows are found as they show (the main window, the bus view,
// the master, slave and module properties, and whatever each command of the
// main window's menus and the station list's popup opens), their text boxes
// are found in them, and each takes Ctrl+V with an empty clipboard, with data
// that holds no text and with text (a copied line with its line end among
// them; a text with a NUL goes into none). Nothing goes in but the text read once
// (with the box's own paste rule applied, or refused whole), and the data is
// never asked what it holds, which is what the toolkit's own paste asks first
// (and where it crashes on a clipboard whose owner has gone). Every box that
// takes a number, found by what it is, takes a number copied with blanks, a
// tab or a line end around it as the number alone; so do the boxes of the
// windows monitor mode opens.
#include <QDialog>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTextEdit>
#include <QtTest>

#include <memory>
#include <optional>
#include <utility>

#include "BusViewTestHelpers.h"
#include "CountedClipboardData.h"
#include "SimModule.h"
#include "TextRoutes.h"
#include "dialogs/master/PropertyDPMaster.h"
#include "dialogs/module/PropertySlaveModule.h"
#include "dialogs/userprm/InPlaceListView.h"
#include "dialogs/userprm/UserPrmEditor.h"
#include "online/MonitorModifyForModules.h"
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
  explicit PasteWalker(const ScriptedMessageBoxes& told)
      : told_(told), oneRead_{0, AsksOfOneRead(Clip::NoText), AsksOfOneRead(Clip::Text)} {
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
    for (UserPrmEditor* parameters : window->findChildren<UserPrmEditor*>()) WalkParameterCells(*parameters);
    for (QWidget* box : window->findChildren<QWidget*>()) {
      if (!EditableTextBox(box) || box->window() != window) continue;
      ++boxes;
      // What the box shows as its window opens, before the pastes below.
      const bool showsNumber = ShowsNumber(box);
      for (int clip = 0; clip < 3; ++clip) PasteInto(box, clip);
      PasteCopiedLine(box);
      PasteNul(box);
      if (qobject_cast<const QLineEdit*>(box) != nullptr) PasteInnerLineBreak(box);
      if (auto* line = qobject_cast<QLineEdit*>(box); line != nullptr && TakesNumber(line, showsNumber))
        PasteNumbersWithBlanks(line);
    }
  }

  QStringList windows;
  QStringList faults;
  int boxes = 0;
  // The boxes found to take a number, as "window box (class)".
  QStringList numberBoxes;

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

  // A window opened again (the slave's properties from the station list and
  // from a command) shows a fault once.
  void Fault(const QString& fault) {
    if (!faults.contains(fault)) faults << fault;
  }

  // A box that takes a number, told by what it is rather than by what it
  // does with a paste: a validator, a letter pasted into it refused (it
  // takes digits or hexadecimal values only), or the whole number it shows
  // as its window opens (a station address, the host delay: boxes that take
  // any key typed and read a number). A box switched off itself (a status
  // line) takes no paste at all.
  bool TakesNumber(QLineEdit* box, bool showsNumber) {
    if (box->testAttribute(Qt::WA_ForceDisabled)) return false;
    if (showsNumber || box->validator() != nullptr) return true;
    const QString before = box->text();
    box->clear();
    if (!Paste(box, QStringLiteral("q"))) return false;
    const bool refused = box->text().isEmpty();
    box->setText(before);
    return refused;
  }

  static bool ShowsNumber(const QWidget* box) {
    const auto* line = qobject_cast<const QLineEdit*>(box);
    static const QRegularExpression number(QStringLiteral("^[0-9]+$"));
    return line != nullptr && number.match(line->text()).hasMatch();
  }

  // What a paste into the emptied box leaves in it, and the messages it
  // showed.
  struct Outcome {
    QString text;
    QStringList told;
    bool operator==(const Outcome&) const = default;
  };
  std::optional<Outcome> PasteIntoEmpty(QLineEdit* box, const QString& text) {
    box->clear();
    const qsizetype from = told_.shown.size();
    if (!Paste(box, text)) return std::nullopt;
    Outcome made{box->text(), {}};
    for (qsizetype i = from; i < told_.shown.size(); ++i) made.told << told_.shown[i].text;
    return made;
  }

  // A number copied from a line of text or a terminal, with blanks, a tab or
  // a line end around it, goes in as the number alone does: the number
  // without them, or the box's own refusal (its room, its range) with the
  // same word. The box gets its text back.
  void PasteNumbersWithBlanks(QLineEdit* box) {
    const QString name = NameOf(box);
    if (!numberBoxes.contains(name)) numberBoxes << name;
    const QPointer<QLineEdit> alive(box);
    const QString before = box->text();
    const std::pair<QString, QStringList> numbers[] = {
        {QStringLiteral("125"),
         {QStringLiteral(" 125 "), QStringLiteral("\t125"), QStringLiteral("125\n"), QStringLiteral("125\r\n"),
          QStringLiteral(" 125 \r\n")}},
        {QStringLiteral("12"), {QStringLiteral("12 "), QStringLiteral(" 12")}}};
    for (const auto& [bare, copies] : numbers) {
      const std::optional<Outcome> alone = PasteIntoEmpty(box, bare);
      if (!alone) break;
      for (const QString& copied : copies) {
        const std::optional<Outcome> got = PasteIntoEmpty(box, copied);
        if (!got) break;
        if (*got != *alone)
          Fault(name + QStringLiteral(": \"%1\" pasted gave \"%2\" (told: %3), where \"%4\" gives \"%5\" (told: %6)")
                           .arg(Legible(copied), Legible(got->text), got->told.join(QLatin1String(" / ")), bare,
                                alone->text, alone->told.join(QLatin1String(" / "))));
      }
    }
    if (alive == nullptr)
      faults << name + QStringLiteral(": gone after a paste");
    else
      box->setText(before);
  }

  // The parameter page's cells open as a click on them opens them, and are
  // walked open: the value cell of the first parameter that takes a number
  // (a list's value opens a drop-down list instead), and the first byte.
  void WalkParameterCells(UserPrmEditor& parameters) {
    for (int row = 0; row < parameters.SlavePropertyLV->topLevelItemCount(); ++row) {
      parameters.OpenValueEditor(row);
      const bool numberCell = parameters.LVText->isVisibleTo(&parameters);
      if (numberCell && TakesNumber(parameters.LVText, false)) PasteNumbersWithBlanks(parameters.LVText);
      parameters.HideValueEditors();
      if (numberCell) break;
    }
    if (parameters.OpenByteEditor(0) && TakesNumber(parameters.UserPrmLVText, false))
      PasteNumbersWithBlanks(parameters.UserPrmLVText);
    parameters.HideByteEditor();
  }

  QSet<QWidget*> walked_;
  const ScriptedMessageBoxes& told_;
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
  std::unique_ptr<SimModule> sim_;

  // The faults of a walk, each on a line of its own (the failure message is
  // cut short), and the boxes expected among those that take a number.
  static void Report(const PasteWalker& walker, const QStringList& numberBoxes) {
    qInfo() << "walked" << walker.boxes << "boxes of" << walker.windows;
    qInfo() << "number boxes" << walker.numberBoxes;
    for (const QString& fault : walker.faults) qInfo().noquote() << fault;
    QVERIFY2(walker.faults.isEmpty(), qPrintable(walker.faults.join(QLatin1Char('\n'))));
    for (const QString& box : numberBoxes)
      QVERIFY2(walker.numberBoxes.contains(box), qPrintable(box + QStringLiteral(" not found to take a number")));
  }

  // Selects the station at `address` as a click on its picture does.
  static void SelectStation(BusViewForm& view, int32_t address) {
    for (int index = 1; index <= view.PartsForTests().PicIndex; ++index)
      if (AddressOf(view, index) == address) view.NodeGlyph_Click(index);
  }

 private slots:
  void init() {
    InstallLatin1TextGuard();
    InstallModuleProperties();
    InstallModuleMonitor();
  }
  void cleanup() {
    if (fx_ != nullptr)
      for (BusViewForm* view : WindowRegistry::Instance().OfType<BusViewForm>())
        if (view->IsOnline()) view->MenuTargetSystemMonitor_Click();
    if (sim_ != nullptr) PbCore::Instance().PBCORE_EndInit();
    sim_.reset();
    fx_.reset();
    SetFileDialogHandler(nullptr);
  }
  // The online commands opened a path to the module: ended as the program
  // ends it.
  void cleanupTestCase() { PbCore::Instance().PBCORE_Exit(); }

  void everyBoxOfEveryWindowTakesAPasteWhole() {
    fx_ = std::make_unique<BusViewFixture>();
    QVERIFY(fx_->Ready());
    ScriptFileDialogs();
    PasteWalker walker(*fx_->fx->boxes);
    // The compact I/O station at 3 and the drive at 4, whose parameters
    // include numbers.
    BusViewForm* view = FileNewViewWithStations(*fx_, 1);
    QVERIFY(view != nullptr);
    view->GetDataFromTV(QStringLiteral("Device@ZEP0B12.GSD@ZDRIVE 400 inverter"));
    walker.Walk(fx_->main);

    // The master's and each slave's properties from the station list, the
    // properties of the slave's first module from the module list.
    QTreeWidget* stations = view->PartsForTests().MasterListView;
    for (int row = 0; row < stations->topLevelItemCount(); ++row) {
      if (stations->topLevelItem(row)->text(1).isEmpty()) continue;
      view->MasterListView_ItemClick(stations->topLevelItem(row));
      view->MasterLVPopUpMenuObjectProperty_Click();
      QCoreApplication::processEvents();
      if (row == view->PartsForTests().MasterBusAddr) continue;
      SelectStation(*view, row);
      view->SlaveModuleListView_ItemClick(1);
      view->ModuleLVPopUpMenuObjectProperty_Click();
      QCoreApplication::processEvents();
    }

    // Whatever the main window's commands open.
    QList<QAction*> commands;
    for (QAction* top : fx_->main->menuBar()->actions())
      if (top->menu() != nullptr) CollectActions(top->menu(), commands);
    for (const QPointer<QAction>& command : QList<QPointer<QAction>>(commands.begin(), commands.end())) {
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
    QVERIFY2(walker.boxes > 10, qPrintable(QString::number(walker.boxes)));
    // The station and highest station addresses, the bus parameters, the
    // watchdog and the host delay; the start addresses; the parameter
    // page's number and byte cells.
    QStringList numberBoxes;
    for (const char* box : {"txtBusAddr (ValidatingLineEdit)", "txtHSA (ValidatingLineEdit)",
                            "txtTslot (ValidatingLineEdit)", "txtRetryLimit (ValidatingLineEdit)",
                            "txtWatchdogValue (ValidatingLineEdit)", "HSBYTimeText (ValidatingLineEdit)"})
      numberBoxes << QStringLiteral("PropertyDPMaster ") + QLatin1String(box);
    for (const char* box : {"txtBusAddr", "LVText", "UserPrmLVText"})
      numberBoxes << QStringLiteral("PropertyDPSlave %1 (QLineEdit)").arg(QLatin1String(box));
    numberBoxes << QStringLiteral("PropertySlaveModule txtStart (QLineEdit)");
    Report(walker, numberBoxes);
  }

  // Monitor mode over the simulated module: the master's memory monitor, the
  // slave's monitor with its DP-V1 page, the module's monitor and Set slave
  // address, each opened as the user opens it, walked as every other window.
  void everyBoxOfTheMonitorWindowsTakesAPasteWhole() {
    QVERIFY(StartSimulatedBus(fx_, sim_));
    ScriptFileDialogs();
    // The I/O station at 3, as on the simulated bus.
    BusViewForm* view = FileNewViewWithStations(*fx_, 1);
    QVERIFY(view != nullptr);
    // The new project is kept unsaved; the module takes it.
    fx_->fx->boxes->answers = {MsgAnsNo, MsgAnsYes};
    view->MenuTargetSystemMonitor_Click();
    QVERIFY(view->IsOnline());

    PasteWalker walker(*fx_->fx->boxes);
    QTreeWidget* stations = view->PartsForTests().MasterListView;
    for (int32_t address : {int32_t{view->PartsForTests().MasterBusAddr}, 3}) {
      view->MasterListView_ItemClick(stations->topLevelItem(address));
      view->MasterLVPopUpMenuOnlineProperty_Click();
      QCoreApplication::processEvents();
    }
    SelectStation(*view, 3);
    view->SlaveModuleListView_ItemClick(1);
    view->ModuleLVPopUpMenuOnlineProperty_Click();
    QCoreApplication::processEvents();
    view->PartsForTests().MenuTargetSystemSetSlaveAddr->trigger();
    QCoreApplication::processEvents();

    for (const QString& window :
         {QStringLiteral("MonitorModifyAddressesForMaster"), QStringLiteral("MonitorModifyForSlave"),
          QStringLiteral("MonitorModifyForModules"), QStringLiteral("SetSlaveAdress")})
      QVERIFY2(walker.windows.contains(window), qPrintable(walker.windows.join(QLatin1Char(' '))));
    // The memory grid's address and length cells; the DP-V1 slots, indexes,
    // lengths and data; the station's address to set (the new one is the
    // configured station's own, fixed).
    QStringList numberBoxes;
    for (const char* box : {"txtStart", "txtLength"})
      numberBoxes << QStringLiteral("MonitorModifyAddressesForMaster %1 (QLineEdit)").arg(QLatin1String(box));
    for (const char* box : {"txtSlotR", "TxtIndexR", "txtReadLen", "txtSlotW", "txtIndexW", "txtWriteLen", "txtDataW"})
      numberBoxes << QStringLiteral("MonitorModifyForSlave %1 (ValidatingLineEdit)").arg(QLatin1String(box));
    numberBoxes << QStringLiteral("SetSlaveAdress txtCurrentAddress (QLineEdit)");
    Report(walker, numberBoxes);
  }
};

QTEST_MAIN(PasteEverywhereTest)
#include "test_busview_paste_everywhere.moc"
