// Cut, copy and paste of stations within a bus view and between the views of
// two master systems, against the engine: the marks, the engine's slaves, the
// pictures, lines and station-list rows, and the refusals.
#include <QFile>
#include <QMenu>
#include <QTreeWidget>

#include <string>

#include "BusViewTestHelpers.h"
#include "busview/StationClipboard.h"
#include "busview/StationRecords.h"
#include "project/OpenProject.h"
#include "project/ProjectLoading.h"
#include "services/AppGlobals.h"
#include "services/ErrorDef.h"
#include "services/MessageBoxes.h"
#include "services/PbCoreMarks.h"
#include "services/WindowRegistry.h"

namespace {

const QString kDeviceName = QStringLiteral("ZIO 16DI/16DO compact");

int32_t SetMasterBaud(int32_t n, int code) {
  return PbCore::Instance().PBCORE_GetSetMasterProperty(n, PBMASTER_BAUD, PBCORE_PROPERTY_SET, QString::number(code));
}

QString MasterBaud(int32_t n) {
  PbCore& core = PbCore::Instance();
  if (core.PBCORE_GetSetMasterProperty(n, PBMASTER_BAUD, PBCORE_PROPERTY_GET, QString(8, QLatin1Char(' '))) != 1)
    return QStringLiteral("?");
  return core.TransferText();
}

// Answers chosen engine calls in place of the engine and records every call.
struct EngineAnswers {
  std::map<std::string, int32_t> answers;
  QStringList calls;
  void Install() {
    PbCore::Instance().SetResultOverride([this](const char* name) -> std::optional<int32_t> {
      calls << QString::fromLatin1(name);
      const auto it = answers.find(name);
      if (it == answers.end()) return std::nullopt;
      return it->second;
    });
  }
  ~EngineAnswers() { PbCore::Instance().SetResultOverride(nullptr); }
};

// What a station-list row shows: type, name, vendor, comment.
QString RowText(const BusViewForm& view, int address) {
  const QTreeWidgetItem* row = view.PartsForTests().MasterListView->topLevelItem(address);
  if (row == nullptr) return QStringLiteral("?");
  return QStringList{row->text(1), row->text(2), row->text(3), row->text(4)}.join(QLatin1Char('|'));
}

}  // namespace

class BusViewClipboardTest : public QObject {
  Q_OBJECT

  std::unique_ptr<BusViewFixture> fx_;
  QStringList shownPopups_;
  AppGlobals globals_;

  ScriptedMessageBoxes& Boxes() { return *fx_->fx->boxes; }

  // View A: master system 1 made by File > New, the master at 1 and slaves at
  // 3, 4, 5 (pictures 2, 3, 4).
  BusViewForm* ViewA(int slaves = 3) {
    BusViewForm* view = FileNewViewWithStations(*fx_, slaves);
    if (view == nullptr) return nullptr;
    RecordShownPopups(*view, shownPopups_);
    return view;
  }

  // View B: master system 2, opened after A, with its master at 1 (picture 1)
  // unless it is to stay without one.
  BusViewForm* ViewB(bool withMaster = true) {
    BusViewForm* view = fx_->NewView(2);
    AddBusViewToMainWindow(*fx_->main, view)->show();
    fx_->main->ZaehlerPBNo = 2;
    if (withMaster) view->InnerProfibusFrame_OLEDragDrop(kMasterText, 300, 300);
    RecordShownPopups(*view, shownPopups_);
    return view;
  }

  // Everything a refused paste must leave as it was.
  static QString Snapshot(const BusViewForm& view) {
    return QStringLiteral("%1 pics %2 %3 slaves %4 mark %5/%6 baud %7")
        .arg(EngineAddresses(view.PBNo()))
        .arg(view.PartsForTests().PicIndex)
        .arg(view.PartsForTests().PicStrArray)
        .arg(view.NumberOfSlaves())
        .arg(view.PartsForTests().CutCopySlaveIndex)
        .arg(view.PartsForTests().CutNodeGlyph)
        .arg(view.PartsForTests().NumberOfMaster ? MasterBaud(view.PBNo()) : QStringLiteral("-"));
  }
  // The snapshot with the engine's addresses in order: a station put back
  // after a cut is the engine's last slave of its master system.
  static QString SortedSnapshot(const BusViewForm& view) {
    QStringList addresses = EngineAddresses(view.PBNo()).split(QLatin1Char('@'));
    std::sort(addresses.begin(), addresses.end(),
              [](const QString& x, const QString& y) { return x.toInt() < y.toInt(); });
    return addresses.join(QLatin1Char('@')) + Snapshot(view).mid(EngineAddresses(view.PBNo()).size());
  }

 private slots:
  void init() {
    fx_ = std::make_unique<BusViewFixture>();
    QVERIFY(fx_->Ready());
    fx_->main->Sel_ArrangeIcons = true;
    shownPopups_.clear();
    globals_ = Globals();
  }
  void cleanup() {
    Globals().HotStandbyEnabled = globals_.HotStandbyEnabled;
    Globals().CmdHotStandby = globals_.CmdHotStandby;
    PbCore::Instance().SetResultOverride(nullptr);
    fx_->main->MonitorModify = false;
    fx_.reset();
  }

