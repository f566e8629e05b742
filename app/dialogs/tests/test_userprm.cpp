// The user parameter editor against the engine: the byte list and its
// editor, the parameter list with its number and choice editors, and how one
// commit reaches the engine and both lists.
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QWheelEvent>
#include <QtTest>

#include "Patience.h"
#include "SlaveDialogFixture.h"
#include "dialogs/slave/PropertyDPSlave.h"
#include "dialogs/userprm/ByteListString.h"
#include "dialogs/userprm/InPlaceListView.h"
#include "dialogs/userprm/UserPrmEditor.h"
#include "services/Conversions.h"
#include "services/MessageBoxes.h"
#include "services/PbCoreMarks.h"

namespace {

constexpr const char* kTestGsd = "ZEP0BF0.GSD";

enum Row { kCounterLimit = 0, kMode = 1, kFilterTime = 2, kEnable = 3, kVariant = 4 };

QString ValueText(const UserPrmEditor& editor, int row) {
  return editor.SlavePropertyLV->topLevelItem(row)->text(1);
}

QStringList Cells(const UserPrmEditor& editor) {
  QStringList cells;
  const QTreeWidgetItem* row = editor.UserPrmLV->topLevelItem(0);
  for (int c = 0; row != nullptr && c < editor.UserPrmLV->columnCount(); ++c) cells << row->text(c);
  return cells;
}

QList<uint8_t> EngineBytes() {
  return ParseByteListString(SlaveDialogFixture::UserPrmBytes(1, 4));
}

void TypeInto(QLineEdit* editor, const QString& text) {
  editor->clear();
  QTest::keyClicks(editor, text);
}

}  // namespace

