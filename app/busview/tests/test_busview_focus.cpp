// The keyboard focus in a shown, active main window, with real clicks and
// keys: only the user's own click, key or command chooses the selected
// station, never a focus that a closing chooser, popup or message box hands
// on; the focus can reach every part of the window (the device catalog by
// Tab and by Ctrl+G) and shows where it is, on the bus graphic too.
#include <QDragEnterEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QWindow>

#include "BusViewTestHelpers.h"
#include "ModuleListTestHelpers.h"
#include "Patience.h"
#include "busview/BusCanvas.h"
#include "busview/ModuleList.h"
#include "busview/StationSelection.h"

namespace {

// Runs `act` once on the first widget `find` gives that is shown: a popup
// or box that a command opens and waits on.
template <typename Find, typename Act>
void OnceShown(Find find, Act act) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, find, act] {
    auto* shown = find();
    if (shown == nullptr || !shown->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    act(shown);
  });
  timer->start();
}

// Keys pressed on a popup menu that have not come up yet.
int keysDown = 0;

// A key pressed on a popup menu. As on a real keyboard, it comes up where
// the focus is once the menu has gone (in the main window, also while it is
// not yet active again).
void PressOnMenu(QMenu* menu, Qt::Key key) {
  ++keysDown;
  QTest::keyPress(menu, key);
  OnceShown(
      []() -> QWidget* {
        if (QApplication::activePopupWidget() != nullptr || TreLLAN::Instance() == nullptr) return nullptr;
        return TreLLAN::Instance()->focusWidget();
      },
      [key](QWidget* focused) {
        QTest::keyRelease(focused, key);
        --keysDown;
      });
}

// Answers the next popup menu that opens, as the user does with the keys:
// Escape for an empty `entry`, else Enter on the entry of that name.
void AnswerNextPopup(const QString& entry = {}) {
  OnceShown([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); },
            [entry](QMenu* menu) {
              for (QAction* action : menu->actions()) {
                if (!entry.isEmpty() && action->objectName() == entry) {
                  menu->setActiveAction(action);
                  PressOnMenu(menu, Qt::Key_Return);
                  return;
                }
              }
              PressOnMenu(menu, Qt::Key_Escape);
            });
}

// Closes the next message box that opens: "enter", "escape" or "click" (its
// button with the mouse).
void CloseNextMessageBox(const QString& how) {
  OnceShown([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); },
            [how](QMessageBox* box) {
              if (how == QLatin1String("enter"))
                QTest::keyClick(box, Qt::Key_Return);
              else if (how == QLatin1String("escape"))
                QTest::keyClick(box, Qt::Key_Escape);
              else
                QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
            });
}

// A click with `button` on a station picture's device picture.
void ClickPicture(BusViewForm& view, int index, Qt::MouseButton button = Qt::LeftButton) {
  QWidget* icon = view.NodeGlyphAt(index)->findChild<QWidget*>(QStringLiteral("ImgIcon"));
  QTest::mouseClick(icon, button, Qt::NoModifier, QPoint(6, 6));
}

// A click with `button` on a row of a list.
void ClickRow(QTreeWidget* list, int row, Qt::MouseButton button = Qt::LeftButton) {
  list->scrollToItem(list->topLevelItem(row));
  QTest::mouseClick(list->viewport(), button, Qt::NoModifier, list->visualItemRect(list->topLevelItem(row)).center());
}