  void cutInOneViewPasteInAnother() {
    BusViewForm* a = ViewA();
    QVERIFY(a);
    BusViewForm* b = ViewB();
    QVERIFY(b);
    b->PartsForTests().MenuOptionArrangeIconEverOn->setChecked(false);
    fx_->SetStatus(0);

    // Cut the middle slave of A (address 4, picture 3).
    a->NodeGlyph_GotFocus(3);
    a->PartsForTests().InnerProfibusFrameWidget->setFocus();
    a->InnerProfibusFrame_KeyUp(Stroke(Qt::Key_X, Qt::ControlModifier));
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@5"));
    QVERIFY(!a->Picture(3)->box.Visible());
    QVERIFY(!a->ProfibusLine(3)->Visible);
    QCOMPARE(a->PartsForTests().PicStrArray, QStringLiteral("1101"));
    QCOMPARE(a->NumberOfSlaves(), int16_t(2));
    QCOMPARE(RowText(*a, 4), QStringLiteral("|||"));
    QCOMPARE(a->PartsForTests().CutCopySlaveIndex, int16_t(3));
    QVERIFY(a->PartsForTests().CutNodeGlyph);
    QCOMPARE(fx_->fx->Status(), uint32_t(0));  // the save prompt finds the change

    // A right click on B's empty canvas offers Paste there.
    b->InnerProfibusFrame_MouseUp(2, 0, 2400, 2600);
    QVERIFY(shownPopups_.last().startsWith(QStringLiteral("ProfibusPicPopUpPaste ")));
    // With B's master selected the paste asks for address 3.
    b->NodeGlyph_GotFocus(1);
    NamedMenuItem(b, QStringLiteral("ProfibusPicPopUpPaste"))->trigger();

    QCOMPARE(EngineAddresses(2), QStringLiteral("1@3"));
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@5"));
    QCOMPARE(b->NumberOfSlaves(), int16_t(1));
    QCOMPARE(b->PartsForTests().PicIndex, 2);
    const StationPicture* pasted = b->Picture(2);
    QVERIFY(pasted && pasted->tag);
    QCOMPARE(pasted->tag->Join(), QStringLiteral("SlaveSet@ZEP0B10.GSD@") + kDeviceName + QStringLiteral("@2@3"));
    QCOMPARE(pasted->toolTip, QStringLiteral("(3) ") + kDeviceName);
    const QWidget* title = pasted->glyph->findChild<QWidget*>(QStringLiteral("lblTitle"));
    QVERIFY(title);
    QCOMPARE(title->property("text").toString(), SlavePictureTitle(3, kDeviceName));
    QCOMPARE(pasted->box.Left(), 2400);
    QCOMPARE(pasted->box.Top(), 2600);
    const BusLine* line = b->ProfibusLine(2);
    QVERIFY(line->Visible);
    QCOMPARE(line->X1, 2400 + pasted->box.Width() / 2.0);
    QCOMPARE(line->X2, line->X1);
    QCOMPARE(line->Y1, b->PartsForTests().LineY1);
    QCOMPARE(line->Y2, 2630.0);
    QCOMPARE(line->BorderColor, uint32_t(0));
    QCOMPARE(line->Tag.Join(), QStringLiteral("Slave@3@2"));
    QCOMPARE(RowText(*b, 3), QStringLiteral("Slave|") + kDeviceName + QStringLiteral("|ZEP Automation|"));
    QCOMPARE(b->PartsForTests().ActiveIndex, int16_t(2));
    QCOMPARE(fx_->fx->Status(), uint32_t(9));
    QVERIFY(b->PartsForTests().MenuTargetSystemDownloadConfiguration->isEnabled());

    // A has let go of the hidden picture and its mark.
    QVERIFY(a->Picture(3) == nullptr);
    QVERIFY(a->ProfibusLine(3) == nullptr);
    QCOMPARE(a->PartsForTests().CutCopySlaveIndex, int16_t(0));
    QVERIFY(!a->PartsForTests().CutNodeGlyph);
    QCOMPARE(RowText(*a, 4), QStringLiteral("|||"));

    // Nothing is marked any more: a second paste does nothing and says nothing.
    Boxes().shown.clear();
    b->ProfibusPicPopUpPaste_Click();
    QCOMPARE(EngineAddresses(2), QStringLiteral("1@3"));
    QCOMPARE(b->NumberOfSlaves(), int16_t(1));
    QVERIFY(Boxes().shown.isEmpty());
  }