class TestUserPrm : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    fx = std::make_unique<SlaveDialogFixture>();
    QVERIFY(fx->main != nullptr);
    const QString gsd = QFINDTESTDATA("fixtures/ZEP0BF0.GSD");
    QVERIFY(!gsd.isEmpty());
    QVERIFY(PbCore::Instance().PBCORE_Install(gsd) >= 0);
    SlaveDialogFixture::AddMaster(1, 2);
    SlaveDialogFixture::AddSlave(1, 4, kTestGsd, QStringLiteral("Test station"));
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 4) >= 0);
    window = std::make_unique<QWidget>();
    window->resize(700, 400);
    editor = new UserPrmEditor(UserPrmEditor::Setup{}, window.get());
    editor->setGeometry(0, 0, 650, 380);
    editor->SetTexts(QStringLiteral("undefined"), QStringLiteral("Out of range ("), QStringLiteral(" input"));
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    editor->Fill();
    boxes = fx->fx->boxes;
    boxes->shown.clear();
  }
  void cleanup() {
    window.reset();
    fx.reset();
  }

  void byteTexts_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value");  // -1: refused
    QTest::newRow("lower case") << "a5" << 165;
    QTest::newRow("upper case") << "A5" << 165;
    QTest::newRow("one digit") << "7" << 7;
    QTest::newRow("with a leading zero") << "0FF" << 255;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("not hexadecimal") << "1G" << -1;
    QTest::newRow("above a byte") << "100" << -1;
    QTest::newRow("three F") << "FFF" << -1;
  }
  void byteTexts() {
    QFETCH(QString, typed);
    QFETCH(int, value);
    const auto parsed = ParseByteCell(typed);
    QCOMPARE(parsed.has_value(), value >= 0);
    if (parsed) QCOMPARE(int(*parsed), value);
  }

  void byteListStringBothWays() {
    QCOMPARE(ByteListString({0x12, 0x00, 0xFF}), QStringLiteral("018@000@255@"));
    QCOMPARE(ParseByteListString(QStringLiteral("018@000@255")), (QList<uint8_t>{0x12, 0x00, 0xFF}));
    QCOMPARE(ParseByteListString(QStringLiteral("001@@255")), (QList<uint8_t>{1}));
  }

  void bytesShownAndWrittenBack() {
    QCOMPARE(editor->UserPrmLV->columnCount(), 20);
    QCOMPARE(editor->UserPrmLV->headerItem()->text(0), QStringLiteral("001"));
    QCOMPARE(editor->UserPrmLV->headerItem()->text(19), QStringLiteral("020"));
    QCOMPARE(editor->UserPrmLV->columnWidth(0), TwipsToPixels(480));
    QCOMPARE(Cells(*editor).mid(0, 3), (QStringList{"12", "00", "FF"}));

    // Byte 12 is the filter time's (0..255); the bytes no parameter holds are the file's constants.
    EngineTrace trace;
    QVERIFY(editor->OpenByteEditor(12));
    QCOMPARE(editor->UserPrmLVText->text(), QStringLiteral("14"));
    TypeInto(editor->UserPrmLVText, QStringLiteral("a5"));
    QTest::keyClick(editor->UserPrmLVText, Qt::Key_Return);
    QVERIFY(!editor->ByteEditorShown());
    QCOMPARE(Cells(*editor)[12], QStringLiteral("A5"));
    // One write with every byte, then one read of the bytes.
    QCOMPARE(trace.calls.filter(QStringLiteral("PBCORE_SetModuleUserPrmData")).size(), 1);
    const int write = trace.calls.indexOf(QStringLiteral("PBCORE_SetModuleUserPrmData"));
    QCOMPARE(trace.calls.mid(write).filter(QStringLiteral("PBCORE_GetModuleUserPrmData")).size(), 1);
    QVERIFY(trace.Writes().filter(QStringLiteral("StructureValue")).isEmpty());
    QCOMPARE(EngineBytes()[12], uint8_t(165));
    QCOMPARE(ValueText(*editor, kFilterTime), QStringLiteral("165"));
  }

  void refusedOrEscapedByteWritesNothing() {
    EngineTrace trace;
    QVERIFY(editor->OpenByteEditor(0));
    editor->UserPrmLVText->clear();
    QTest::keyClick(editor->UserPrmLVText, Qt::Key_Return);
    QCOMPARE(boxes->shown.size(), 1);
    QCOMPARE(boxes->shown[0].text, QStringLiteral("Out of range (0 <= input <= 255)"));
    QCOMPARE(boxes->shown[0].style, int(MsgInformation));
    QVERIFY(editor->OpenByteEditor(0));
    TypeInto(editor->UserPrmLVText, QStringLiteral("77"));
    QTest::keyClick(editor->UserPrmLVText, Qt::Key_Escape);
    QVERIFY(!editor->ByteEditorShown());
    QCOMPARE(trace.Writes(), QStringList());
    QCOMPARE(Cells(*editor)[0], QStringLiteral("12"));
    QCOMPARE(boxes->shown.size(), 1);
  }

  void tabWalksTheRowAndStopsAtItsEnds() {
    // Byte 12 is the filter time's; bytes 17..19 hold no parameter, so only
    // their constant 00 may stand there.
    QVERIFY(editor->OpenByteEditor(12));
    TypeInto(editor->UserPrmLVText, QStringLiteral("01"));
    QTest::keyClick(editor->UserPrmLVText, Qt::Key_Tab);
    QCOMPARE(editor->EditedByteColumn(), 13);
    QVERIFY(editor->ByteEditorShown());
    QCOMPARE(EngineBytes()[12], uint8_t(1));
    QTest::keyClick(editor->UserPrmLVText, Qt::Key_Escape);
    QVERIFY(editor->OpenByteEditor(18));
    QTest::keyClick(editor->UserPrmLVText, Qt::Key_Tab);
    QCOMPARE(editor->EditedByteColumn(), 19);
    TypeInto(editor->UserPrmLVText, QStringLiteral("0"));
    // Past the last byte: committed, and the editor closes. The byte held
    // 0 already: taken as it was, it is not written.
    EngineTrace trace;
    QTest::keyClick(editor->UserPrmLVText, Qt::Key_Tab);
    QVERIFY(!editor->ByteEditorShown());
    QCOMPARE(trace.Writes().filter(QStringLiteral("PBCORE_SetModuleUserPrmData")).size(), 0);
    QCOMPARE(EngineBytes()[19], uint8_t(0));
    // The last columns were brought into view.
    QVERIFY(editor->UserPrmLV->horizontalScrollBar()->value() > 0);

    QVERIFY(editor->OpenByteEditor(1));
    QTest::keyClick(editor->UserPrmLVText, Qt::Key_Backtab);
    QCOMPARE(editor->EditedByteColumn(), 0);
    QVERIFY(editor->ByteEditorShown());
    QTest::keyClick(editor->UserPrmLVText, Qt::Key_Backtab);
    QVERIFY(!editor->ByteEditorShown());
    QCOMPARE(EngineBytes()[0], uint8_t(0x12));
  }

  // A parameter list wider than its window: the first click on a value cell
  // opens the editor there, and the list does not move sideways under it,
  // neither after the click nor after the commit re-sized the columns.
  void firstClickOnAWideListOpensTheEditor() {
    InPlaceListView* list = editor->SlavePropertyLV;
    const int first = list->columnWidth(0);
    const int value = list->columnWidth(1);
    QVERIFY(first > 0 && value > 40);
    // The window shows the first column and half of the value column.
    const int frame = list->width() - list->viewport()->width();
    list->resize(first + value / 2 + frame, list->height());
    QVERIFY(list->viewport()->width() < first + value);
    QVERIFY(list->viewport()->width() > first + 10);
    for (int round = 0; round < 2; ++round) {
      QCOMPARE(list->horizontalScrollBar()->value(), 0);
      const QRect row = list->visualItemRect(list->topLevelItem(kCounterLimit));
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(first + 5, row.center().y()));
      QVERIFY(editor->ValueEditorShown());
      // The view's own scroll to the clicked cell comes after the
      // double-click time.
      QTest::qWait(QApplication::doubleClickInterval() + 200);
      QVERIFY2(editor->ValueEditorShown(), qPrintable(QStringLiteral("round %1").arg(round)));
      QCOMPARE(list->horizontalScrollBar()->value(), 0);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      QVERIFY(!editor->ValueEditorShown());
    }
  }

  // A parameter list whose names are longer than its window (the value
  // column right of view). Scrolled right, a value set with Enter stays in
  // sight: the list keeps its place. Scrolled back to its left edge, Right
  // brings the value column into view before its editor opens, so that what
  // the user types goes where they see it.
  void theParameterListKeepsItsPlace() {
    InPlaceListView* list = editor->SlavePropertyLV;
    const int frame = list->width() - list->viewport()->width();
    list->resize(list->columnWidth(0) * 2 / 3 + frame, list->height());
    QApplication::processEvents();
    QScrollBar* bar = list->horizontalScrollBar();
    QVERIFY(bar->maximum() > 0);
    const auto editorInView = [&] {
      const QRect shown(list->viewport()->pos(), list->viewport()->size());
      return editor->LVText->isVisible() && shown.contains(editor->LVText->geometry().topLeft() + QPoint(2, 2));
    };
    bar->setValue(bar->maximum());
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(kFilterTime));
    QVERIFY(bar->value() > 0);
    QTest::keyClick(list, Qt::Key_Right);
    QVERIFY(editorInView());
    // Where the list stands while the value is edited.
    const int scrolled = bar->value();
    QVERIFY(scrolled > 0);
    TypeInto(editor->LVText, QStringLiteral("30"));
    QTest::keyClick(editor->LVText, Qt::Key_Return);
    QVERIFY(!editor->ValueEditorShown());
    QCOMPARE(ValueText(*editor, kFilterTime), QStringLiteral("30"));
    QApplication::processEvents();
    // Where the user scrolled it; the value cell in sight.
    QCOMPARE(bar->value(), scrolled);
    const QRect cell = list->CellRect(kFilterTime, 1);
    QVERIFY(cell.left() < list->viewport()->pos().x() + list->viewport()->width());

    bar->setValue(0);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Right);
    QVERIFY(bar->value() > 0);
    QVERIFY(editorInView());
    QCOMPARE(editor->LVText->text(), QStringLiteral("30"));
    QTest::keyClick(editor->LVText, Qt::Key_Escape);
  }

  // A read-only page (monitor mode): its lists scroll, so that every value
  // and byte can be read, and no editor opens on them.
  void aReadOnlyListScrolls() {
    editor->SetReadOnly(true);
    InPlaceListView* list = editor->SlavePropertyLV;
    list->resize(list->columnWidth(0) * 2 / 3, list->height());
    QApplication::processEvents();
    EngineTrace trace;
    for (InPlaceListView* shown : {list, editor->UserPrmLV}) {
      QVERIFY(shown->isEnabled());
      QScrollBar* bar = shown->horizontalScrollBar();
      QVERIFY(bar->maximum() > 0);
      QVERIFY(bar->isEnabled());
      const QWidget* top = shown->window();
      QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {},
                        bar->mapTo(top, QPoint(bar->width() - 3, bar->height() / 2)));
      QApplication::processEvents();
      QVERIFY(bar->value() > 0);
    }
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(kFilterTime));
    QTest::keyClick(list, Qt::Key_Right);
    QTest::keyClick(list, Qt::Key_Return);
    const QRect row = list->visualItemRect(list->topLevelItem(kMode));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      QPoint(list->columnViewportPosition(1) + 5, row.center().y()));
    QVERIFY(!editor->ValueEditorShown());
    QVERIFY(!editor->ByteEditorShown());
    QCOMPARE(trace.Writes(), QStringList());
  }

  void scrollingHidesByteEditorWithoutWriting() {
    EngineTrace trace;
    QVERIFY(editor->OpenByteEditor(0));
    TypeInto(editor->UserPrmLVText, QStringLiteral("99"));
    editor->UserPrmLV->horizontalScrollBar()->setValue(editor->UserPrmLV->horizontalScrollBar()->maximum());
    QVERIFY(!editor->ByteEditorShown());
    QCOMPARE(trace.Writes(), QStringList());
  }

  // A click on a list's own scroll bar while its editor holds a changed
  // value (the parameter list made narrower than its rows): the list scrolls,
  // the editor goes and the engine keeps the old value. Opened again, Enter
  // writes the value.
  void clickingAListsScrollBarWritesNothing_data() {
    QTest::addColumn<bool>("byteList");
    QTest::newRow("parameter list") << false;
    QTest::newRow("byte list") << true;
  }
  void clickingAListsScrollBarWritesNothing() {
    QFETCH(bool, byteList);
    InPlaceListView* list = byteList ? editor->UserPrmLV : editor->SlavePropertyLV;
    if (!byteList) list->resize(list->columnWidth(0) + list->columnWidth(1) / 2, list->height());
    QApplication::processEvents();
    QScrollBar* bar = list->horizontalScrollBar();
    QVERIFY(bar->isVisible());
    const auto open = [&] {
      // Byte 4 is one of the counter limit's (its value stays within 0..2147483647).
      if (byteList) return editor->OpenByteEditor(4);
      editor->OpenValueEditor(kFilterTime);
      return editor->LVText->isVisible();
    };
    QLineEdit* field = byteList ? editor->UserPrmLVText : editor->LVText;
    EngineTrace trace;
    QVERIFY(open());
    TypeInto(field, QStringLiteral("99"));
    const QWidget* top = list->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {},
                      bar->mapTo(top, QPoint(bar->width() - 3, bar->height() / 2)));
    QApplication::processEvents();
    QVERIFY(bar->value() > 0);
    QVERIFY(!field->isVisible());
    QCOMPARE(trace.Writes(), QStringList());
    QVERIFY(boxes->shown.isEmpty());
    bar->setValue(0);
    QVERIFY(open());
    TypeInto(field, QStringLiteral("99"));
    QTest::keyClick(field, Qt::Key_Return);
    QVERIFY(!trace.Writes().isEmpty());
    if (byteList)
      QCOMPARE(EngineBytes()[4], uint8_t(0x99));
    else
      QCOMPARE(ValueText(*editor, kFilterTime), QStringLiteral("99"));
  }

  void rangeParameterCommitsThroughEngine() {
    QCOMPARE(ValueText(*editor, kFilterTime), QStringLiteral("20"));
    // Out of range, empty or a lone "-": one message, nothing written,
    // whether Enter or the focus leaving ends the edit.
    for (const char* refused : {"256", "", "-"}) {
      boxes->shown.clear();
      EngineTrace trace;
      editor->OpenValueEditor(kFilterTime);
      QVERIFY(editor->LVText->isVisible());
      TypeInto(editor->LVText, QString::fromLatin1(refused));
      QVERIFY(editor->LVText->hasFocus());
      editor->UserPrmLV->setFocus();
      QTRY_VERIFY_WITH_TIMEOUT(!editor->LVText->isVisible(), kPatience);
      QCOMPARE(boxes->shown.size(), 1);
      QVERIFY(boxes->shown[0].text.contains(QStringLiteral("0 <= input <= 255")));
      QCOMPARE(trace.Writes(), QStringList());
    }
    editor->OpenValueEditor(kFilterTime);
    TypeInto(editor->LVText, QStringLiteral("255"));
    QTest::keyClick(editor->LVText, Qt::Key_Return);
    QCOMPARE(ValueText(*editor, kFilterTime), QStringLiteral("255"));
    QCOMPARE(EngineBytes()[12], uint8_t(0xFF));
    QCOMPARE(Cells(*editor)[12], QStringLiteral("FF"));
    // The edited row is selected again.
    QCOMPARE(editor->SlavePropertyLV->currentItem(), editor->SlavePropertyLV->topLevelItem(kFilterTime));
  }

  // A number below the parameter's minimum is refused as one above its
  // maximum is: the range the file gives, nothing written. The minimum itself
  // is taken.
  void valueBelowTheMinimumRefused() {
    SlaveDialogFixture::AddSlave(1, 8, kEncoderGsd, QStringLiteral("Lift encoder"));
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 8) >= 0);
    editor->Fill();
    enum { kStepsPerRevolution = 2 };
    QCOMPARE(ValueText(*editor, kStepsPerRevolution), QStringLiteral("4096"));
    const QString before = SlaveDialogFixture::UserPrmBytes(1, 8);
    for (const char* refused : {"0", "-1"}) {
      boxes->shown.clear();
      EngineTrace trace;
      editor->OpenValueEditor(kStepsPerRevolution);
      QVERIFY(editor->LVText->isVisible());
      TypeInto(editor->LVText, QString::fromLatin1(refused));
      QTest::keyClick(editor->LVText, Qt::Key_Return);
      QCOMPARE(boxes->shown.size(), 1);
      QVERIFY2(boxes->shown[0].text.contains(QStringLiteral("1 <= input <= 8192")), qPrintable(boxes->shown[0].text));
      QCOMPARE(trace.Writes(), QStringList());
      QCOMPARE(ValueText(*editor, kStepsPerRevolution), QStringLiteral("4096"));
    }
    QCOMPARE(SlaveDialogFixture::UserPrmBytes(1, 8), before);

    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 8) >= 0);
    editor->OpenValueEditor(kStepsPerRevolution);
    TypeInto(editor->LVText, QStringLiteral("1"));
    QTest::keyClick(editor->LVText, Qt::Key_Return);
    QCOMPARE(ValueText(*editor, kStepsPerRevolution), QStringLiteral("1"));
    QCOMPARE(ParseByteListString(SlaveDialogFixture::UserPrmBytes(1, 8)).mid(1, 2), (QList<uint8_t>{0x00, 0x01}));
  }

  void largeValuesRoundTrip() {
    // A choice whose value lies above the signed 16-bit range...
    editor->OpenValueEditor(kMode);
    QVERIFY(editor->LVCombo->isVisible());
    QCOMPARE(editor->LVCombo->count(), 3);
    QCOMPARE(editor->LVCombo->itemData(2).toLongLong(), 40000LL);
    editor->LVCombo->setCurrentIndex(2);
    QTest::keyClick(editor->LVCombo, Qt::Key_Return);
    QVERIFY(!editor->LVCombo->isVisible());
    QCOMPARE(EngineBytes().mid(8, 2), (QList<uint8_t>{0x9C, 0x40}));
    // ... and the largest number of an UNSIGNED32 range the GSD file gives.
    editor->OpenValueEditor(kCounterLimit);
    TypeInto(editor->LVText, QStringLiteral("2147483647"));
    QTest::keyClick(editor->LVText, Qt::Key_Return);
    QCOMPARE(EngineBytes().mid(3, 4), (QList<uint8_t>{0x7F, 0xFF, 0xFF, 0xFF}));
    editor->Fill();
    QCOMPARE(ValueText(*editor, kMode), QStringLiteral("far away"));
    QCOMPARE(ValueText(*editor, kCounterLimit), QStringLiteral("2147483647"));
  }

  void unsigned32ValuesRoundTrip() {
    // A slave whose parameters use the whole unsigned 32-bit range.
    const QString gsd = QFINDTESTDATA("../../../engine/gsd/tests/fixtures/counter32.gsd");
    QVERIFY(!gsd.isEmpty());
    QVERIFY(PbCore::Instance().PBCORE_Install(gsd) >= 0);
    SlaveDialogFixture::AddSlave(1, 6, "counter32.gsd", QStringLiteral("Counter"));
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 6) >= 0);
    editor->Fill();
    enum { kLimit = 0, kPreset = 1, kChoiceMode = 2 };
    auto bytes = [] { return ParseByteListString(SlaveDialogFixture::UserPrmBytes(1, 6)); };
    QCOMPARE(ValueText(*editor, kLimit), QStringLiteral("3000000000"));
    QCOMPARE(ValueText(*editor, kPreset), QStringLiteral("4000000000"));
    QCOMPARE(ValueText(*editor, kChoiceMode), QStringLiteral("Half way"));

    // Typed: committed, written, read back and shown in the byte list.
    editor->OpenValueEditor(kLimit);
    QCOMPARE(editor->LVText->text(), QStringLiteral("3000000000"));
    TypeInto(editor->LVText, QStringLiteral("4000000000"));
    QTest::keyClick(editor->LVText, Qt::Key_Return);
    QCOMPARE(bytes().mid(0, 4), (QList<uint8_t>{0xEE, 0x6B, 0x28, 0x00}));
    QCOMPARE(Cells(*editor).mid(0, 4), (QStringList{"EE", "6B", "28", "00"}));
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 6) >= 0);
    editor->Fill();
    QCOMPARE(ValueText(*editor, kLimit), QStringLiteral("4000000000"));

    // One past the top of the range is refused with the range the file gives.
    boxes->shown.clear();
    {
      EngineTrace trace;
      editor->OpenValueEditor(kLimit);
      TypeInto(editor->LVText, QStringLiteral("4294967296"));
      QTest::keyClick(editor->LVText, Qt::Key_Return);
      QCOMPARE(boxes->shown.size(), 1);
      QVERIFY(boxes->shown[0].text.contains(QStringLiteral("0 <= input <= 4294967295")));
      QCOMPARE(trace.Writes(), QStringList());
    }

    // Chosen from a list and from texts whose values lie above 2^31.
    editor->OpenValueEditor(kPreset);
    QVERIFY(editor->LVCombo->isVisible());
    QCOMPARE(editor->LVCombo->count(), 4);
    QCOMPARE(editor->LVCombo->itemData(3).toLongLong(), 4294967295LL);
    editor->LVCombo->setCurrentIndex(3);
    QTest::keyClick(editor->LVCombo, Qt::Key_Return);
    QCOMPARE(bytes().mid(4, 4), (QList<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
    editor->OpenValueEditor(kChoiceMode);
    QCOMPARE(editor->LVCombo->currentText(), QStringLiteral("Half way"));
    QCOMPARE(editor->LVCombo->itemData(2).toLongLong(), 4000000000LL);
    editor->LVCombo->setCurrentIndex(2);
    QTest::keyClick(editor->LVCombo, Qt::Key_Return);
    QCOMPARE(bytes().mid(8, 4), (QList<uint8_t>{0xEE, 0x6B, 0x28, 0x00}));

    // A byte typed into the byte list reaches the value.
    QVERIFY(editor->OpenByteEditor(3));
    TypeInto(editor->UserPrmLVText, QStringLiteral("01"));
    QTest::keyClick(editor->UserPrmLVText, Qt::Key_Return);
    QCOMPARE(ValueText(*editor, kLimit), QStringLiteral("4000000001"));

    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 6) >= 0);
    editor->Fill();
    QCOMPARE(ValueText(*editor, kLimit), QStringLiteral("4000000001"));
    QCOMPARE(ValueText(*editor, kPreset), QStringLiteral("4294967295"));
    QCOMPARE(ValueText(*editor, kChoiceMode), QStringLiteral("Far"));
  }

  void choiceByKeysNeedsEnter() {
    EngineTrace trace;
    editor->OpenValueEditor(kEnable);
    QVERIFY(editor->LVCombo->isVisible());
    QCOMPARE(editor->LVCombo->currentText(), QStringLiteral("off"));
    QTest::keyClick(editor->LVCombo, Qt::Key_Down);
    QCOMPARE(editor->LVCombo->currentText(), QStringLiteral("on"));
    editor->SlavePropertyLV->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(!editor->LVCombo->isVisible(), kPatience);
    QCOMPARE(trace.Writes(), QStringList());
    QCOMPARE(ValueText(*editor, kEnable), QStringLiteral("off"));
    // Escape leaves it too.
    editor->OpenValueEditor(kEnable);
    QTest::keyClick(editor->LVCombo, Qt::Key_Down);
    QTest::keyClick(editor->LVCombo, Qt::Key_Escape);
    QCOMPARE(trace.Writes(), QStringList());

    editor->OpenValueEditor(kEnable);
    QTest::keyClick(editor->LVCombo, Qt::Key_Down);
    QTest::keyClick(editor->LVCombo, Qt::Key_Return);
    QCOMPARE(trace.Writes().filter(QStringLiteral("StructureValue")).size(), 1);
    QCOMPARE(ValueText(*editor, kEnable), QStringLiteral("on"));
    QCOMPARE(EngineBytes()[13] & 1, 1);
  }

  // The wheel over the open list moves its choice as Up and Down do: the
  // entry it turns to is written only with Enter.
  void theWheelMovesTheChoiceWithoutWriting() {
    EngineTrace trace;
    editor->OpenValueEditor(kEnable);
    QComboBox* combo = editor->LVCombo;
    QVERIFY(combo->isVisible());
    QCOMPARE(combo->currentText(), QStringLiteral("off"));
    const auto turn = [combo](int delta) {
      const QPointF at = QRectF(combo->rect()).center();
      QWheelEvent wheel(at, QPointF(combo->mapToGlobal(at.toPoint())), QPoint(), QPoint(0, delta), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(combo, &wheel);
    };
    turn(-120);
    QCOMPARE(combo->currentText(), QStringLiteral("on"));
    turn(120);
    QCOMPARE(combo->currentText(), QStringLiteral("off"));
    turn(-120);
    QVERIFY(editor->ValueEditorShown());
    QCOMPARE(trace.Writes(), QStringList());
    QCOMPARE(ValueText(*editor, kEnable), QStringLiteral("off"));
    QTest::keyClick(combo, Qt::Key_Return);
    QCOMPARE(trace.Writes().filter(QStringLiteral("StructureValue")).size(), 1);
    QCOMPARE(ValueText(*editor, kEnable), QStringLiteral("on"));
    QCOMPARE(EngineBytes()[13] & 1, 1);
  }

  // The wheel over the dropped-down list moves its highlighted entry as Down
  // and Up do there; nothing is written until Return takes the entry.
  void theWheelOverTheOpenListMovesItsChoice() {
    EngineTrace trace;
    QAbstractItemView* list = DropDownChoices(*editor, kMode);
    QVERIFY(list != nullptr);
    QCOMPARE(list->currentIndex().row(), 0);
    const auto turn = [list](int delta) {
      const QPoint at = list->visualRect(list->model()->index(0, 0)).center();
      QWheelEvent wheel(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(list->viewport(), &wheel);
    };
    turn(-120);
    QCOMPARE(list->currentIndex().row(), 1);
    turn(-120);
    QCOMPARE(list->currentIndex().row(), 2);
    turn(120);
    turn(-120);
    QCOMPARE(list->currentIndex().row(), 2);
    QVERIFY(list->isVisible());
    QCOMPARE(trace.Writes(), QStringList());
    QCOMPARE(ValueText(*editor, kMode), QStringLiteral("stopped"));
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!list->isVisible(), kPatience);
    QCOMPARE(trace.Writes().filter(QStringLiteral("StructureValue")).size(), 1);
    QCOMPARE(ValueText(*editor, kMode), QStringLiteral("far away"));
  }

  // A choice in the dropped-down list is taken with Return or a click there,
  // however the list was opened and whatever keys the closed list saw first.
  void choiceInTheOpenListIsTaken_data() {
    QTest::addColumn<bool>("keysFirst");
    QTest::addColumn<bool>("click");
    QTest::newRow("Alt+Down, Down, Return") << false << false;
    QTest::newRow("Up at the first entry, Alt+Down, Down, Return") << true << false;
    QTest::newRow("Alt+Down, click") << false << true;
  }
  void choiceInTheOpenListIsTaken() {
    QFETCH(bool, keysFirst);
    QFETCH(bool, click);
    RecordingHost host;
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 4) >= 0);
    {
      PropertyDPSlave dlg;
      dlg.GetDataFromMainForm(QString::fromLatin1(kTestGsd), 4, 1, 1, &host, true);
      dlg.show();
      QVERIFY(QTest::qWaitForWindowActive(&dlg));
      dlg.PropertyDPSlaveTab->setCurrentIndex(1);
      UserPrmEditor* prm = dlg.UserPrm;
      QCOMPARE(ValueText(*prm, kMode), QStringLiteral("stopped"));
      prm->OpenValueEditor(kMode);
      QComboBox* combo = prm->LVCombo;
      QVERIFY(combo->hasFocus());
      // Up on the first entry moves nothing and raises nothing.
      if (keysFirst) QTest::keyClick(combo, Qt::Key_Up);
      QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
      QAbstractItemView* list = combo->view();
      QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), kPatience);
      if (click) {
        const QRect entry = list->visualRect(list->model()->index(2, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry.center());
      } else {
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentIndex().row(), 2);
        QTest::keyClick(list, Qt::Key_Return);
      }
      QTRY_VERIFY_WITH_TIMEOUT(!list->isVisible(), kPatience);
      QVERIFY(!prm->ValueEditorShown());
      QCOMPARE(ValueText(*prm, kMode), QStringLiteral("far away"));
      // 40000 in the two bytes from offset 8, high byte first.
      const QList<uint8_t> bytes = EngineBytes();
      QCOMPARE(bytes.mid(8, 2), (QList<uint8_t>{0x9C, 0x40}));
      QCOMPARE(Cells(*prm).mid(8, 2), (QStringList{ByteCellText(0x9C), ByteCellText(0x40)}));
      QVERIFY(prm->SlavePropertyLV->hasFocus());
      dlg.cmdOK->click();
    }
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 4) >= 0);
    PropertyDPSlave again;
    again.GetDataFromMainForm(QString::fromLatin1(kTestGsd), 4, 1, 1, &host, true);
    QCOMPARE(ValueText(*again.UserPrm, kMode), QStringLiteral("far away"));
  }

  void escapeDiscardsNumber() {
    EngineTrace trace;
    editor->OpenValueEditor(kFilterTime);
    TypeInto(editor->LVText, QStringLiteral("5"));
    QTest::keyClick(editor->LVText, Qt::Key_Escape);
    QVERIFY(!editor->LVText->isVisible());
    QCOMPARE(trace.Writes(), QStringList());
    QCOMPARE(ValueText(*editor, kFilterTime), QStringLiteral("20"));
  }

  void noEditorWhereNothingCanChange() {
    // A list with a single entry offers no choice.
    editor->OpenValueEditor(kVariant);
    QCOMPARE(ValueText(*editor, kVariant), QStringLiteral("fixed"));
    QVERIFY(!editor->ValueEditorShown());
    // Read-only: values shown, no editor, no byte editor.
    editor->SetReadOnly(true);
    editor->OpenValueEditor(kFilterTime);
    editor->OpenValueEditor(kEnable);
    QVERIFY(!editor->ValueEditorShown());
    QVERIFY(!editor->OpenByteEditor(0));
    QVERIFY(!editor->ByteEditorShown());
  }

  // File defaults is offered where it changes something: on a station or a
  // module whose file gives it parameters. A module whose file gives none
  // holds the file's bytes (a station whose bytes break its file's rules is
  // marked, and offered it: see the bus view's mends), so File defaults
  // would do nothing there; and nothing is offered read-only.
  void fileDefaultsOfferedWhereItChangesSomething_data() {
    QTest::addColumn<int>("moduleNumber");  // of the ZIO-M station; 0 its own data
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("offered");
    QTest::newRow("station with parameters") << 0 << 2 << true;
    QTest::newRow("module without parameters") << 2 << 0 << false;
    QTest::newRow("module with a parameter") << 3 << 1 << true;
  }
  void fileDefaultsOfferedWhereItChangesSomething() {
    QFETCH(int, moduleNumber);
    QFETCH(int, rows);
    QFETCH(bool, offered);
    PbCore& core = PbCore::Instance();
    SlaveDialogFixture::AddSlave(1, 5, "ZEP0B11.GSD", QStringLiteral("Valve block"));
    QVERIFY(core.PBCORE_SetActiveSlave(1, 5) >= 0);
    // Slot s is position s + 1: "DI 8" in slot 1, "DO 8" in slot 2.
    QVERIFY(core.PBCORE_AddSlaveModule(2, 1) >= 1);
    QVERIFY(core.PBCORE_AddSlaveModule(3, 3) >= 1);
    editor->SetModuleNumber(moduleNumber);
    editor->Fill();
    QCOMPARE(editor->SlavePropertyLV->topLevelItemCount(), rows);
    QCOMPARE(editor->cmdDefaults->isEnabled(), offered);
    QVERIFY(!editor->lblDefaultsMend->isVisibleTo(editor));
    editor->SetReadOnly(true);
    QVERIFY(!editor->cmdDefaults->isEnabled());
  }

  // A station's own configuration bytes that a project file gave it beside
  // its file's (none) are marked, and File defaults mends them: a station
  // whose file gives it no parameters offers it for them too.
  void fileDefaultsMendTheStationsOwnConfigurationBytes() {
    PbCore& core = PbCore::Instance();
    const QString gsd = QFINDTESTDATA("fixtures/ZEP0BF1.GSD");  // a compact station without parameters
    QVERIFY(!gsd.isEmpty());
    QVERIFY(core.PBCORE_Install(gsd) >= 0);
    SlaveDialogFixture::AddSlave(1, 6, "ZEP0BF1.GSD", QStringLiteral("IO block"));
    QVERIFY(core.PBCORE_SetActiveSlave(1, 6) >= 0);
    if (core.PBCORE_GetSlaveModuleCnt() == 0) QVERIFY(core.PBCORE_AddSlaveModule(1, 1) >= 1);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("project.xml"));
    QVERIFY(core.PBCORE_SaveXML(path + QLatin1Char('@') + fx->main->GSDPath + QStringLiteral("@2.1.0")) >= 0);
    const QString written = core.TransferText();  // the path written
    QFile file(written);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    const qsizetype station = text.indexOf("<Address Value=\"6\"/>");
    const qsizetype own = text.indexOf("<CfgData Value=\"\"/>", station);
    QVERIFY(station >= 0 && own > station);
    text.replace(own, 20, "<CfgData Value=\"0x11\"/>");
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    QCOMPARE(core.PBCORE_LoadXML(written), 1);
    const auto ownMarks = [&core] {
      int count = 0;
      for (const EngineMark& mark : MasterSystemMarks(core, 1))
        if (mark.station == 6 && mark.moduleNo == 0 && mark.reason.contains(QLatin1String("own configuration bytes")))
          ++count;
      return count;
    };
    QCOMPARE(ownMarks(), 1);
    const DialogSlave drive(1, 6);
    editor->SetSlave(&drive);
    editor->SetModuleNumber(0);
    editor->Fill();
    QCOMPARE(editor->SlavePropertyLV->topLevelItemCount(), 0);
    QVERIFY(editor->cmdDefaults->isEnabled());
    editor->cmdDefaults->click();
    QCOMPARE(ownMarks(), 0);
    editor->SetSlave(nullptr);
  }

  void keysOpenEditors() {
    editor->SlavePropertyLV->setFocus();
    editor->SlavePropertyLV->setCurrentItem(editor->SlavePropertyLV->topLevelItem(kFilterTime));
    QTest::keyClick(editor->SlavePropertyLV, Qt::Key_Right);
    QVERIFY(editor->LVText->isVisible());
    QVERIFY(editor->LVText->hasFocus());
    QTest::keyClick(editor->LVText, Qt::Key_Escape);
    editor->SlavePropertyLV->setFocus();
    QTest::keyClick(editor->SlavePropertyLV, Qt::Key_Return);
    QVERIFY(editor->ByteEditorShown());
    QCOMPARE(editor->EditedByteColumn(), 0);
  }

  void slaveDialogKeepsParametersOnOk() {
    RecordingHost host;
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 4) >= 0);
    {
      PropertyDPSlave dlg;
      dlg.GetDataFromMainForm(QString::fromLatin1(kTestGsd), 4, 1, 1, &host, true);
      dlg.show();
      dlg.PropertyDPSlaveTab->setCurrentIndex(1);
      QCOMPARE(dlg.UserPrm->SlavePropertyLV->topLevelItemCount(), 5);
      dlg.UserPrm->OpenValueEditor(kFilterTime);
      TypeInto(dlg.UserPrm->LVText, QStringLiteral("42"));
      QTest::keyClick(dlg.UserPrm->LVText, Qt::Key_Return);
      dlg.cmdOK->click();
    }
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 4) >= 0);
    PropertyDPSlave again;
    again.GetDataFromMainForm(QString::fromLatin1(kTestGsd), 4, 1, 1, &host, true);
    QCOMPARE(ValueText(*again.UserPrm, kFilterTime), QStringLiteral("42"));
    QCOMPARE(again.UserPrm->SlavePropertyLV->columnCount(), 2);
    // Cancel after a byte change puts the bytes back.
    again.show();
    again.PropertyDPSlaveTab->setCurrentIndex(1);
    QVERIFY(again.UserPrm->OpenByteEditor(12));
    TypeInto(again.UserPrm->UserPrmLVText, QStringLiteral("01"));
    QTest::keyClick(again.UserPrm->UserPrmLVText, Qt::Key_Return);
    QCOMPARE(EngineBytes()[12], uint8_t(1));
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 4) >= 0);
    again.cmdCancel->click();
    QCOMPARE(EngineBytes()[12], uint8_t(42));
  }

 private:
  std::unique_ptr<SlaveDialogFixture> fx;
  std::unique_ptr<QWidget> window;
  UserPrmEditor* editor = nullptr;
  ScriptedMessageBoxes* boxes = nullptr;
};

QTEST_MAIN(TestUserPrm)
#include "test_userprm.moc"