// The station the view shows as the selected one, in every place that shows
// it: the selection, the coloured pictures, the list below the graphic and
// the engine's current slave.
QString Selected(const BusViewForm& view) {
  const BusViewParts& parts = view.PartsForTests();
  QStringList coloured;
  for (int i : SelectedPictures(view)) coloured << QString::number(AddressOf(view, i));
  PbCore& core = PbCore::Instance();
  const QString current = core.PBCORE_GetSetSlaveProperty(SLAVE_NAME, PBCORE_PROPERTY_GET,
                                                          QString(PbCore::kCapacity, QLatin1Char(' '))) == 1
                              ? core.TransferText()
                              : QStringLiteral("?");
  return QStringLiteral("station %1 coloured %2 panel %3 engine %4")
      .arg(AddressOf(view, parts.ActiveIndex))
      .arg(coloured.join(QLatin1Char('+')))
      .arg(parts.SlaveModuleListView->isVisible()
               ? QStringLiteral("modules")
               : (parts.MasterListView->isVisible() ? QStringLiteral("stations") : QStringLiteral("-")))
      .arg(current);
}

// The rows a list highlights and its current row, as "selected/current".
QString Highlight(const QTreeWidget* list) {
  QStringList selected;
  for (const QTreeWidgetItem* row : list->selectedItems()) selected << row->text(0);
  return selected.join(QLatin1Char(',')) + QLatin1Char('/') +
         (list->currentItem() ? list->currentItem()->text(0) : QString());
}

// Walks the catalog tree with the arrow keys (Right opens a node, Down goes
// on) until the node whose tag starts with `tag` is the current one.
bool ArrowTo(QTreeWidget* tree, const QString& tag) {
  QTest::keyClick(tree, Qt::Key_Home);
  for (int step = 0; step < 400; ++step) {
    QTreeWidgetItem* node = tree->currentItem();
    if (node != nullptr && node->data(0, kRoleTag).toString().startsWith(tag)) return true;
    const bool opens = node != nullptr && node->childCount() > 0 && !node->isExpanded() &&
                       !node->data(0, kRoleTag).toString().startsWith(QLatin1String("Device@"));
    QTest::keyClick(tree, opens ? Qt::Key_Right : Qt::Key_Down);
  }
  return false;
}

}  // namespace

class BusViewFocusTest : public QObject {
  Q_OBJECT

  std::unique_ptr<BusViewFixture> fx_;

  ScriptedMessageBoxes& Boxes() { return *fx_->fx->boxes; }