  // A view whose station was cut and pasted elsewhere has no station
  // selected: Ctrl+V on its canvas pastes as the canvas popup's Paste does,
  // and does nothing where the popup offers no Paste.
  void ctrlVOnACanvasWithoutASelectedStationPastes() {
    BusViewForm* a = ViewA();
    QVERIFY(a);
    BusViewForm* b = ViewB();
    QVERIFY(b);
    a->NodeGlyph_GotFocus(3);
    a->PartsForTests().InnerProfibusFrameWidget->setFocus();
    a->InnerProfibusFrame_KeyUp(Stroke(Qt::Key_X, Qt::ControlModifier));
    b->InnerProfibusFrame_MouseUp(2, 0, 2400, 2600);
    b->NodeGlyph_GotFocus(1);
    NamedMenuItem(b, QStringLiteral("ProfibusPicPopUpPaste"))->trigger();
    QCOMPARE(EngineAddresses(2), QStringLiteral("1@3"));
    QCOMPARE(a->PartsForTests().ActiveIndex, int16_t(0));
    Boxes().shown.clear();

    // Nothing marked: the popup offers no Paste, and the key does nothing.
    QWidget* canvas = a->PartsForTests().InnerProfibusFrameWidget;
    a->activateWindow();
    canvas->setFocus();
    QTest::keyClick(canvas, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@5"));
    QVERIFY(Boxes().shown.isEmpty());

    // The station cut in B goes to A by the key on A's empty canvas.
    b->NodeGlyph_GotFocus(2);
    b->PartsForTests().InnerProfibusFrameWidget->setFocus();
    b->InnerProfibusFrame_KeyUp(Stroke(Qt::Key_X, Qt::ControlModifier));
    QCOMPARE(EngineAddresses(2), QStringLiteral("1"));
    a->InnerProfibusFrame_MouseUp(2, 0, 2400, 2600);
    QVERIFY(shownPopups_.last().startsWith(QStringLiteral("ProfibusPicPopUpPaste ")));
    a->activateWindow();
    canvas->setFocus();
    QCOMPARE(a->PartsForTests().ActiveIndex, int16_t(0));
    Boxes().answers = {MsgAnsYes};
    QTest::keyClick(canvas, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(a->NumberOfSlaves(), int16_t(3));
    QCOMPARE(EngineAddresses(1).split(QLatin1Char('@')).size(), 4);
    QCOMPARE(EngineAddresses(2), QStringLiteral("1"));
    QCOMPARE(b->PartsForTests().CutCopySlaveIndex, int16_t(0));
  }

  void copyPastesAgainAtTheNextFreeAddressAndKeepsTheMark() {
    BusViewForm* a = ViewA(2);
    QVERIFY(a);
    BusViewForm* b = ViewB();
    QVERIFY(b);
    b->NodeGlyph_GotFocus(1);
    b->ProfibusPicPopUpCopy_Click();  // the master: no mark anywhere
    QCOMPARE(b->PartsForTests().CutCopySlaveIndex, int16_t(0));

    // Ctrl+C on picture 2 (address 3); the first copy of a view places the
    // paste at 1000, 1000.
    a->NodeGlyph_KeyUp(2, Stroke(Qt::Key_C, Qt::ControlModifier));
    QCOMPARE(a->PartsForTests().CutCopySlaveIndex, int16_t(2));
    QVERIFY(!a->PartsForTests().CutNodeGlyph);
    QCOMPARE(a->PartsForTests().PastePosX, 1000.0);
    QCOMPARE(a->PartsForTests().PastePosY, 1000.0F);
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@4"));

    // Each paste asks for the selected station's address, finds it taken and
    // takes the next free one; the pasted station becomes the selected one.
    a->NodeGlyph_GotFocus(2);
    a->ProfibusPicPopUpPaste_Click();
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@4@5"));
    QCOMPARE(a->PartsForTests().ActiveIndex, int16_t(4));
    a->ProfibusPicPopUpPaste_Click();
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@4@5@6"));
    QCOMPARE(a->PartsForTests().PicStrArray, QStringLiteral("11111"));
    QCOMPARE(a->NumberOfSlaves(), int16_t(4));
    QCOMPARE(a->PartsForTests().CutCopySlaveIndex, int16_t(2));
    QVERIFY(Boxes().shown.isEmpty());

    // A copy in B takes the mark away from A.
    b->NodeGlyph_GotFocus(1);
    a->NodeGlyph_GotFocus(3);
    b->GetDataFromTV(kDeviceText);
    b->NodeGlyph_GotFocus(2);
    b->ProfibusPicPopUpCopy_Click();
    QCOMPARE(a->PartsForTests().CutCopySlaveIndex, int16_t(0));
    QCOMPARE(b->PartsForTests().CutCopySlaveIndex, int16_t(2));
  }

  void pasteBackIntoItsOwnViewKeepsTheRow() {
    BusViewForm* a = ViewA();
    QVERIFY(a);
    a->NodeGlyph_GotFocus(3);
    a->PartsForTests().InnerProfibusFrameWidget->setFocus();
    a->InnerProfibusFrame_KeyUp(Stroke(Qt::Key_X, Qt::ControlModifier));
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@5"));
    // The hidden picture is still the selected one: Ctrl+V on the canvas
    // brings the station back to its old address.
    a->PartsForTests().InnerProfibusFrameWidget->setFocus();
    a->InnerProfibusFrame_KeyUp(Stroke(Qt::Key_V, Qt::ControlModifier));
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@5@4"));
    QCOMPARE(a->PartsForTests().PicIndex, 5);
    QCOMPARE(a->PartsForTests().PicStrArray, QStringLiteral("11011"));
    QVERIFY(a->Picture(3) == nullptr);
    QCOMPARE(a->PartsForTests().CutCopySlaveIndex, int16_t(0));
    QCOMPARE(RowText(*a, 4), QStringLiteral("Slave|") + kDeviceName + QStringLiteral("|ZEP Automation|"));
    QCOMPARE(a->PartsForTests().MasterListView->topLevelItem(4)->data(0, Qt::UserRole).toString(), QStringLiteral("5"));
    QCOMPARE(a->NumberOfSlaves(), int16_t(3));
  }

  void pasteRefusals_data() {
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message");  // language keys joined by a carriage return
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("title");
    QTest::newRow("-13: no master in the target")
        << "no master"
        << "/Error/ErrMasterNotExist" << int(MsgCritical) << "/Error/ErrorGeneral";
    QTest::newRow("-4: the address taken after it was found free")
        << "address"
        << "/Error/ErrBusAddrExist" << int(MsgCritical) << "/Error/ErrorGeneral";
    QTest::newRow("-4 from the address check at every address: none free on the bus")
        << "shared bus"
        << "/Error/ErrBusAddrExist" << int(MsgCritical) << "/Error/ErrorGeneral";
    QTest::newRow("-19: slower slave, answered No")
        << "baud"
        << "/Question/ChangeBaudrateAddSlave" << int(MsgExclamation + MsgYesNo) << "/Error/ErrBaudrate";
    // The station's own refusal names the station, not a module.
    QTest::newRow("-3: no room in the master module")
        << "memory"
        << "/Error/ErrPasteStation\r\r/Error/ErrPasteStationMend" << int(MsgExclamation) << "/Error/ErrorGeneral";
    // A cut station the paste did not take: why, where it stands again, and
    // that it stays on the clipboard.
    QTest::newRow("no place chosen after a cut")
        << "no place"
        << "/Error/ErrSlaveArrea\r\r/Error/ErrPasteStationBack\r/Error/ErrPasteStationKept" << int(MsgExclamation)
        << "/Error/ErrorGeneral";
  }
  void pasteRefusals() {
    QFETCH(QString, situation);
    QFETCH(QString, message);
    QFETCH(int, style);
    QFETCH(QString, title);
    QStringList texts;
    // An empty key stands for an empty line.
    for (const QString& key : message.split(QLatin1Char('\r'))) {
      texts << (key.isEmpty() ? QString() : Text(key.toLatin1().constData()));
      QVERIFY(key.isEmpty() || !texts.last().isEmpty());
    }
    // The question names the station at the address the paste asks for, the
    // line's rate and the one proposed.
    if (situation == QLatin1String("baud"))
      texts = QStringList{texts.first().arg(QStringLiteral("Meter 96 (3)"), QStringLiteral("12000 kBit/sec"),
                                            QStringLiteral("1500 kBit/sec"))};
    const QString meterText = QStringLiteral("Device@meter96.gsd@Meter 96");
    const QString meterTarget = fx_->main->GSDPath + QStringLiteral("/meter96.gsd");
    if (situation == QLatin1String("baud")) {
      // A slave that runs at 1.5 Mbit/s at most.
      const QString source =
          qEnvironmentVariable("TRELLAN_SOURCE_DIR") + QStringLiteral("/engine/gsd/tests/fixtures/meter96.gsd");
      QFile::remove(meterTarget);
      QVERIFY(QFile::copy(source, meterTarget));
      QVERIFY(PbCore::Instance().PBCORE_Install(meterTarget) >= 0);
    }

    BusViewForm* a = ViewA(2);
    QVERIFY(a);
    BusViewForm* b = ViewB(situation != QLatin1String("no master"));
    QVERIFY(b);
    if (situation == QLatin1String("memory"))
      texts.first() = texts.first().arg(kDeviceName, QStringLiteral("3"), BusTitle(b->PartsForTests(), *b));
    if (situation == QLatin1String("baud")) {
      QCOMPARE(SetMasterBaud(1, 6), 1);  // 1.5 Mbit/s
      a->GetDataFromTV(meterText);
      QCOMPARE(SetMasterBaud(2, 9), 1);  // 12 Mbit/s
      Boxes().answers = {MsgAnsNo};
    }
    const auto cut = static_cast<int16_t>(a->PartsForTests().PicIndex);
    a->NodeGlyph_GotFocus(cut);
    if (situation == QLatin1String("no place"))
      texts[2] = texts[2].arg(QString::number(a->Picture(cut)->tag->address), BusTitle(a->PartsForTests(), *a));
    // Put back, it stays marked for the next paste.
    const QString sourceBeforeTheCut =
        SortedSnapshot(*a).replace(QStringLiteral("mark 0/0"), QStringLiteral("mark %1/0").arg(cut));
    if (situation == QLatin1String("no place")) {
      a->ProfibusPicPopUpCut_Click();
    } else {
      a->ProfibusPicPopUpCopy_Click();
    }
    if (situation != QLatin1String("no place")) {
      b->PartsForTests().PastePosX = 2000;
      b->PartsForTests().PastePosY = 1500;
    }
    EngineAnswers engine;
    if (situation == QLatin1String("address")) engine.answers["PBCORE_PasteSlave"] = -4;
    if (situation == QLatin1String("memory")) engine.answers["PBCORE_PasteSlave"] = -3;
    if (situation == QLatin1String("shared bus")) engine.answers["PBCORE_ChkNewAddr"] = -4;
    engine.Install();
    fx_->SetStatus(0);
    const QString sourceBefore = Snapshot(*a);
    const QString targetBefore = Snapshot(*b);
    Boxes().shown.clear();

    b->ProfibusPicPopUpPaste_Click();

    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].text, texts.join(QLatin1Char('\r')));
    QCOMPARE(Boxes().shown[0].style, style);
    QCOMPARE(Boxes().shown[0].title, Text(title.toLatin1().constData()));
    PbCore::Instance().SetResultOverride(nullptr);
    QCOMPARE(Snapshot(*b), targetBefore);
    // A cut station that no paste took is back where it was.
    if (situation == QLatin1String("no place"))
      QCOMPARE(SortedSnapshot(*a), sourceBeforeTheCut);
    else
      QCOMPARE(Snapshot(*a), sourceBefore);
    QCOMPARE(fx_->fx->Status(), uint32_t(0));
    // The address is settled before the paste: the engine is asked once.
    if (situation == QLatin1String("address")) QCOMPARE(engine.calls.count(QStringLiteral("PBCORE_PasteSlave")), 1);
    if (situation == QLatin1String("shared bus")) QCOMPARE(engine.calls.count(QStringLiteral("PBCORE_PasteSlave")), 0);
    if (situation == QLatin1String("baud")) QFile::remove(meterTarget);
  }

