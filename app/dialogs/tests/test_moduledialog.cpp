// The module properties dialog against the engine: what it shows of the
// module kinds, moving start addresses with the engine's refusals, OK and
// Cancel (also when a restore is refused), the module's parameters, the start
// boxes' keys and paste, read-only mode, captions and help.
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QtTest>

#include "CaptionTable.h"
#include "EditorCase.h"
#include "ModuleDialogFixture.h"
#include "Patience.h"
#include "dialogs/module/ModuleStartAddresses.h"
#include "dialogs/module/ModuleTagPage.h"
#include "dialogs/module/PropertySlaveModule.h"
#include "dialogs/userprm/InPlaceListView.h"
#include "dialogs/userprm/UserPrmEditor.h"
#include "services/Conversions.h"
#include "services/Help.h"
#include "services/MessageBoxes.h"
#include "services/OutsideText.h"
#include "services/Registry.h"
#include "services/TrellanXml.h"
#include "services/WindowRegistry.h"

namespace {

void Type(QLineEdit* box, const QString& text) {
  box->setFocus();
  box->selectAll();
  QTest::keyClicks(box, text);
}

// Refuses the next `count` calls of one engine function with `result`;
// every other call goes to the engine.
class Refusal {
 public:
  Refusal(const char* name, int32_t result, int count) : name_(name), result_(result), left_(count) {
    PbCore::Instance().SetResultOverride([this](const char* call) -> std::optional<int32_t> {
      calls << QString::fromLatin1(call);
      if (name_ != call || left_ == 0) return std::nullopt;
      --left_;
      return result_;
    });
  }
  ~Refusal() { PbCore::Instance().SetResultOverride(nullptr); }
  int Left() const { return left_; }
  QStringList calls;

 private:
  std::string name_;
  int32_t result_;
  int left_;
};

// The answer of the last engine call, or its result when it failed.
QString Answer(int32_t rc) {
  return rc >= 0 ? PbCore::Instance().TransferText() : QStringLiteral("<%1>").arg(rc);
}

// What the module dialog can change of a slave's modules, and what a module
// replaced by another record shows: per module its name, configuration and
// parameter bytes, the starts of its ranges and its tags.
QStringList ModulesOf(int32_t address) {
  PbCore& core = PbCore::Instance();
  const QString room(PbCore::kCapacity, QLatin1Char(' '));
  if (core.PBCORE_SetActiveSlave(1, address) < 0) return {};
  QStringList modules;
  const int32_t count = core.PBCORE_GetSlaveModuleCnt();
  for (int32_t n = 1; n <= count; ++n) {
    QStringList parts{Answer(core.PBCORE_GetSlaveModuleName(n, room)), Answer(core.PBCORE_GetModuleCfgData(n, room)),
                      Answer(core.PBCORE_GetModuleUserPrmData(n, room))};
    for (int operation : {INPUT_DPR_GET, OUTPUT_DPR_GET})
      parts << QString::number(ModuleDialogFixture::EngineStart(n, operation));
    for (int direction : {0, 1}) {
      for (int32_t tag = core.PBCORE_GetFirstTag(n, direction, room) > 0 ? 1 : 0; tag > 0;
           tag = core.PBCORE_GetNextTag(room))
        parts << core.TransferText();
    }
    modules << parts.join(QStringLiteral(" | "));
  }
  return modules;
}

// Lists a GSD file's modules as the device catalog and the bus view's module
// catalog do, which makes its definitions the engine's current module list.
void ListCatalog(const QString& gsd) {
  PbCore& core = PbCore::Instance();
  const QString room(PbCore::kCapacity, QLatin1Char(' '));
  QVERIFY(core.PBCORE_SetCurrentGSD_GetTreeViewPath(gsd) >= 0);
  int32_t rc = core.PBCORE_GetGSDFirstModuleName(0, room);
  QVERIFY(rc > 0);
  while (rc > 0) rc = core.PBCORE_GetGSDNextModuleName(0, room);
}

}  // namespace