  // The main window in front and active, with the view of master system 1 as
  // its active child.
  bool Activate(BusViewForm* view) {
    fx_->main->activateWindow();
    if (!QTest::qWaitForWindowActive(fx_->main)) return false;
    fx_->main->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->parentWidget()));
    return true;
  }

  // The main window comes to the front again once a popup or box has
  // closed, as the window manager gives it back (the offscreen platform
  // leaves the closed one active).
  bool MainBack() {
    for (int i = 0;
         i < 200 && (QApplication::activePopupWidget() != nullptr || QApplication::activeModalWidget() != nullptr); ++i)
      QTest::qWait(10);
    if (QApplication::activePopupWidget() != nullptr || QApplication::activeModalWidget() != nullptr) return false;
    if (QApplication::activeWindow() != fx_->main) fx_->main->windowHandle()->requestActivate();
    // The key that answered a popup comes up meanwhile.
    return QTest::qWaitFor([this] { return QApplication::activeWindow() == fx_->main && keysDown == 0; });
  }

  // File > New with the master (picture 1, address 1), a modular slave at 3
  // (picture 2) and a compact one at 4 (picture 3), shown and active.
  BusViewForm* ShownView() {
    BusViewForm* view = FileNewViewWithStations(*fx_, 1, kModularText);
    if (view == nullptr) return nullptr;
    view->GetDataFromTV(kDeviceText);
    if (AddressOf(*view, 2) != 3 || AddressOf(*view, 3) != 4 || !Activate(view)) return nullptr;
    return view;
  }

 private slots:
  void init() {
    keysDown = 0;
    fx_ = std::make_unique<BusViewFixture>();
    QVERIFY(fx_->Ready());
    fx_->main->Sel_ArrangeIcons = true;
    fx_->SetStatus(1);
  }
  void cleanup() {
    SetMessageBoxHandler(nullptr);
    fx_.reset();
  }

  // A picture that takes the focus selects its station only when the user
  // moved the focus there: a click, Tab, Backtab. The focus that a closing
  // popup, message box or window hands back, or that a command gives it,
  // selects nothing.
  void aPictureSelectsOnlyOnTheUsersOwnFocus_data() {
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("selects");
    QTest::newRow("mouse") << int(Qt::MouseFocusReason) << true;
    QTest::newRow("Tab") << int(Qt::TabFocusReason) << true;
    QTest::newRow("Backtab") << int(Qt::BacktabFocusReason) << true;
    QTest::newRow("a popup closing") << int(Qt::PopupFocusReason) << false;
    QTest::newRow("a window coming back") << int(Qt::ActiveWindowFocusReason) << false;
    QTest::newRow("a shortcut") << int(Qt::ShortcutFocusReason) << false;
    QTest::newRow("a command") << int(Qt::OtherFocusReason) << false;
  }
  void aPictureSelectsOnlyOnTheUsersOwnFocus() {
    QFETCH(int, reason);
    QFETCH(bool, selects);
    BusViewForm* view = ShownView();
    QVERIFY(view);
    ClickPicture(*view, 3);
    QCOMPARE(Selected(*view), QStringLiteral("station 4 coloured 4 panel modules engine ZIO 16DI/16DO compact"));
    const QString slave = Selected(*view);
    view->NodeGlyphAt(1)->setFocus(static_cast<Qt::FocusReason>(reason));
    if (selects)
      QCOMPARE(Selected(*view).section(QLatin1Char(' '), 0, 3), QStringLiteral("station 1 coloured 1"));
    else
      QCOMPARE(Selected(*view), slave);
  }

  // The module chooser (Modules… on a free slot) closed by Escape, by opening
  // a menu or by a toolbar button, or left open under a message box that is
  // closed by Enter, Escape or a click: the slave the user chose stays the
  // selected station and the focus goes back to its module list.
  void closingTheModuleChooserKeepsTheSlave_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Escape") << "escape";
    QTest::newRow("a menu opened") << "menu";
    QTest::newRow("a toolbar button") << "toolbar";
    QTest::newRow("a message box closed by Enter") << "box enter";
    QTest::newRow("a message box closed by Escape") << "box escape";
    QTest::newRow("a message box closed by a click") << "box click";
  }
  void closingTheModuleChooserKeepsTheSlave() {
    QFETCH(QString, how);
    BusViewForm* view = ShownView();
    QVERIFY(view);
    BusViewParts& parts = view->PartsForTests();
    ClickPicture(*view, 2);
    const QString chosen = QStringLiteral("station 3 coloured 3 panel modules engine ZIO-M modular station");
    QCOMPARE(Selected(*view), chosen);

    // Modules… on the first free slot, from the list's own popup.
    QTreeWidget* list = parts.SlaveModuleListView;
    int freeRow = -1;
    for (int row = 0; row < list->topLevelItemCount() && freeRow < 0; ++row) {
      if (!ModuleList::HoldsModule(list->topLevelItem(row))) freeRow = row;
    }
    QVERIFY(freeRow >= 0);
    AnswerNextPopup(QStringLiteral("ModuleLVPopUpMenuModules"));
    ClickRow(list, freeRow, Qt::RightButton);
    QVERIFY(MainBack());
    QTreeWidget* chooser = parts.ModulesLvAsTv;
    QTRY_VERIFY_WITH_TIMEOUT(chooser->isVisible(), kPatience);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(chooser), kPatience);

    if (how == QLatin1String("escape")) {
      QTest::keyClick(chooser, Qt::Key_Escape);
    } else if (how == QLatin1String("menu")) {
      // The view's Profibus menu, opened with the mouse and closed again.
      QMenuBar* bar = fx_->main->menuBar();
      QAction* profibus = nullptr;
      for (QAction* entry : bar->actions()) {
        if (entry->menu() != nullptr && entry->menu()->objectName() == QLatin1String("MenuProfibus")) profibus = entry;
      }
      QVERIFY(profibus != nullptr);
      QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(profibus).center());
      QTRY_VERIFY_WITH_TIMEOUT(profibus->menu()->isVisible(), kPatience);
      QTest::keyClick(profibus->menu(), Qt::Key_Escape);
      QTRY_VERIFY_WITH_TIMEOUT(!profibus->menu()->isVisible(), kPatience);
      QVERIFY(MainBack());
      // The menu bar keeps the keys until a second Escape.
      if (QApplication::focusWidget() == bar) QTest::keyClick(bar, Qt::Key_Escape);
    } else if (how == QLatin1String("toolbar")) {
      // New, then Cancel on the question whether to close the changed project.
      Boxes().answers = {MsgAnsCancel, MsgAnsCancel};
      QAction* newButton = fx_->main->ToolbarButton(1);
      QTest::mouseClick(fx_->main->Toolbar->widgetForAction(newButton), Qt::LeftButton);
    } else {
      // A real box over the chooser, which stays open under it.
      SetMessageBoxHandler(nullptr);
      CloseNextMessageBox(how.section(QLatin1Char(' '), 1));
      MsgBox(QStringLiteral("Something to read."), MsgInformation + MsgOkOnly, QStringLiteral("Note"));
      fx_->fx->boxes = &ScriptMessageBoxes();
      QVERIFY(MainBack());
      QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(chooser), kPatience);
      QCOMPARE(Selected(*view), chosen);
      QTest::keyClick(chooser, Qt::Key_Escape);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!chooser->isVisible(), kPatience);
    QCOMPARE(Selected(*view), chosen);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(list), kPatience);
    // Object Properties opens the slave's dialog, not the master's.
    QCOMPARE(AddressOf(*view, view->Selection().Selected()), 3);
  }

  // A station popup closed without a command leaves the station the user
  // right-clicked selected; its Paste selects the pasted station, as the
  // canvas popup's Paste and Ctrl+V do (the click that opened the popup does
  // not take the selection back).
  void theStationPopupLeavesTheUsersChoice_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("selected");
    QTest::newRow("Escape") << "escape"
                            << "station 4 coloured 4";
    QTest::newRow("Paste on a station") << "paste on station"
                                        << "station 5 coloured 5";
    QTest::newRow("Paste on the canvas") << "paste on canvas"
                                         << "station 5 coloured 5";
    QTest::newRow("Ctrl+V") << "ctrl+v"
                            << "station 5 coloured 5";
  }
  void theStationPopupLeavesTheUsersChoice() {
    QFETCH(QString, how);
    QFETCH(QString, selected);
    BusViewForm* view = ShownView();
    QVERIFY(view);
    ClickPicture(*view, 3);
    if (how != QLatin1String("escape")) {
      // Cut of slave 3 by its keys, then a right click on the empty canvas.
      ClickPicture(*view, 2);
      QTest::keyClick(view->PartsForTests().InnerProfibusFrameWidget, Qt::Key_X, Qt::ControlModifier);
      QCOMPARE(EngineAddresses(1), QStringLiteral("1@4"));
      AnswerNextPopup();
      QTest::mouseClick(view->PartsForTests().InnerProfibusFrameWidget, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
      QVERIFY(MainBack());
      ClickPicture(*view, 3);
    }
    if (how == QLatin1String("escape")) {
      AnswerNextPopup();
      ClickPicture(*view, 3, Qt::RightButton);
    } else if (how == QLatin1String("paste on station")) {
      AnswerNextPopup(QStringLiteral("ProfibusPicPopUpPaste"));
      ClickPicture(*view, 3, Qt::RightButton);
    } else if (how == QLatin1String("paste on canvas")) {
      AnswerNextPopup(QStringLiteral("ProfibusPicPopUpPaste"));
      QTest::mouseClick(view->PartsForTests().InnerProfibusFrameWidget, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    } else {
      QTest::keyClick(view->PartsForTests().InnerProfibusFrameWidget, Qt::Key_V, Qt::ControlModifier);
    }
    QVERIFY(MainBack());
    if (how != QLatin1String("escape")) QCOMPARE(EngineAddresses(1), QStringLiteral("1@4@5"));
    QCOMPARE(Selected(*view).section(QLatin1Char(' '), 0, 3), selected);
    QCOMPARE(Selected(*view).section(QLatin1Char(' '), 4, 5), QStringLiteral("panel modules"));
  }

  // A new project built with the keyboard alone: Ctrl+N, Ctrl+G to the
  // catalog, the arrows to a device, Insert. Ctrl+G reaches the catalog from
  // every part of the view, Tab reaches it from the view's lists, and the
  // focus shows where it is, on the bus graphic too.
  void aProjectIsBuiltWithTheKeyboardAlone() {
    TreLLAN* main = fx_->main;
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
    QTest::keyClick(main, Qt::Key_N, Qt::ControlModifier);
    auto* view = qobject_cast<BusViewForm*>(main->bvf.data());
    QVERIFY(view);
    BusViewParts& parts = view->PartsForTests();
    QTreeWidget* tree = main->GSDTreeView;
    BusCanvas* canvas = parts.InnerProfibusFrameWidget;

    // An empty graphic with the focus shows a focus frame of its own.
    canvas->setFocus(Qt::TabFocusReason);
    QVERIFY(canvas->FocusFrameShown());
    QTest::keyClick(canvas, Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(tree));
    QVERIFY(!canvas->FocusFrameShown());
    QVERIFY(ArrowTo(tree, QStringLiteral("Master@ZEPF0A1C")));
    QTest::keyClick(tree, Qt::Key_Insert);
    QVERIFY(ArrowTo(tree, QStringLiteral("Device@ZEP0B10.GSD")));
    QTest::keyClick(tree, Qt::Key_Insert);
    QTest::keyClick(tree, Qt::Key_Insert);
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@4"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(tree));

    // The graphic with the focus marks the picture its keys act on.
    QTest::keyClick(tree, Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(canvas));
    const auto marked = [view, &parts] {
      QStringList marks;
      for (int i = 1; i <= parts.PicIndex; ++i)
        if (view->NodeGlyphAt(i)->FocusMarkShown()) marks << QString::number(AddressOf(*view, i));
      return marks.join(QLatin1Char('+'));
    };
    QCOMPARE(marked(), QStringLiteral("4"));
    QTest::keyClick(canvas, Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(marked(), QStringLiteral("1"));
    QVERIFY(!canvas->FocusFrameShown());

    // Ctrl+G from the canvas, the station list and the module list.
    QTest::keyClick(canvas, Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(tree));
    QCOMPARE(marked(), QString());
    for (QWidget* list :
         {static_cast<QWidget*>(parts.MasterListView), static_cast<QWidget*>(parts.SlaveModuleListView)}) {
      if (list == parts.SlaveModuleListView) ClickPicture(*view, 2);
      list->setFocus(Qt::MouseFocusReason);
      QVERIFY(list->hasFocus());
      QTest::keyClick(list, Qt::Key_G, Qt::ControlModifier);
      QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(tree));
    }

    // Tab from the station list reaches the catalog, and the selection
    // stays with the station chosen on the way.
    ClickPicture(*view, 1);
    parts.MasterListView->setFocus(Qt::MouseFocusReason);
    const QString chosen = Selected(*view);
    QStringList passed;
    for (int press = 0; press < 40 && QApplication::focusWidget() != tree; ++press) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      passed << QApplication::focusWidget()->objectName();
    }
    QVERIFY2(QApplication::focusWidget() == tree, qPrintable(passed.join(QLatin1Char(' '))));
    QCOMPARE(Selected(*view), chosen);
  }

  // A Paste in the station list, by its popup and by Ctrl+V: the row below
  // the pasted station is the current and highlighted one, and the master
  // the selected station, as on any row the user moves to, so that Ctrl+V
  // again fills the next address while the highlight and the selection
  // agree; the list stays in view. A focus that the master's picture then
  // takes back (a closing window hands it over) moves neither the selection
  // nor the highlight.
  void aPasteInTheStationListMakesTheRowBelowCurrent() {
    StationWindowsRecord opened;
    opened.RecordSlaveProperties();
    BusViewForm* view = ShownView();
    QVERIFY(view);
    BusViewParts& parts = view->PartsForTests();
    ClickPicture(*view, 1);
    QTreeWidget* list = parts.MasterListView;
    QVERIFY(list->isVisible());
    AnswerNextPopup(QStringLiteral("MasterLVPopUpMenuCopy"));
    ClickRow(list, 4, Qt::RightButton);
    QVERIFY(MainBack());
    AnswerNextPopup(QStringLiteral("MasterLVPopUpMenuPaste"));
    ClickRow(list, 20, Qt::RightButton);
    QVERIFY(MainBack());
    QTRY_COMPARE_WITH_TIMEOUT(EngineAddresses(1), QStringLiteral("1@3@4@20"), kPatience);

    QCOMPARE(Highlight(list), QStringLiteral("21/21"));
    QCOMPARE(parts.ActiveIndex, parts.MasterIndex);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list));

    NodeGlyph* master = view->NodeGlyphAt(parts.MasterIndex);
    for (Qt::FocusReason reason : {Qt::ActiveWindowFocusReason, Qt::OtherFocusReason, Qt::PopupFocusReason}) {
      list->setFocus();
      master->setFocus(reason);
      QCOMPARE(parts.ActiveIndex, parts.MasterIndex);
      QCOMPARE(Highlight(list), QStringLiteral("21/21"));
    }

    // Ctrl+V again fills the next address, and the row below it is current.
    list->setFocus();
    QTest::keyClick(list, Qt::Key_V, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(EngineAddresses(1), QStringLiteral("1@3@4@20@21"), kPatience);
    QCOMPARE(Highlight(list), QStringLiteral("22/22"));
    QCOMPARE(parts.ActiveIndex, parts.MasterIndex);
    // A click on a pasted station's row highlights it, and Enter opens the
    // properties of the station highlighted.
    ClickRow(list, 21);
    QCOMPARE(Highlight(list), QStringLiteral("21/21"));
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(opened.calls, QStringList{QStringLiteral("slave %1 21 ZEP0B10.GSD 1").arg(parts.PicIndex)});
    // A click on another row makes the master the selected station again, as
    // a key in the list does, with the row clicked highlighted.
    ClickRow(list, 3);
    QCOMPARE(parts.ActiveIndex, parts.MasterIndex);
    QCOMPARE(SelectedPictures(*view), QList<int>{parts.MasterIndex});
    QVERIFY(list->isVisible());
    QVERIFY(!parts.lblSlaveName->isVisible());
    QCOMPARE(Highlight(list), QStringLiteral("3/3"));
    // Delete in the list removes the station of the row highlighted, and
    // that row stays highlighted, whether its station was the selected one
    // (just pasted) or not; the master is the selected station then.
    ClickRow(list, 21);
    QTest::keyClick(list, Qt::Key_Delete);
    QTRY_COMPARE_WITH_TIMEOUT(EngineAddresses(1), QStringLiteral("1@3@4@20"), kPatience);
    QCOMPARE(Highlight(list), QStringLiteral("21/21"));
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    ClickRow(list, 22);
    QTest::keyClick(list, Qt::Key_V, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(EngineAddresses(1), QStringLiteral("1@3@4@20@22"), kPatience);
    QCOMPARE(Highlight(list), QStringLiteral("23/23"));
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(Highlight(list), QStringLiteral("22/22"));
    QTest::keyClick(list, Qt::Key_Delete);
    QTRY_COMPARE_WITH_TIMEOUT(EngineAddresses(1), QStringLiteral("1@3@4@20"), kPatience);
    QCOMPARE(Highlight(list), QStringLiteral("22/22"));
    QCOMPARE(parts.ActiveIndex, parts.MasterIndex);
    QVERIFY(list->isVisible());
    // The same by the popup, on the row of the station just pasted (a
    // delete drops the copy mark: the station is copied again).
    ClickRow(list, 20);
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    ClickRow(list, 23);
    QTest::keyClick(list, Qt::Key_V, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(EngineAddresses(1), QStringLiteral("1@3@4@20@23"), kPatience);
    AnswerNextPopup(QStringLiteral("MasterLVPopUpMenuDelete"));
    ClickRow(list, 23, Qt::RightButton);
    QVERIFY(MainBack());
    QTRY_COMPARE_WITH_TIMEOUT(EngineAddresses(1), QStringLiteral("1@3@4@20"), kPatience);
    QCOMPARE(Highlight(list), QStringLiteral("23/23"));
    QCOMPARE(parts.ActiveIndex, parts.MasterIndex);
    QVERIFY(list->isVisible());
  }

  // Dragging a slave's row onto a free row with Ctrl held copies the slave
  // there: the copy is the selected station, as a paste makes it, with its
  // row highlighted, and the station list stays in view, as after a move
  // (the same drag without Ctrl).
  void aCopyByDragKeepsTheStationList() {
    BusViewForm* view = ShownView();
    QVERIFY(view);
    BusViewParts& parts = view->PartsForTests();
    ClickPicture(*view, 1);
    QTreeWidget* list = parts.MasterListView;
    QVERIFY(list->isVisible());
    // The drag as the list gets it: a press on the row (the drag starts from
    // its current row), then the drag's enter, move and drop over the target
    // row with the modifiers held.
    const auto drag = [view, list](int from, int to, Qt::KeyboardModifiers modifiers) {
      ClickRow(list, from);
      QMimeData data;
      int allowed = 3;
      view->MasterListView_OLEStartDrag(&data, &allowed);
      QVERIFY(allowed != 0);
      list->scrollToItem(list->topLevelItem(to));
      const QPoint at = list->visualItemRect(list->topLevelItem(to)).center();
      const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
      QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, modifiers);
      QApplication::sendEvent(list->viewport(), &enter);
      QDragMoveEvent move(at, actions, &data, Qt::LeftButton, modifiers);
      QApplication::sendEvent(list->viewport(), &move);
      QVERIFY(move.isAccepted());
      QCOMPARE(move.dropAction(), modifiers == Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction);
      QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, modifiers);
      QApplication::sendEvent(list->viewport(), &drop);
    };

    drag(4, 9, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(EngineAddresses(1), QStringLiteral("1@3@4@9"), kPatience);
    const QString copy = AddressOf(*view, parts.PicIndex) == 9 ? view->Picture(parts.PicIndex)->tag->name : QString();
    QVERIFY(!copy.isEmpty());
    QCOMPARE(Selected(*view), QStringLiteral("station 9 coloured 9 panel stations engine ") + copy);
    QCOMPARE(Highlight(list), QStringLiteral("9/9"));

    drag(3, 10, Qt::NoModifier);
    QTRY_COMPARE_WITH_TIMEOUT(EngineAddresses(1), QStringLiteral("1@4@9@10"), kPatience);
    QVERIFY(list->isVisible());
    QCOMPARE(Highlight(list), QStringLiteral("10/10"));
  }
};

QTEST_MAIN(BusViewFocusTest)
#include "test_busview_focus.moc"