  // A cut station stays the user's until a paste of it succeeds: whatever
  // refuses the paste (the engine for the station's own rules, the user at
  // the rate question, the slave limit), the station is back at its address
  // in its own master system, with its picture, line and row, and one
  // message says why, where it stands and that it stays on the clipboard.
  // The next Ctrl+V where it can stand moves it there, without a new cut.
  void aRefusedPasteOfACutStationPutsItBack_data() {
    QTest::addColumn<QString>("refusal");
    QTest::newRow("the engine refuses the station") << "engine";
    QTest::newRow("the rate question answered No") << "baud";
    QTest::newRow("the target's slave limit") << "limit";
  }
  void aRefusedPasteOfACutStationPutsItBack() {
    QFETCH(QString, refusal);
    const QString meterTarget = fx_->main->GSDPath + QStringLiteral("/meter96.gsd");
    BusViewForm* a = ViewA();
    QVERIFY(a);
    BusViewForm* b = ViewB();
    QVERIFY(b);
    if (refusal == QLatin1String("baud")) {
      const QString source =
          qEnvironmentVariable("TRELLAN_SOURCE_DIR") + QStringLiteral("/engine/gsd/tests/fixtures/meter96.gsd");
      QFile::remove(meterTarget);
      QVERIFY(QFile::copy(source, meterTarget));
      QVERIFY(PbCore::Instance().PBCORE_Install(meterTarget) >= 0);
      QCOMPARE(SetMasterBaud(1, 6), 1);  // 1.5 Mbit/s
      a->GetDataFromTV(QStringLiteral("Device@meter96.gsd@Meter 96"));
      QCOMPARE(SetMasterBaud(2, 9), 1);  // 12 Mbit/s
    }
    const int maxSlaves = b->PartsForTests().MaxSlaves;
    if (refusal == QLatin1String("limit")) b->PartsForTests().MaxSlaves = 0;
    const int16_t cut = static_cast<int16_t>(a->PartsForTests().PicIndex);
    const int address = a->Picture(cut)->tag->address;
    const QString name = a->Picture(cut)->tag->name;
    const QString row = RowText(*a, address);
    // Put back, the station stays marked for the next paste.
    const QString before = SortedSnapshot(*a).replace(QStringLiteral("mark 0/0"), QStringLiteral("mark %1/0").arg(cut));
    const QString targetBefore = Snapshot(*b);

    // Ctrl+X on the station; a right click on B's canvas and its Paste.
    a->NodeGlyph_GotFocus(cut);
    a->PartsForTests().InnerProfibusFrameWidget->setFocus();
    a->InnerProfibusFrame_KeyUp(Stroke(Qt::Key_X, Qt::ControlModifier));
    QVERIFY(!a->Picture(cut)->box.Visible());
    QVERIFY(!EngineAddresses(1).split(QLatin1Char('@')).contains(QString::number(address)));
    b->InnerProfibusFrame_MouseUp(2, 0, 2400, 2600);
    b->NodeGlyph_GotFocus(1);
    // The engine refuses the first paste, into B, as it refuses a station
    // that would break a rule there; putting it back is not refused.
    int pastes = 0;
    if (refusal == QLatin1String("engine")) {
      PbCore::Instance().SetResultOverride([&pastes](const char* call) -> std::optional<int32_t> {
        if (QByteArray(call) != "PBCORE_PasteSlave" || ++pastes > 1) return std::nullopt;
        return -16;
      });
    }
    Boxes().answers = {MsgAnsNo};
    Boxes().shown.clear();
    NamedMenuItem(b, QStringLiteral("ProfibusPicPopUpPaste"))->trigger();
    PbCore::Instance().SetResultOverride(nullptr);

    // The question is asked as ever; what the paste says comes in one message.
    const qsizetype questions = refusal == QLatin1String("baud") ? 1 : 0;
    QCOMPARE(Boxes().shown.size(), questions + 1);
    const MessageBoxRequest& told = Boxes().shown.last();
    const QString where =
        Text("/Error/ErrPasteStationBack").arg(QString::number(address), BusTitle(a->PartsForTests(), *a)) + QChar(13) +
        Text("/Error/ErrPasteStationKept");
    QVERIFY2(told.text.endsWith(QString(2, QChar(13)) + where), qPrintable(told.text));
    QCOMPARE(told.style, int(MsgExclamation));
    QCOMPARE(told.title, Text("/Error/ErrorGeneral"));
    if (refusal == QLatin1String("engine")) {
      QVERIFY2(told.text.startsWith(
                   Text("/Error/ErrPasteStation").arg(name, QStringLiteral("3"), BusTitle(b->PartsForTests(), *b))),
               qPrintable(told.text));
      QVERIFY(told.text.contains(Text("/Error/ErrPasteStationMend")));
      QCOMPARE(told.text.count(Text("/Error/ErrPasteStationBack").left(20)), 1);
      QVERIFY(!told.text.contains(Text("/Error/ErrAddSlaveModule")));
      QCOMPARE(pastes, 2);
    } else if (refusal == QLatin1String("baud")) {
      QVERIFY(told.text.startsWith(Text("/Error/ErrPasteStationNotPasted").arg(name)));
    } else {
      QVERIFY(told.text.startsWith(Text("/Error/ErrMaxSlave")));
    }
    QCOMPARE(Snapshot(*b), targetBefore);
    QCOMPARE(SortedSnapshot(*a), before);
    QVERIFY(a->Picture(cut)->box.Visible());
    QVERIFY(a->ProfibusLine(cut)->Visible);
    QCOMPARE(RowText(*a, address), row);
    // Nothing waits cut: a save or close asks nothing.
    QVERIFY(!StationClipboard::WaitingCut());

    // The next Ctrl+V in B, where it can stand now, moves it there.
    b->PartsForTests().MaxSlaves = maxSlaves;
    Boxes().answers = {MsgAnsYes};
    Boxes().shown.clear();
    b->NodeGlyph_GotFocus(1);
    b->PartsForTests().InnerProfibusFrameWidget->setFocus();
    b->InnerProfibusFrame_KeyUp(Stroke(Qt::Key_V, Qt::ControlModifier));
    // The question again, and where it stands now that it moved.
    QCOMPARE(Boxes().shown.size(), questions + 1);
    QVERIFY2(Boxes().shown.last().text.startsWith(
                 Text("/Error/PastedStationMoved").arg(name, QStringLiteral("3"), BusTitle(b->PartsForTests(), *b))),
             qPrintable(Boxes().shown.last().text));
    QCOMPARE(EngineAddresses(2), QStringLiteral("1@3"));
    QVERIFY(!EngineAddresses(1).split(QLatin1Char('@')).contains(QString::number(address)));
    QVERIFY(a->Picture(cut) == nullptr);
    QCOMPARE(a->PartsForTests().CutCopySlaveIndex, int16_t(0));
    if (refusal == QLatin1String("baud")) QFile::remove(meterTarget);
  }