class TestModuleDialog : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    fx = std::make_unique<ModuleDialogFixture>();
    QVERIFY(fx->slaveFx->main != nullptr);
    SlaveDialogFixture::AddMaster(1, 2);
    // Slave 4: the counter first, so that its inputs take the first place.
    SlaveDialogFixture::AddSlave(1, 3, kModularGsd, QStringLiteral("Other station"));
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 3) >= 0);
    QVERIFY(PbCore::Instance().PBCORE_AddSlaveModule(1, kCounter) > 0);
    fx->AddModularSlave(4, kModularGsd, {kDi8, kAo2, kDi16});
    boxes = fx->slaveFx->fx->boxes;
    boxes->shown.clear();
    boxes->answers.clear();
  }
  void cleanup() {
    PbCore::Instance().SetResultOverride(nullptr);
    fx.reset();
  }

  // A module named at length (a GSD file may hold any text) is named in the
  // caption by its readable beginning; the window manager cuts the rest.
  void captionNamesALongModuleByItsBeginning() {
    const QString description = QStringLiteral("8 DI 24 V DC ") + QString(PBCORE_TEXT_BOUND, QLatin1Char('x'));
    PropertySlaveModule dlg;
    dlg.GetDataFromMainForm(description, 1, fx->rows.get(), true);
    QCOMPARE(dlg.windowTitle(),
             LngText("/ModuleProperty/ModuleProperties") + QLatin1Char(' ') + ReadableBeginning(description));
  }

  void showsTheModuleKinds_data() {
    QTest::addColumn<int>("itemId");
    QTest::addColumn<QString>("ioType");
    QTest::addColumn<bool>("input");
    QTest::addColumn<bool>("output");
    QTest::addColumn<QString>("inConsistency");
    QTest::addColumn<QString>("outConsistency");
    QTest::newRow("one input byte") << 1 << "/ModuleProperty/Input" << true << false
                                    << "/ModuleProperty/ConsistencyByte"
                                    << "/ModuleProperty/NoConsistency";
    QTest::newRow("output words") << 2 << "/ModuleProperty/Output" << false << true << "/ModuleProperty/NoConsistency"
                                  << "/ModuleProperty/ConsistencyWord";
  }
  void showsTheModuleKinds() {
    QFETCH(int, itemId);
    QFETCH(QString, ioType);
    QFETCH(bool, input);
    QFETCH(bool, output);
    QFETCH(QString, inConsistency);
    QFETCH(QString, outConsistency);
    PropertySlaveModule dlg;
    dlg.GetDataFromMainForm(fx->Row(itemId, 2), static_cast<int16_t>(itemId), fx->rows.get(), true);
    QCOMPARE(dlg.ModuleNo(), itemId);
    QCOMPARE(dlg.txtIOTyp->text(), LngText(ioType).trimmed());
    QCOMPARE(dlg.lblConsistanceValue->text(), LngText(inConsistency));
    QCOMPARE(dlg.lblConsistanceOutValue->text(), LngText(outConsistency));
    QCOMPARE(dlg.windowTitle(), LngText("/ModuleProperty/ModuleProperties") + QLatin1Char(' ') + fx->Row(itemId, 2));
    QCOMPARE(dlg.PropertySlaveModuleTab->currentIndex(), 0);
    const struct {
      bool has;
      QLineEdit *start, *length, *end;
      QGroupBox* frame;
      int operation, cell;
    } sides[2] = {{input, dlg.txtStart, dlg.txtLength, dlg.txtEnd, dlg.frmInput, INPUT_DPR_GET, 3},
                  {output, dlg.txtStartOut, dlg.txtLengthOut, dlg.txtEndOut, dlg.frmOutput, OUTPUT_DPR_GET, 4}};
    for (const auto& s : sides) {
      QCOMPARE(s.frame->isEnabled(), s.has);
      QCOMPARE(s.start->isEnabled(), s.has);
      if (!s.has) {
        QVERIFY(s.start->text().isEmpty() && s.length->text().isEmpty() && s.end->text().isEmpty());
        continue;
      }
      const int32_t start = ModuleDialogFixture::EngineStart(itemId, s.operation);
      const int32_t length = s.length->text().toInt();
      QCOMPARE(s.start->text(), QString::number(start));
      QCOMPARE(s.end->text(), QString::number(start + length - 1));
      QCOMPARE(fx->Row(itemId, s.cell), ModuleAddressText(start, length));
    }
    // The module's own parameters, not the slave's.
    QCOMPARE(dlg.SlaveModulePropertyLV->topLevelItemCount(), itemId == 2 ? 3 : 0);
    QCOMPARE(dlg.SlaveModulePropertyLV->columnCount(), 2);
  }

  void inputAndOutputModule() {
    fx->AddModularSlave(6, kPpoGsd, {3});
    PropertySlaveModule dlg;
    dlg.GetDataFromMainForm(fx->Row(1, 2), 1, fx->rows.get(), true);
    QCOMPARE(dlg.txtIOTyp->text(), LngText("/ModuleProperty/InOutput"));
    QCOMPARE(dlg.txtLength->text(), QStringLiteral("4"));
    QCOMPARE(dlg.txtLengthOut->text(), QStringLiteral("4"));
    QCOMPARE(dlg.lblConsistanceValue->text(), LngText("/ModuleProperty/ConsistencyModule"));
    QCOMPARE(dlg.lblConsistanceOutValue->text(), LngText("/ModuleProperty/ConsistencyModule"));
    QVERIFY(dlg.txtStart->isEnabled() && dlg.txtStartOut->isEnabled());
  }

  // A start moved, a second one refused and declined: the box, the row and
  // the engine all hold the first move; OK keeps it, Cancel takes it back.
  void movedStartThenDeclinedRefusal_data() {
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
  }
  void movedStartThenDeclinedRefusal() {
    QFETCH(bool, ok);
    const int32_t original = ModuleDialogFixture::EngineStart(1, INPUT_DPR_GET);
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 3) >= 0);
    const int32_t taken = ModuleDialogFixture::EngineStart(1, INPUT_DPR_GET);  // the counter's inputs
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 4) >= 0);
    fx->slaveFx->fx->SetValue("Status", 0x104, RegNumber);

    PropertySlaveModule dlg;
    dlg.GetDataFromMainForm(fx->Row(1, 2), 1, fx->rows.get(), true);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    Type(dlg.txtStart, QStringLiteral("100"));
    QTest::keyClick(dlg.txtStart, Qt::Key_Return);
    QVERIFY(boxes->shown.isEmpty());
    QCOMPARE(ModuleDialogFixture::EngineStart(1, INPUT_DPR_GET), 100);
    QCOMPARE(fx->Row(1, 3), QStringLiteral("100"));

    boxes->answers = {MsgAnsNo};
    Type(dlg.txtStart, QString::number(taken));
    QTest::keyClick(dlg.txtStart, Qt::Key_Return);
    QCOMPARE(boxes->shown.size(), 1);
    QCOMPARE(boxes->shown[0].style, MsgYesNo | MsgQuestion);
    QCOMPARE(boxes->shown[0].title, LngText("/Error/ErrSetDPRAddr"));
    // Where the engine holds the range, not where it lay at opening.
    QCOMPARE(ModuleDialogFixture::EngineStart(1, INPUT_DPR_GET), 100);
    QCOMPARE(dlg.txtStart->text(), QStringLiteral("100"));
    QCOMPARE(dlg.txtEnd->text(), QStringLiteral("100"));
    QCOMPARE(fx->Row(1, 3), QStringLiteral("100"));

    if (ok) {
      dlg.cmdOK->click();
      QVERIFY(!dlg.isVisible());
      QCOMPARE(ModuleDialogFixture::EngineStart(1, INPUT_DPR_GET), 100);
      QCOMPARE(fx->Row(1, 3), QStringLiteral("100"));
      QCOMPARE(fx->slaveFx->fx->Status(), 0x09u);
    } else {
      dlg.cmdCancel->click();
      QVERIFY(!dlg.isVisible());
      QCOMPARE(ModuleDialogFixture::EngineStart(1, INPUT_DPR_GET), original);
      QCOMPARE(dlg.txtStart->text(), QString::number(original));
      QCOMPARE(fx->Row(1, 3), QString::number(original));
    }
  }

  void refusedStartAcceptsTheProposal() {
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 3) >= 0);
    const int32_t taken = ModuleDialogFixture::EngineStart(1, INPUT_DPR_GET);
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 4) >= 0);
    PropertySlaveModule dlg;
    dlg.GetDataFromMainForm(fx->Row(3, 2), 3, fx->rows.get(), true);  // two input bytes
    boxes->answers = {MsgAnsYes};
    dlg.txtStart->setText(QString::number(taken));
    dlg.txtStart->setModified(true);
    fx->rows->SetModuleRowCell(3, 3, QString());
    dlg.Addresses().Validate(ModuleStartAddresses::Input);
    QCOMPARE(boxes->shown.size(), 1);
    const int32_t placed = ModuleDialogFixture::EngineStart(3, INPUT_DPR_GET);
    QVERIFY(placed != taken);
    QCOMPARE(dlg.txtStart->text(), QString::number(placed));
    QCOMPARE(dlg.txtEnd->text(), QString::number(placed + 1));
    QCOMPARE(fx->Row(3, 3), ModuleAddressText(placed, 2));
  }

  // Yes to the proposal, and the engine refuses the proposed place as well:
  // the range stays where it was, and a second box says why.
  void aRefusedProposalIsToldAndChangesNothing() {
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 3) >= 0);
    const int32_t taken = ModuleDialogFixture::EngineStart(1, INPUT_DPR_GET);
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 4) >= 0);
    const int32_t before = ModuleDialogFixture::EngineStart(3, INPUT_DPR_GET);
    PropertySlaveModule dlg;
    dlg.GetDataFromMainForm(fx->Row(3, 2), 3, fx->rows.get(), true);
    boxes->answers = {MsgAnsYes, MsgAnsOk};
    dlg.txtStart->setText(QString::number(taken));
    dlg.txtStart->setModified(true);
    int sets = 0;
    PbCore::Instance().SetResultOverride([&sets](const char* call) -> std::optional<int32_t> {
      if (QByteArray(call) != "PBCORE_GetSetModuleDPRBase" || ++sets != 2) return std::nullopt;
      return PBCORE_ERR_DPR_NO_SPACE;
    });
    dlg.Addresses().Validate(ModuleStartAddresses::Input);
    PbCore::Instance().SetResultOverride(nullptr);
    QCOMPARE(boxes->shown.size(), 2);
    QCOMPARE(boxes->shown[0].style, MsgYesNo | MsgQuestion);
    QVERIFY2(boxes->shown[1].text.startsWith(LngText("/Error/ErrDPRNoAdd")), qPrintable(boxes->shown[1].text));
    QCOMPARE(ModuleDialogFixture::EngineStart(3, INPUT_DPR_GET), before);
    QCOMPARE(dlg.txtStart->text(), QString::number(before));
  }

  void noFreePlaceOnlyInforms() {
    PropertySlaveModule dlg;
    dlg.GetDataFromMainForm(fx->Row(1, 2), 1, fx->rows.get(), true);
    const QString before = dlg.txtStart->text();
    dlg.txtStart->setText(QStringLiteral("300"));
    dlg.txtStart->setModified(true);
    {
      Refusal full("PBCORE_GetSetModuleDPRBase", PBCORE_ERR_DPR_NO_SPACE, 1);
      dlg.Addresses().Validate(ModuleStartAddresses::Input);
      QCOMPARE(full.Left(), 0);
    }
    QCOMPARE(boxes->shown.size(), 1);
    QCOMPARE(boxes->shown[0].style, int(MsgInformation));
    QVERIFY(boxes->shown[0].text.contains(LngText("/Error/ErrNoDPRSpace")));
    QCOMPARE(dlg.txtStart->text(), before);
    QCOMPARE(ModuleDialogFixture::EngineStart(1, INPUT_DPR_GET), before.toInt());
  }

  // Cancel goes all the way: a refused input restore is reported, and the
  // output and the parameters are still restored and the dialog closes.
  void cancelTriesEveryRestore() {
    fx->AddModularSlave(6, kPpoGsd, {3});
    const int32_t inAtOpening = ModuleDialogFixture::EngineStart(1, INPUT_DPR_GET);
    const int32_t outAtOpening = ModuleDialogFixture::EngineStart(1, OUTPUT_DPR_GET);
    PropertySlaveModule dlg;
    dlg.GetDataFromMainForm(fx->Row(1, 2), 1, fx->rows.get(), true);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    Type(dlg.txtStart, QStringLiteral("200"));
    QTest::keyClick(dlg.txtStart, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), dlg.txtStartOut);
    Type(dlg.txtStartOut, QStringLiteral("210"));
    QTest::keyClick(dlg.txtStartOut, Qt::Key_Return);
    QCOMPARE(ModuleDialogFixture::EngineStart(1, OUTPUT_DPR_GET), 210);
    QVERIFY(boxes->shown.isEmpty());

    QStringList calls;
    {
      Refusal refused("PBCORE_GetSetModuleDPRBase", PBCORE_ERR_GENERAL, 1);
      dlg.cmdCancel->click();
      calls = refused.calls;
    }
    QVERIFY(calls.contains(QStringLiteral("PBCORE_UndoTagMod")));
    QVERIFY(calls.contains(QStringLiteral("PBCORE_UndoUserPrmDataModifications")));
    QVERIFY(!dlg.isVisible());
    QCOMPARE(boxes->shown.size(), 1);
    QCOMPARE(boxes->shown[0].text, LngText("/Error/ErrRestoreInputAddr"));
    QCOMPARE(ModuleDialogFixture::EngineStart(1, INPUT_DPR_GET), 200);
    QCOMPARE(dlg.txtStart->text(), QStringLiteral("200"));
    QCOMPARE(ModuleDialogFixture::EngineStart(1, OUTPUT_DPR_GET), outAtOpening);
    QCOMPARE(fx->Row(1, 4), ModuleAddressText(outAtOpening, 4));
    QVERIFY(inAtOpening != 200);
  }

  // The module's byte editor takes three characters: a value above a byte
  // is told with the range message (lower bound first) and not written.
  void byteEditorRefusesAboveAByte() {
    const QList<uint8_t> before = ModuleDialogFixture::ModuleBytes(2);
    QVERIFY(!before.isEmpty());
    PropertySlaveModule dlg;
    dlg.GetDataFromMainForm(fx->Row(2, 2), 2, fx->rows.get(), true);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.PropertySlaveModuleTab->setCurrentIndex(1);
    UserPrmEditor* editor = dlg.UserPrm;
    QVERIFY(editor->OpenByteEditor(0));
    editor->UserPrmLVText->clear();
    QTest::keyClicks(editor->UserPrmLVText, QStringLiteral("100"));
    QCOMPARE(editor->UserPrmLVText->text(), QStringLiteral("100"));
    QTest::keyClick(editor->UserPrmLVText, Qt::Key_Return);
    QCOMPARE(boxes->shown.size(), 1);
    QCOMPARE(boxes->shown[0].text, LngText("/ModuleProperty/InputOutOfRange") + QStringLiteral("0 <=") +
                                       LngText("/ModuleProperty/Input") + QStringLiteral(" <= 255)"));
    QCOMPARE(ModuleDialogFixture::ModuleBytes(2), before);
    dlg.cmdCancel->click();
  }

  void parametersChangeAndReadBack_data() {
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK keeps them") << true;
    QTest::newRow("Cancel takes them back") << false;
  }
  void parametersChangeAndReadBack() {
    QFETCH(bool, ok);
    const QList<uint8_t> before = ModuleDialogFixture::ModuleBytes(2);
    QVERIFY(!before.isEmpty());
    PropertySlaveModule dlg;
    dlg.GetDataFromMainForm(fx->Row(2, 2), 2, fx->rows.get(), true);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.PropertySlaveModuleTab->setCurrentIndex(1);
    UserPrmEditor* editor = dlg.UserPrm;
    QCOMPARE(editor->SlavePropertyLV->topLevelItem(0)->text(0), QStringLiteral("Measuring range channel 0"));
    editor->OpenValueEditor(0);
    QVERIFY(!editor->LVCombo->isHidden());
    editor->LVCombo->setCurrentIndex(2);  // 4 .. 20 mA
    editor->Refresh_DataListView();
    QCOMPARE(editor->SlavePropertyLV->topLevelItem(0)->text(1), QStringLiteral("4 .. 20 mA"));
    const QList<uint8_t> changed = ModuleDialogFixture::ModuleBytes(2);
    QCOMPARE(changed.value(0) & 0x0F, 2);
    QCOMPARE(editor->UserPrmLV->topLevelItem(0)->text(0), ByteCellText(changed.value(0)));

    (ok ? dlg.cmdOK : dlg.cmdCancel)->click();
    QCOMPARE(ModuleDialogFixture::ModuleBytes(2), ok ? changed : before);
    // The slave's own data was not touched.
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 4) >= 0);
  }

  // A catalog listed last leaves a GSD file's definitions as the engine's
  // module list; the module's properties opened next take their undo copies
  // of the slave's own module all the same, so that Cancel puts back exactly
  // what the slaves had and OK keeps exactly the edit.
  void catalogListedLastLeavesTheModulesAlone_data() {
    QTest::addColumn<QString>("catalog");
    QTest::addColumn<bool>("ok");
    QTest::newRow("own file, Cancel") << QString::fromLatin1(kModularGsd) << false;
    QTest::newRow("other file, Cancel") << QString::fromLatin1(kPpoGsd) << false;
    QTest::newRow("own file, OK") << QString::fromLatin1(kModularGsd) << true;
  }
  void catalogListedLastLeavesTheModulesAlone() {
    QFETCH(QString, catalog);
    QFETCH(bool, ok);
    PbCore& core = PbCore::Instance();
    QVERIFY(core.PBCORE_SetActiveSlave(1, 4) >= 0);
    QVERIFY(core.PBCORE_GetSlaveModuleCnt() == 3);
    QCOMPARE(core.PBCORE_AddModuleTag(2, 1, QStringLiteral("Setpoint@2@0@0@0@7@0@0")), 1);
    const QStringList before = ModulesOf(4);
    const QStringList other = ModulesOf(3);
    QVERIFY(before.value(1).endsWith(QStringLiteral("Setpoint@2@0@0@0@7@0@0")));

    ListCatalog(catalog);
    PropertySlaveModule dlg;
    dlg.GetDataFromMainForm(fx->Row(2, 2), 2, fx->rows.get(), true);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.PropertySlaveModuleTab->setCurrentIndex(1);
    UserPrmEditor* editor = dlg.UserPrm;
    editor->OpenValueEditor(0);
    QVERIFY(!editor->LVCombo->isHidden());
    editor->LVCombo->setCurrentIndex(2);  // 4 .. 20 mA
    editor->Refresh_DataListView();
    QStringList edited = before;
    edited[1] = ModulesOf(4).value(1);
    QVERIFY(edited[1] != before[1]);

    (ok ? dlg.cmdOK : dlg.cmdCancel)->click();
    QCOMPARE(ModulesOf(4), ok ? edited : before);
    QCOMPARE(ModulesOf(3), other);
    QVERIFY(boxes->shown.isEmpty());
  }

  // Return in the dropped-down choice list takes the highlighted entry into
  // the cell and the module's parameters, as a click there does.
  void choiceInTheOpenListIsTaken() {
    PropertySlaveModule dlg;
    OpenShown(dlg, 2, 1);
    UserPrmEditor* editor = dlg.UserPrm;
    QAbstractItemView* list = DropDownChoices(*editor, 0);
    QVERIFY(list != nullptr);
    QCOMPARE(list->currentIndex().row(), 0);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!list->isVisible(), kPatience);
    QVERIFY(!editor->ValueEditorShown());
    QCOMPARE(editor->SlavePropertyLV->topLevelItem(0)->text(1), QStringLiteral("4 .. 20 mA"));
    const QList<uint8_t> changed = ModuleDialogFixture::ModuleBytes(2);
    QCOMPARE(changed.value(0) & 0x0F, 2);
    QCOMPARE(editor->UserPrmLV->topLevelItem(0)->text(0), ByteCellText(changed.value(0)));
    dlg.cmdOK->click();
    QCOMPARE(ModuleDialogFixture::ModuleBytes(2), changed);
  }

  // Enter in the module's parameter list does nothing: no editor opens and
  // the dialog stays open although OK is its default button (the slave
  // dialog's list opens its byte editor with Enter). Elsewhere Enter presses OK.
  void enterInTheParameterListDoesNothing() {
    PropertySlaveModule dlg;
    OpenShown(dlg, 2, 1);
    InPlaceListView* list = dlg.SlaveModulePropertyLV;
    const QRect row = list->visualItemRect(list->topLevelItem(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(list->columnWidth(0) / 2, row.center().y()));
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(list), kPatience);
    EngineTrace trace;
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(!dlg.UserPrm->ByteEditorShown());
    QVERIFY(!dlg.UserPrm->ValueEditorShown());
    QVERIFY(dlg.isVisible());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list));
    QCOMPARE(trace.Writes(), QStringList());
    // The byte list is the list for Enter.
    dlg.UserPrmLV->setFocus();
    QTest::keyClick(dlg.UserPrmLV, Qt::Key_Return);
    QVERIFY(dlg.UserPrm->ByteEditorShown());
    QTest::keyClick(dlg.UserPrm->UserPrmLVText, Qt::Key_Escape);
    QVERIFY(dlg.isVisible());
    dlg.PropertySlaveModuleTab->setCurrentIndex(0);
    QCOMPARE(QApplication::focusWidget()->window(), static_cast<QWidget*>(&dlg));
    dlg.PropertySlaveModuleTab->tabBar()->setFocus();
    QTest::keyClick(dlg.PropertySlaveModuleTab->tabBar(), Qt::Key_Return);
    QVERIFY(!dlg.isVisible());
  }

  // Where the focus goes when an edit of the parameter page ends: to OK
  // after a click on a column header of either list and when an edit of a
  // byte ends (Enter, Escape, a step past the last byte); back to the
  // parameter list after Enter in its value box, not on to the byte list
  // that follows the hidden box.
  void editsEndWhereTheFocusBelongs_data() {
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("atOk");
    QTest::newRow("byte list header") << "byte list header" << true;
    QTest::newRow("parameter list header") << "parameter list header" << true;
    QTest::newRow("Escape in the byte box") << "Escape in the byte box" << true;
    QTest::newRow("Enter in the byte box") << "Enter in the byte box" << true;
    QTest::newRow("Tab past the last byte") << "Tab past the last byte" << true;
    QTest::newRow("Enter in the value box") << "Enter in the value box" << false;
  }
  void editsEndWhereTheFocusBelongs() {
    QFETCH(QString, end);
    QFETCH(bool, atOk);
    PropertySlaveModule dlg;
    OpenShown(dlg, 2, 1);
    UserPrmEditor* prm = dlg.UserPrm;
    const auto clickHeader = [](QTreeView* list) {
      QHeaderView* header = list->header();
      QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                        QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    };
    const auto openByte = [prm](int column) {
      QVERIFY(prm->OpenByteEditor(column));
      QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(prm->UserPrmLVText), kPatience);
    };
    if (end == QLatin1String("byte list header")) {
      openByte(0);
      clickHeader(prm->UserPrmLV);
    } else if (end == QLatin1String("parameter list header")) {
      prm->SlavePropertyLV->setFocus();
      clickHeader(prm->SlavePropertyLV);
    } else if (end == QLatin1String("Escape in the byte box")) {
      openByte(0);
      QTest::keyClick(prm->UserPrmLVText, Qt::Key_Escape);
    } else if (end == QLatin1String("Enter in the byte box")) {
      openByte(0);
      QTest::keyClick(prm->UserPrmLVText, Qt::Key_Return);
    } else if (end == QLatin1String("Tab past the last byte")) {
      openByte(prm->UserPrmLV->columnCount() - 1);
      QTest::keyClick(prm->UserPrmLVText, Qt::Key_Tab);
    } else {
      prm->OpenValueEditor(2);
      QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(prm->LVText), kPatience);
      prm->LVText->selectAll();
      QTest::keyClicks(prm->LVText, QStringLiteral("120"));
      QTest::keyClick(prm->LVText, Qt::Key_Return);
      QCOMPARE(prm->SlavePropertyLV->topLevelItem(2)->text(1), QStringLiteral("120"));
    }
    QVERIFY(!prm->ByteEditorShown());
    QVERIFY(!prm->ValueEditorShown());
    QWidget* expected = atOk ? static_cast<QWidget*>(dlg.cmdOK) : static_cast<QWidget*>(prm->SlavePropertyLV);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), expected, kPatience);
    QVERIFY(boxes->shown.isEmpty());
    dlg.cmdCancel->click();
  }

  // Every in-place editor of the dialog: a refused key, with its box taking
  // the focus, neither writes nor closes the editor; the commit writes once.
  void inPlaceEditors_data() {
    QTest::addColumn<QString>("editor");
    for (const char* editor : {"start address", "parameter value", "parameter list", "parameter byte"})
      QTest::newRow(editor) << QString::fromLatin1(editor);
  }
  void inPlaceEditors() {
    QFETCH(QString, editor);
    // Module 2, the analog outputs: two list parameters, then a number
    // (substitute value, 0 to 32767); its output bytes carry tags.
    PropertySlaveModule dlg;
    dlg.GetDataFromMainForm(fx->Row(2, 2), 2, fx->rows.get(), true);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    UserPrmEditor* prm = dlg.UserPrm;
    QStringList calls;
    PbCore::Instance().SetResultOverride([&calls](const char* call) -> std::optional<int32_t> {
      calls << QString::fromLatin1(call);
      return std::nullopt;
    });
    const auto count = [&calls](const char* call) {
      return [&calls, call] { return static_cast<int>(calls.count(QString::fromLatin1(call))); };
    };
    EditorCase c;
    if (editor == "start address") {
      c.open = [&] {
        dlg.PropertySlaveModuleTab->setCurrentIndex(0);
        dlg.txtStartOut->setFocus(Qt::MouseFocusReason);
        return dlg.txtStartOut;
      };
      c.prefix = QStringLiteral("12");
      c.refusedKey = Qt::Key_X;
      c.textAfterRefusal = QStringLiteral("12");
      c.boxesAfterRefusal = 1;  // only digits
      c.writes = count("PBCORE_GetSetModuleDPRBase");
    } else if (editor == "parameter value") {
      c.open = [&] {
        dlg.PropertySlaveModuleTab->setCurrentIndex(1);
        prm->OpenValueEditor(2);
        return prm->LVText;
      };
      c.prefix = QStringLiteral("-12");
      c.refusedKey = Qt::Key_X;
      c.textAfterRefusal = QStringLiteral("-12");
      // -12 is below the range: the range message, no write; 120 is written.
      c.commit = [&](QWidget* box) {
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(boxes->shown.size(), 1);
        QCOMPARE(count("PBCORE_SetUserPrmDataStructureValue")(), 0);
        prm->OpenValueEditor(2);
        prm->LVText->selectAll();
        QTest::keyClicks(prm->LVText, QStringLiteral("120"));
        QTest::keyClick(prm->LVText, Qt::Key_Return);
        QCOMPARE(prm->SlavePropertyLV->topLevelItem(2)->text(1), QStringLiteral("120"));
        // Taken again as it stands, the value is no change and is not
        // written again.
        prm->OpenValueEditor(2);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(prm->LVText), kPatience);
        QTest::keyClick(prm->LVText, Qt::Key_Return);
      };
      c.writes = count("PBCORE_SetUserPrmDataStructureValue");
    } else if (editor == "parameter list") {
      c.open = [&] {
        dlg.PropertySlaveModuleTab->setCurrentIndex(1);
        prm->OpenValueEditor(0);
        return prm->LVCombo;
      };
      // A letter no entry starts with chooses nothing.
      c.refusedKey = Qt::Key_Q;
      // The entry chosen already, taken again, is no change and writes
      // nothing; another entry is written.
      c.commit = [&](QWidget* combo) {
        QTest::keyClick(combo, Qt::Key_Return);
        QCOMPARE(count("PBCORE_SetUserPrmDataStructureValue")(), 0);
        prm->OpenValueEditor(0);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(prm->LVCombo), kPatience);
        QTest::keyClick(prm->LVCombo, Qt::Key_Down);
        QTest::keyClick(prm->LVCombo, Qt::Key_Return);
      };
      c.writes = count("PBCORE_SetUserPrmDataStructureValue");
    } else {
      c.open = [&] {
        dlg.PropertySlaveModuleTab->setCurrentIndex(1);
        prm->OpenByteEditor(0);
        return prm->UserPrmLVText;
      };
      c.prefix = QStringLiteral("1");
      c.refusedKey = Qt::Key_G;
      c.textAfterRefusal = QStringLiteral("1");
      c.writes = count("PBCORE_SetModuleUserPrmData");
    }
    RunEditorCase(c, *boxes);
    PbCore::Instance().SetResultOverride(nullptr);
    dlg.cmdCancel->click();
  }

  // Each caption shows the text of its own key.
  void captionsAreTheirOwnKeys() {
    PropertySlaveModule dlg;
    dlg.GetDataFromMainForm(fx->Row(2, 2), 2, fx->rows.get(), true);
    const QStringList wrong = CaptionMismatches(&dlg, {{"cmdOK", "/CmdOk"},
                                                       {"cmdCancel", "/CmdCancel"},
                                                       {"cmdHelp", "/CmdHelp"},
                                                       {"lblIOType", "/ModuleProperty/LblIOType"},
                                                       {"frmInput", "/ModuleProperty/FrmInput"},
                                                       {"lblAddress", "/ModuleProperty/LblAddress"},
                                                       {"lblLength", "/ModuleProperty/LblLength"},
                                                       {"lblStart", "/ModuleProperty/LblStart"},
                                                       {"lblEnd", "/ModuleProperty/LblEnd"},
                                                       {"frmOutput", "/ModuleProperty/FrmOutput"},
                                                       {"lblAddressOut", "/ModuleProperty/LblAddress"},
                                                       {"lblLengthOut", "/ModuleProperty/LblLength"},
                                                       {"lblStartOut", "/ModuleProperty/LblStart"},
                                                       {"lblEndOut", "/ModuleProperty/LblEnd"},
                                                       {"lblModuleData", "/ModuleProperty/LblModulData"},
                                                       {"lblUserPrmData", "/ModuleProperty/LblUserPrmData"},
                                                       {"frmTagList", "/ModuleProperty/FrmTagList"},
                                                       {"cmdNew", "/ModuleProperty/CmdNew"},
                                                       {"cmdEdit", "/CmdEdit"},
                                                       {"cmdDeleteTag", "/ModuleProperty/CmdDeleteTag"},
                                                       {"frmTagDefinition", "/ModuleProperty/FrmTagDefinition"},
                                                       {"lblTagName", "/ModuleProperty/LblTagName"},
                                                       {"frmObjectType", "/ModuleProperty/FrmObjectType"},
                                                       {"frmTagTyp", "/ModuleProperty/FrmTagTyp"},
                                                       {"optInput", "/ModuleProperty/OptInput"},
                                                       {"optOutput", "/ModuleProperty/OptOutput"},
                                                       {"frmFormatConvention", "/ModuleProperty/FrmFormatConvention"},
                                                       {"optFormat0", "/ModuleProperty/OptFormat0"},
                                                       {"optFormat1", "/ModuleProperty/OptFormat1"},
                                                       {"optFormat2", "/ModuleProperty/OptFormat2"},
                                                       {"optFormat3", "/ModuleProperty/OptFormat3"},
                                                       {"chkAsArray", "/ModuleProperty/ChkAsArray"},
                                                       {"lblArraySize", "/ModuleProperty/LblArraySize"},
                                                       {"frmTagBits", "/ModuleProperty/FrmTagBits"},
                                                       {"cmdAddTag", "/ModuleProperty/CmdAddTag"},
                                                       {"cmdAddBitTag", "/ModuleProperty/CmdAddBitTag"},
                                                       {"cmdSave", "/ModuleProperty/CmdSave"},
                                                       {"cmdCancelTag", "/CmdCancel"}});
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    QTreeWidgetItem* header = dlg.UserPrm->SlavePropertyLV->headerItem();
    QCOMPARE(header->text(0), LngText("/ModuleProperty/Parameter"));
    QCOMPARE(header->text(1), LngText("/ModuleProperty/Value"));
    dlg.cmdCancel->click();
  }

  void startBoxKeysAndPaste() {
    PropertySlaveModule dlg;
    dlg.GetDataFromMainForm(fx->Row(1, 2), 1, fx->rows.get(), true);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QLineEdit* box = dlg.txtStart;
    const QString start = box->text();
    box->setFocus();
    box->setCursorPosition(static_cast<int>(start.size()));
    QTest::keyClick(box, Qt::Key_X);
    QCOMPARE(boxes->shown.size(), 1);
    QCOMPARE(boxes->shown[0].text, LngText("/Error/ErrorOnlyNumerical"));
    QCOMPARE(box->text(), start);
    QCOMPARE(box->selectedText(), start);

    QClipboard* clipboard = QGuiApplication::clipboard();
    struct Paste {
      const char* clip;
      bool inserted;
    };
    // A text with a character no typed key brings goes in not at all, with
    // the message a typed key gets ("1a2" never stands in the box).
    for (const Paste& p : {Paste{"abc", false}, Paste{"1a2", false}, Paste{"40000", false}, Paste{"0", true},
                           Paste{"12abc", false}, Paste{"12", true}}) {
      clipboard->setText(QString::fromLatin1(p.clip));
      box->clear();
      boxes->shown.clear();
      QTest::keySequence(box, QKeySequence::Paste);
      QCOMPARE(box->text(), p.inserted ? QString::fromLatin1(p.clip) : QString());
      const bool letters = QString::fromLatin1(p.clip).contains(QRegularExpression(QStringLiteral("[a-z]")));
      QCOMPARE(boxes->shown.size(), letters ? 1 : 0);
      if (letters) QCOMPARE(boxes->shown[0].text, LngText("/Error/ErrorOnlyNumerical"));
      // The clipboard is the user's: nothing here rewrites it.
      QCOMPARE(clipboard->text(), QString::fromLatin1(p.clip));
    }
    // "12" is in the box: the validation reads it.
    QTest::keyClick(box, Qt::Key_Tab);
    QCOMPARE(ModuleDialogFixture::EngineStart(1, INPUT_DPR_GET), 12);
    QCOMPARE(box->text(), QStringLiteral("12"));
    QCOMPARE(QApplication::focusWidget(), dlg.cmdOK);
  }

  // A box that only shows a value never keeps the focus: a click on it gives
  // OK the focus, after the start box the click left has checked its value;
  // Tab passes it by. Entering the tag page gives OK the focus, by a click
  // on its tab as by a key; the other pages leave it on the tab strip.
  void theFocusGoesToOkFromDisplayBoxesAndTheTagPage() {
    // A module with inputs and outputs: every display box is enabled.
    fx->AddModularSlave(6, kPpoGsd, {3});
    PropertySlaveModule dlg;
    dlg.GetDataFromMainForm(fx->Row(1, 2), 1, fx->rows.get(), true);
    dlg.show();
    dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    const auto click = [](QWidget* w, QPoint at) {
      QWidget* top = w->window();
      QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, w->mapTo(top, at));
    };
    for (QLineEdit* display : {dlg.txtLength, dlg.txtEnd, dlg.txtIOTyp, dlg.txtLengthOut, dlg.txtEndOut}) {
      dlg.txtStartOut->setFocus();
      QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), dlg.txtStartOut, kPatience);
      if (display == dlg.txtLengthOut) {
        dlg.txtStartOut->selectAll();
        QTest::keyClicks(dlg.txtStartOut, QStringLiteral("40"));
      }
      click(display, display->rect().center());
      QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), dlg.cmdOK, kPatience);
      if (display == dlg.txtLengthOut) QCOMPARE(ModuleDialogFixture::EngineStart(1, OUTPUT_DPR_GET), 40);
    }
    dlg.txtStart->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != dlg.txtLength && QApplication::focusWidget() != dlg.txtEnd);
    QVERIFY(boxes->shown.isEmpty());

    QTabBar* tabs = dlg.PropertySlaveModuleTab->tabBar();
    click(tabs, tabs->tabRect(1).center());
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(tabs), kPatience);
    click(tabs, tabs->tabRect(2).center());
    QCOMPARE(dlg.PropertySlaveModuleTab->currentIndex(), 2);
    QTest::qWait(20);  // the strip's own handling of the click has ended
    QCOMPARE(QApplication::focusWidget(), dlg.cmdOK);
    // Back by a key on the strip and in again.
    tabs->setFocus();
    QTest::keyClick(tabs, Qt::Key_Left);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(tabs), kPatience);
    QTest::keyClick(tabs, Qt::Key_Right);
    QCOMPARE(dlg.PropertySlaveModuleTab->currentIndex(), 2);
    QTest::qWait(20);
    QCOMPARE(QApplication::focusWidget(), dlg.cmdOK);
    dlg.cmdCancel->click();
  }

  void readOnlyWritesNothing() {
    const int32_t outputStart = ModuleDialogFixture::EngineStart(2, OUTPUT_DPR_GET);
    EngineTrace trace;
    PropertySlaveModule dlg;
    dlg.GetDataFromMainForm(fx->Row(2, 2), 2, fx->rows.get(), false);
    QVERIFY(dlg.ReadOnlyMode());
    QVERIFY(!dlg.txtStart->isEnabled() && !dlg.txtStartOut->isEnabled());
    // The lists scroll, so that every value can be read; no editor opens.
    QVERIFY(dlg.SlaveModulePropertyLV->isEnabled() && dlg.UserPrmLV->isEnabled());
    QVERIFY(dlg.UserPrm->ReadOnly());
    QCOMPARE(dlg.txtStartOut->palette().color(QPalette::Base), DesignColor(0x8000000F));
    dlg.txtStartOut->setText(QStringLiteral("150"));
    dlg.txtStartOut->setModified(true);
    dlg.Addresses().Validate(ModuleStartAddresses::Output);
    dlg.cmdCancel->click();
    QVERIFY(!trace.calls.contains(QStringLiteral("PBCORE_SaveTagDef")));
    QVERIFY(!trace.calls.contains(QStringLiteral("PBCORE_UndoTagMod")));
    // The opening reads the output's start; nothing after it moves the range.
    QCOMPARE(trace.calls.filter(QStringLiteral("PBCORE_GetSetModuleDPRBase")).size(), 1);
    QStringList writes = trace.Writes();
    writes.removeIf([](const QString& w) { return w.startsWith(QLatin1String("PBCORE_GetSetModuleDPRBase")); });
    QCOMPARE(writes, QStringList());
    QVERIFY(boxes->shown.isEmpty());
    QCOMPARE(ModuleDialogFixture::EngineStart(2, OUTPUT_DPR_GET), outputStart);
    QCOMPARE(dlg.txtStartOut->text(), QStringLiteral("150"));
  }

  void closeBoxRunsCancel() {
    const int32_t original = ModuleDialogFixture::EngineStart(1, INPUT_DPR_GET);
    PropertySlaveModule dlg;
    dlg.GetDataFromMainForm(fx->Row(1, 2), 1, fx->rows.get(), true);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QVERIFY(WindowRegistry::Instance().Contains(&dlg));
    Type(dlg.txtStart, QStringLiteral("120"));
    QTest::keyClick(dlg.txtStart, Qt::Key_Tab);
    QCOMPARE(ModuleDialogFixture::EngineStart(1, INPUT_DPR_GET), 120);
    dlg.close();
    QVERIFY(!dlg.isVisible());
    QCOMPARE(ModuleDialogFixture::EngineStart(1, INPUT_DPR_GET), original);
    QCOMPARE(fx->Row(1, 3), QString::number(original));
  }

  void secondOpeningShowsOnlyItsModule() {
    PropertySlaveModule dlg;
    dlg.GetDataFromMainForm(fx->Row(2, 2), 2, fx->rows.get(), true);
    QCOMPARE(dlg.SlaveModulePropertyLV->topLevelItemCount(), 3);
    dlg.cmdOK->click();
    dlg.GetDataFromMainForm(fx->Row(1, 2), 1, fx->rows.get(), true);
    QCOMPARE(dlg.SlaveModulePropertyLV->topLevelItemCount(), 0);
    QCOMPARE(dlg.SlaveModulePropertyLV->columnCount(), 2);
    QCOMPARE(dlg.SlaveModulePropertyLV->headerItem()->text(1), LngText("/ModuleProperty/Value"));
    QCOMPARE(dlg.PropertySlaveModuleTab->tabText(1), LngText("/ModuleProperty/Tab1"));
  }

  void helpFollowsThePage() {
    // The shipped pages beside the program.
    CopyTree(BuiltProgramFolder() + QStringLiteral("/Help"), fx->slaveFx->fx->folder.Path() + QStringLiteral("/Help"));
    PropertySlaveModule dlg;
    dlg.GetDataFromMainForm(fx->Row(1, 2), 1, fx->rows.get(), true);
    dlg.show();
    QCOMPARE(HelpService::HelpContextIdOf(dlg.txtStartOut), 180);
    QCOMPARE(HelpService::HelpContextIdOf(dlg.UserPrm->LVText), 179);
    QCOMPARE(HelpService::HelpContextIdOf(dlg.cmdOK), 179);
    for (int page : {0, 1}) {
      dlg.PropertySlaveModuleTab->setCurrentIndex(page);
      dlg.cmdHelp_Click();
      QTextBrowser* browser = HelpService::Browser();
      QVERIFY(browser != nullptr);
      QVERIFY(browser->source().toLocalFile().endsWith(QStringLiteral("/%1.html").arg(180 + page)));
    }
    dlg.PropertySlaveModuleTab->setCurrentIndex(0);
    HelpService::CloseWindows();
    dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.txtStart->setFocus();
    QTest::keyClick(dlg.txtStart, Qt::Key_F1);
    QVERIFY(HelpService::Browser()->source().toLocalFile().endsWith(QStringLiteral("/180.html")));
    HelpService::CloseWindows();
  }

 private:
  // The dialog of module row `itemId`, shown and active on `page`: keys go
  // where a user's would.
  void OpenShown(PropertySlaveModule& dlg, int16_t itemId, int page) {
    dlg.GetDataFromMainForm(fx->Row(itemId, 2), itemId, fx->rows.get(), true);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.PropertySlaveModuleTab->setCurrentIndex(page);
  }

  std::unique_ptr<ModuleDialogFixture> fx;
  ScriptedMessageBoxes* boxes = nullptr;
};

QTEST_MAIN(TestModuleDialog)
#include "test_moduledialog.moc"