  // Copying or cutting another station would take the clipboard from a cut
  // one: that station goes back first, and is not lost.
  void aNewCopyOrCutPutsAPendingCutStationBack() {
    BusViewForm* a = ViewA();
    QVERIFY(a);
    BusViewForm* b = ViewB();
    QVERIFY(b);
    b->GetDataFromTV(kDeviceText);
    const QString before = SortedSnapshot(*a);
    a->NodeGlyph_GotFocus(3);
    a->ProfibusPicPopUpCut_Click();
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@5"));
    // A copy in the other view.
    b->NodeGlyph_GotFocus(2);
    b->PartsForTests().InnerProfibusFrameWidget->setFocus();
    b->InnerProfibusFrame_KeyUp(Stroke(Qt::Key_C, Qt::ControlModifier));
    QCOMPARE(SortedSnapshot(*a), before);
    QVERIFY(a->Picture(3)->box.Visible());
    QCOMPARE(b->PartsForTests().CutCopySlaveIndex, int16_t(2));
    // A cut of another station of the same view.
    a->NodeGlyph_GotFocus(3);
    a->ProfibusPicPopUpCut_Click();
    a->NodeGlyph_GotFocus(4);
    a->ProfibusPicPopUpCut_Click();
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@4"));
    QVERIFY(a->Picture(3)->box.Visible());
    QVERIFY(!a->Picture(4)->box.Visible());
    QCOMPARE(a->PartsForTests().CutCopySlaveIndex, int16_t(4));
    QVERIFY(Boxes().shown.isEmpty());
  }

  // Opens Line1.xml, its catalog folder the demo catalog: the views of
  // "Line A" and "Line B".
  void OpenLineOne(BusViewForm*& lineA, BusViewForm*& lineB) {
    const QString path = fx_->fx->DataFolder() + QStringLiteral("/projects/Line1/Line1.xml");
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QByteArray bytes = [] {
      QFile file(qEnvironmentVariable("TRELLAN_SOURCE_DIR") + QStringLiteral("/app/report/tests/data/Line1.xml"));
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QVERIFY(bytes.contains("<GSDPathName Value=\"/catalog\"/>"));
    bytes.replace("<GSDPathName Value=\"/catalog\"/>", "<GSDPathName Value=\"" + fx_->main->GSDPath.toUtf8() + "\"/>");
    {
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(bytes);
    }
    TheOpenProject().Opening(path);
    QCOMPARE(OpenLoadedXMLProject(0), int16_t(0));
    for (BusViewForm* view : WindowRegistry::Instance().OfType<BusViewForm>()) {
      if (view->IsSetUp() && view->PBNo() == 1) lineA = view;
      if (view->IsSetUp() && view->PBNo() == 2) lineB = view;
    }
    QVERIFY(lineA != nullptr && lineB != nullptr);
    RecordShownPopups(*lineA, shownPopups_);
    RecordShownPopups(*lineB, shownPopups_);
  }

  // The picture of the station at `address`, 0 for none.
  static int16_t PictureAt(const BusViewForm& view, int32_t address) {
    for (int i = 1; i <= view.PartsForTests().PicIndex; ++i)
      if (view.PictureInUse(i) && AddressOf(view, i) == address) return static_cast<int16_t>(i);
    return 0;
  }

  // The station's memory as "inputs|outputs", each "first..last" per module.
  static QString MemoryOf(int32_t pbNo, int32_t address) {
    PbCore& core = PbCore::Instance();
    const QString blanks(PbCore::kCapacity, QLatin1Char(' '));
    if (core.PBCORE_GetSlaveDPRInAddrStr(pbNo, address, blanks) < 0) return QStringLiteral("?");
    const QString inputs = core.TransferText();
    if (core.PBCORE_GetSlaveDPROutAddrStr(pbNo, address, blanks) < 0) return QStringLiteral("?");
    return inputs + QLatin1Char('|') + core.TransferText();
  }

  // Line1.xml: station 5 of "Line A" is marked. Cut with its popup and
  // pasted with the canvas's popup, it stands again with its mark and its
  // memory addresses; pasted into "Line B", which refuses it, it is back at
  // 5 in "Line A", and the message names it, the target and why.
  void aMarkedStationCutAndPastedIsNeverLost() {
    BusViewForm* lineA = nullptr;
    BusViewForm* lineB = nullptr;
    OpenLineOne(lineA, lineB);
    QVERIFY(lineA != nullptr);
    const auto stationFive = [lineA] { return PictureAt(*lineA, 5); };
    QCOMPARE(MemoryOf(1, 5), QStringLiteral("0..7|12"));
    const auto marksOfFive = [] {
      QStringList reasons;
      for (const EngineMark& mark : MasterSystemMarks(PbCore::Instance(), 1))
        if (mark.station == 5) reasons << mark.reason;
      return reasons;
    };
    const QStringList marked = marksOfFive();
    QVERIFY(!marked.isEmpty());
    const auto cutFive = [&] {
      const int16_t five = stationFive();
      lineA->NodeGlyph_GotFocus(five);
      lineA->NodeGlyph_MouseUp(five, 2, 0, 10, 10);
      NamedMenuItem(lineA, QStringLiteral("ProfibusPicPopUpCut"))->trigger();
    };
    Boxes().shown.clear();

    // Back into its own master system, where the hidden picture stays selected.
    cutFive();
    QCOMPARE(stationFive(), int16_t(0));
    lineA->InnerProfibusFrame_MouseUp(2, 0, 2400, 2600);
    NamedMenuItem(lineA, QStringLiteral("ProfibusPicPopUpPaste"))->trigger();
    QVERIFY2(Boxes().shown.isEmpty(), qPrintable(Boxes().shown.isEmpty() ? QString() : Boxes().shown[0].text));
    QVERIFY(stationFive() != 0);
    QCOMPARE(marksOfFive(), marked);
    // A PLC program finds its data where it was.
    QCOMPARE(MemoryOf(1, 5), QStringLiteral("0..7|12"));

    // Into "Line B".
    cutFive();
    lineB->InnerProfibusFrame_MouseUp(2, 0, 2400, 2600);
    lineB->NodeGlyph_GotFocus(1);
    NamedMenuItem(lineB, QStringLiteral("ProfibusPicPopUpPaste"))->trigger();
    // Line B has no room in its master's memory for the station.
    QCOMPARE(EngineAddresses(2), QStringLiteral("2@9"));
    QCOMPARE(Boxes().shown.size(), 1);
    const QString text = Boxes().shown[0].text;
    QVERIFY2(text.startsWith(Text("/Error/ErrPasteStation")
                                 .arg(QStringLiteral("IO station 5"), QStringLiteral("3"), QStringLiteral("Line B"))),
             qPrintable(text));
    QVERIFY(!text.contains(Text("/Error/ErrAddSlaveModule")));
    QVERIFY(text.endsWith(Text("/Error/ErrPasteStationBack").arg(QStringLiteral("5"), QStringLiteral("Line A")) +
                          QChar(13) + Text("/Error/ErrPasteStationKept")));
    QVERIFY(stationFive() != 0);
    QCOMPARE(marksOfFive(), marked);
  }

  // A cut station whose memory addresses were taken meanwhile, or pasted at
  // another station address, says which of its addresses changed: a PLC
  // program reads it at the old ones.
  void aPastedCutStationNamesTheAddressesThatChanged() {
    BusViewForm* lineA = nullptr;
    BusViewForm* lineB = nullptr;
    OpenLineOne(lineA, lineB);
    QVERIFY(lineA != nullptr);
    const auto cutFive = [&] {
      const int16_t five = PictureAt(*lineA, 5);
      lineA->NodeGlyph_GotFocus(five);
      lineA->NodeGlyph_MouseUp(five, 2, 0, 10, 10);
      NamedMenuItem(lineA, QStringLiteral("ProfibusPicPopUpCut"))->trigger();
    };
    const auto pasteOnCanvas = [&] {
      lineA->InnerProfibusFrame_MouseUp(2, 0, 2400, 2600);
      NamedMenuItem(lineA, QStringLiteral("ProfibusPicPopUpPaste"))->trigger();
    };
    cutFive();
    // Meanwhile a module of station 7 takes output byte 12.
    PbCore& core = PbCore::Instance();
    QVERIFY(core.PBCORE_SetActiveSlave(1, 7) >= 0);
    const int32_t modules = core.PBCORE_AddSlaveModule(2, 3);  // DO 8 x DC 24 V / 0.5 A
    QVERIFY2(modules >= 2, qPrintable(ErrorDef_WithEngineReason(QString::number(modules))));
    int32_t twelve = 12;
    QCOMPARE(core.PBCORE_GetSetModuleDPRBase(2, OUTPUT_DPR_SET, &twelve), 1);
    Boxes().shown.clear();
    pasteOnCanvas();
    // The output byte goes to the first free place above 12; the input bytes stay.
    const QString output = MemoryOf(1, 5).section(QLatin1Char('|'), 1);
    QCOMPARE(MemoryOf(1, 5), QStringLiteral("0..7|") + output);
    QVERIFY(output.toInt() > 12);
    QCOMPARE(Boxes().shown.size(), 1);
    const QString head = Text("/Error/PastedStationMoved")
                             .arg(QStringLiteral("IO station 5"), QStringLiteral("5"), QStringLiteral("Line A"));
    QCOMPARE(Boxes().shown[0].text,
             head + QChar(13) +
                 Text("/Error/PastedModuleOutput")
                     .arg(QStringLiteral("1"), QStringLiteral("1 byte out"), output, QStringLiteral("12")));
    QCOMPARE(Boxes().shown[0].style, int(MsgInformation));

    // Cut again and pasted with the master selected: at the first free
    // address from 3, its memory where it was.
    cutFive();
    lineA->NodeGlyph_GotFocus(lineA->PartsForTests().MasterIndex);
    Boxes().shown.clear();
    pasteOnCanvas();
    QCOMPARE(MemoryOf(1, 3), QStringLiteral("0..7|") + output);
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].text,
             Text("/Error/PastedStationMoved")
                     .arg(QStringLiteral("IO station 5"), QStringLiteral("3"), QStringLiteral("Line A")) +
                 QChar(13) + Text("/Error/PastedStationAddress").arg(QStringLiteral("3"), QStringLiteral("5")));
  }

  void noFreeAddressIsFoundBelowAHotStandbyMaster() {
    // Master at 10 and slaves on every other address but 9, which belongs to
    // the partner of a hot-standby master.
    BusViewForm* a = ViewA(1);
    QVERIFY(a);
    a->NodeGlyph_GotFocus(2);
    a->ProfibusPicPopUpCopy_Click();
    BusViewForm* b = ViewB(false);
    QVERIFY(b);
    QList<int32_t> slaves;
    for (int32_t address = 0; address <= 125; ++address) {
      if (address != 9 && address != 10) slaves << address;
    }
    BusViewFixture::AddMasterSystem(2, 10, {});
    PbCore& core = PbCore::Instance();
    for (int32_t address : slaves) {
      QCOMPARE(core.PBCORE_SetCurrentGSD_GetTreeViewPath(QString::fromLatin1(kSlaveGsd)), 0);
      if (core.PBCORE_AddSlave(2, address, QStringLiteral("S%1").arg(address)) < 0)
        QSKIP("the engine takes fewer slaves");
    }
    b->PartsForTests().NumberOfMaster = 1;
    b->PartsForTests().MasterBusAddr = 10;
    // The paste asks the engine whether the master runs hot standby.
    Globals().HotStandbyEnabled = true;
    Globals().CmdHotStandby = -1;
    QCOMPARE(PbCore::Instance().PBCORE_GetSetMasterProperty(2, PBMASTER_HOT_STANDBY, PBCORE_PROPERTY_SET,
                                                            QStringLiteral("1")),
             1);
    b->PartsForTests().PastePosX = 1000;
    b->PartsForTests().PastePosY = 1000;
    const QString before = EngineAddresses(2);
    Boxes().shown.clear();
    b->ProfibusPicPopUpPaste_Click();
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].text, Text("/Error/ErrBusAddrExist"));
    QCOMPARE(EngineAddresses(2), before);
    QCOMPARE(b->PartsForTests().HotStandbyActive, int16_t(1));
    // Without hot standby address 9 is the free one.
    QCOMPARE(PbCore::Instance().PBCORE_GetSetMasterProperty(2, PBMASTER_HOT_STANDBY, PBCORE_PROPERTY_SET,
                                                            QStringLiteral("0")),
             1);
    Boxes().shown.clear();
    b->ProfibusPicPopUpPaste_Click();
    QVERIFY(Boxes().shown.isEmpty());
    QCOMPARE(EngineAddresses(2), before + QStringLiteral("@9"));
  }

  // Under MultiMasterDP the master systems share one bus: a paste whose
  // address its own master system holds takes the next address that no
  // master system of the bus holds, without a word.
  void aPasteOnASharedBusTakesTheNextAddressFreeOnTheBus() {
    // Master system 1: the master at 1, slaves at 3 to 7.
    BusViewForm* a = ViewA(5);
    QVERIFY(a);
    a->NodeGlyph_GotFocus(2);
    a->ProfibusPicPopUpCopy_Click();
    // Master system 2: the master at 10 and a slave at 2, which is selected.
    BusViewForm* b = ViewB(false);
    QVERIFY(b);
    BusViewFixture::AddMasterSystem(2, 10, {2});
    BusViewFixture::PlaceStation(*b, 1, true, 10);
    BusViewFixture::PlaceStation(*b, 2, false, 2);
    PbCore& core = PbCore::Instance();
    QCOMPARE(core.PBCORE_GetSetMasterProperty(1, PBMASTER_PROFILE, PBCORE_PROPERTY_SET, QStringLiteral("2")), 1);
    QCOMPARE(core.PBCORE_ChkNewAddr(2, 3), -4);
    b->NodeGlyph_GotFocus(2);
    b->PartsForTests().PastePosX = 1000;
    b->PartsForTests().PastePosY = 1000;
    Boxes().shown.clear();
    b->ProfibusPicPopUpPaste_Click();
    QVERIFY2(Boxes().shown.isEmpty(), qPrintable(Boxes().shown.value(0).text));
    QCOMPARE(EngineAddresses(2), QStringLiteral("10@2@8"));
    QCOMPARE(core.PBCORE_ChkMMDPAddr(), 0);
  }

  void aFailedCutOrCopyLeavesNothingBehind_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("message");
    QTest::newRow("cut, slave not made current") << "cut"
                                                 << "PBCORE_SetActiveSlave"
                                                 << "/Error/ErrSetActiveSlave";
    QTest::newRow("cut refused") << "cut"
                                 << "PBCORE_CutSlave"
                                 << "/Error/ErrCutSlave";
    QTest::newRow("copy, slave not made current") << "copy"
                                                  << "PBCORE_SetActiveSlave"
                                                  << "/Error/ErrSetActiveSlave";
    QTest::newRow("copy refused") << "copy"
                                  << "PBCORE_CopySlave"
                                  << "/Error/ErrCopySlave";
  }
  void aFailedCutOrCopyLeavesNothingBehind() {
    QFETCH(QString, command);
    QFETCH(QString, failing);
    QFETCH(QString, message);
    BusViewForm* a = ViewA(2);
    QVERIFY(a);
    BusViewForm* b = ViewB();
    QVERIFY(b);
    b->GetDataFromTV(kDeviceText);
    // B holds the mark of an earlier copy.
    b->NodeGlyph_GotFocus(2);
    b->ProfibusPicPopUpCopy_Click();
    QCOMPARE(b->PartsForTests().CutCopySlaveIndex, int16_t(2));

    a->NodeGlyph_GotFocus(3);
    const QString before = Snapshot(*a);
    EngineAnswers engine;
    engine.answers[failing.toStdString()] = -5;
    engine.Install();
    Boxes().shown.clear();
    if (command == QLatin1String("cut"))
      a->ProfibusPicPopUpCut_Click();
    else
      a->ProfibusPicPopUpCopy_Click();
    PbCore::Instance().SetResultOverride(nullptr);

    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].text, Text(message.toLatin1().constData()));
    // The engine was never asked to act on its current slave, which is
    // another one.
    if (failing == QLatin1String("PBCORE_SetActiveSlave")) {
      QVERIFY(!engine.calls.contains(QStringLiteral("PBCORE_CutSlave")));
      QVERIFY(!engine.calls.contains(QStringLiteral("PBCORE_CopySlave")));
    }
    if (command == QLatin1String("cut")) {
      // The picture is back and nothing else moved, B's mark included.
      QCOMPARE(Snapshot(*a), before);
      QVERIFY(a->Picture(3)->box.Visible());
      QVERIFY(a->ProfibusLine(3)->Visible);
      QCOMPARE(RowText(*a, 4), QStringLiteral("Slave|") + kDeviceName + QStringLiteral("|ZEP Automation|"));
      QCOMPARE(b->PartsForTests().CutCopySlaveIndex, int16_t(2));
    } else {
      // No mark anywhere: a paste cannot bring back an older clipboard.
      QCOMPARE(a->PartsForTests().CutCopySlaveIndex, int16_t(0));
      QCOMPARE(b->PartsForTests().CutCopySlaveIndex, int16_t(0));
      QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@4"));
    }
  }

  void cutAndPasteDoNothingInMonitorMode() {
    BusViewForm* a = ViewA(2);
    QVERIFY(a);
    a->NodeGlyph_GotFocus(3);
    a->ProfibusPicPopUpCopy_Click();
    a->PartsForTests().PastePosX = 3000;
    fx_->main->MonitorModify = true;
    const QString before = Snapshot(*a);
    a->ProfibusPicPopUpPaste_Click();
    a->NodeGlyph_KeyUp(3, Stroke(Qt::Key_X, Qt::ControlModifier));
    a->ProfibusPicPopUpCut_Click();
    QCOMPARE(Snapshot(*a), before);
    QVERIFY(a->Picture(3)->box.Visible());
    QVERIFY(Boxes().shown.isEmpty());
  }

  // Ctrl+V on a canvas where no cut or copied station waits does nothing
  // and says nothing, whichever station is selected, in a master system
  // full to its last slave too: the canvas popup offers no Paste there. (A
  // canvas without a selected station is tested above.)
  void ctrlVWithNothingWaitingDoesNothing_data() {
    QTest::addColumn<int>("slaves");
    QTest::addColumn<int>("selected");  // the picture selected on the canvas
    QTest::newRow("a slave selected") << 2 << 2;
    QTest::newRow("the master selected") << 2 << 1;
    QTest::newRow("a full master system, a slave selected") << 125 << 2;
    QTest::newRow("a full master system, the master selected") << 125 << 1;
  }
  void ctrlVWithNothingWaitingDoesNothing() {
    QFETCH(int, slaves);
    QFETCH(int, selected);
    BusViewForm* a = ViewA(slaves);
    QVERIFY(a);
    QCOMPARE(a->NumberOfSlaves(), int16_t(slaves));
    QVERIFY(ViewB());
    QWidget* canvas = a->PartsForTests().InnerProfibusFrameWidget;
    a->NodeGlyph_GotFocus(static_cast<int16_t>(selected));
    a->activateWindow();
    canvas->setFocus();
    QCOMPARE(a->PartsForTests().ActiveIndex, int16_t(selected));
    a->InnerProfibusFrame_MouseUp(2, 0, 2400, 2600);
    QVERIFY(shownPopups_.isEmpty());
    const QString before = Snapshot(*a);
    fx_->SetStatus(0);
    Boxes().shown.clear();
    QTest::keyClick(canvas, Qt::Key_V, Qt::ControlModifier);
    QVERIFY2(Boxes().shown.isEmpty(), qPrintable(Boxes().shown.value(0).text));
    QCOMPARE(Snapshot(*a), before);
    QCOMPARE(a->PartsForTests().ActiveIndex, int16_t(selected));
    QCOMPARE(fx_->fx->Status(), uint32_t(0));
  }

  // Ctrl+V on the canvas of a view whose master was deleted after its last
  // station was cut pastes nothing there and says nothing, as its popup
  // offers no Paste; the station keeps waiting and goes to the other view by
  // the same key.
  void ctrlVOnACanvasWhoseMasterWasDeleted() {
    BusViewForm* a = ViewA(1);
    QVERIFY(a);
    BusViewForm* b = ViewB();
    QVERIFY(b);
    QWidget* canvas = a->PartsForTests().InnerProfibusFrameWidget;
    a->NodeGlyph_GotFocus(2);
    a->activateWindow();
    canvas->setFocus();
    QTest::keyClick(canvas, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(EngineAddresses(1), QStringLiteral("1"));
    a->NodeGlyph_GotFocus(1);
    a->ProfibusPicPopUpDelete_Click();
    QCOMPARE(a->PartsForTests().NumberOfMaster, uint8_t(0));
    QVERIFY(Boxes().shown.isEmpty());

    const QString before = Snapshot(*a);
    a->InnerProfibusFrame_MouseUp(2, 0, 2400, 2600);
    QVERIFY(shownPopups_.isEmpty());
    a->activateWindow();
    canvas->setFocus();
    QTest::keyClick(canvas, Qt::Key_V, Qt::ControlModifier);
    QVERIFY2(Boxes().shown.isEmpty(), qPrintable(Boxes().shown.value(0).text));
    QCOMPARE(Snapshot(*a), before);
    QCOMPARE(a->PartsForTests().CutCopySlaveIndex, int16_t(2));

    b->NodeGlyph_GotFocus(1);
    b->activateWindow();
    b->PartsForTests().InnerProfibusFrameWidget->setFocus();
    QTest::keyClick(b->PartsForTests().InnerProfibusFrameWidget, Qt::Key_V, Qt::ControlModifier);
    QVERIFY2(Boxes().shown.isEmpty(), qPrintable(Boxes().shown.value(0).text));
    QCOMPARE(EngineAddresses(2), QStringLiteral("1@3"));
    QCOMPARE(a->PartsForTests().CutCopySlaveIndex, int16_t(0));
  }

  void stationPopupOffersTheClipboardEntries() {
    BusViewForm* a = ViewA(2);
    QVERIFY(a);
    a->NodeGlyph_MouseUp(2, 2, 0, 10, 10);
    // One master system: no Cut; nothing marked: no Paste.
    QVERIFY(shownPopups_.last().startsWith(QStringLiteral("ProfibusPicPopUpCopy ProfibusPicPopUpDelete")));
    NamedMenuItem(a, QStringLiteral("ProfibusPicPopUpCopy"))->trigger();
    QCOMPARE(a->PartsForTests().CutCopySlaveIndex, int16_t(2));
    BusViewForm* b = ViewB();
    QVERIFY(b);
    a->NodeGlyph_MouseUp(3, 2, 0, 10, 10);
    QVERIFY(shownPopups_.last().startsWith(
        QStringLiteral("ProfibusPicPopUpCut ProfibusPicPopUpCopy ProfibusPicPopUpPaste ProfibusPicPopUpDelete")));
    NamedMenuItem(a, QStringLiteral("ProfibusPicPopUpCut"))->trigger();
    QCOMPARE(a->PartsForTests().CutCopySlaveIndex, int16_t(3));
    QVERIFY(a->PartsForTests().CutNodeGlyph);
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3"));
  }
};

QTEST_MAIN(BusViewClipboardTest)
#include "test_busview_clipboard.moc"
