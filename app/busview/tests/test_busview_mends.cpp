// Each kind of mark a project can open with has a mend in the window that
// shows it: a module that must go is deleted in the module list, a module
// outside the slots has its row there, a station's parameter bytes are built
// anew from the values set in its parameter list, a group tick is taken
// while it breaks nothing new, and a station whose GSD file is not installed
// is replaced by a device of the catalog. Each test opens a file with the mark, mends it
// with the clicks and keys a user makes, sees the mark go and downloads the
// master system into the simulated module.
#include <QRegularExpression>
#include <QScopeGuard>

#include "MendsTestBase.h"
#include "dialogs/module/PropertySlaveModule.h"
#include "mainwindow/StationWindowSeam.h"

class BusViewMendsTest : public QObject, MendsTestBase {
  Q_OBJECT

  // Line A of Line1.xml mended in the windows, as a user does it (see
  // lineOneIsMendedInTheWindowsAndDownloads).
  void MendLineA(BusViewForm& view) {
    Select(view, 5);
    Boxes().answers = {MsgAnsYes};
    DropOnSlot(view, 0, QStringLiteral("Module@ZEP0B10.GSD@1@16 DI / 16 DO"));
    DeleteKeyOnSlot(view, 1);
    SetFirstParameter(view, 5, true);
    Select(view, 7);
    Boxes().answers = {MsgAnsYes};
    DropOnSlot(view, 0, QStringLiteral("Module@ZEP0B11.GSD@5@AI 2 x U/I 12 bit"));
    SetFirstParameter(view, 7, true);
    QVERIFY2(MarksOf(view, 5).empty() && MarksOf(view, 7).empty(), qPrintable(MarksText(view.Marks().Marks())));
  }

 private slots:
  void init() { StartWindows(); }
  void cleanup() { EndWindows(); }

  // Line1.xml as a user meets it: station 5, a compact ZEP0B10, holds two
  // modules its file does not define and two parameter bytes where the file
  // gives three; station 7 holds a nameless module with tags in slot 0,
  // before its first slot, and no parameter bytes. The file's module dropped
  // on a marked module of the compact station replaces it in place; one
  // dropped on a module that carries no mark of its own is refused with the
  // reason; the module that must go is deleted in the module list. The
  // nameless module, standing in no slot of its station, is replaced by the
  // file's module in the first free slot, which keeps the tag its bytes
  // hold. A value set in each station's parameter list builds its bytes
  // anew. Then master system 1 downloads, no station deleted.
  void lineOneIsMendedInTheWindowsAndDownloads() {
    BusViewForm* view = Open(LegacyFile(QStringLiteral("Line1.xml")));
    QVERIFY(view != nullptr);
    const QString fileModule = QStringLiteral("Module@ZEP0B10.GSD@1@16 DI / 16 DO");

    // Station 5: both modules are shown and marked; Delete is offered on
    // each though the station is compact.
    Select(*view, 5);
    QCOMPARE(ModuleRows(*view), QStringLiteral("0:8 byte in!,1:1 byte out!"));
    QVERIFY(PopupOnSlot(*view, 0).join(' ').contains(QLatin1String("Delete")));
    // The file's module dropped on the first: the replacement is asked and
    // takes its slot and its input address (0, where the two bytes fit).
    Boxes().shown.clear();
    Boxes().answers = {MsgAnsYes};
    DropOnSlot(*view, 0, fileModule);
    QVERIFY2(Boxes().shown.size() == 1, qPrintable(ShownTexts(Boxes())));
    QCOMPARE(Boxes().shown.front().title, Text("/Question/ReplaceModuleTitle"));
    QVERIFY2(Boxes().shown.front().text.startsWith(Text("/Question/ReplaceModule")
                                                       .arg(QStringLiteral("8 byte in"), QStringLiteral("0"))
                                                       .section(QStringLiteral("%4"), 0, 0)),
             qPrintable(Boxes().shown.front().text));
    QVERIFY2(ModuleRows(*view).startsWith(QStringLiteral("0:16 DI / 16 DO")), qPrintable(ModuleRows(*view)));
    QVERIFY2(ModuleRows(*view).endsWith(QStringLiteral(",1:1 byte out!")), qPrintable(ModuleRows(*view)));
    const auto slotZeroMarked = [&] {
      const std::vector<EngineMark> marks = MarksOf(*view, 5);
      return std::any_of(marks.begin(), marks.end(), [](const EngineMark& mark) { return mark.moduleNo == 1; });
    };
    QTRY_VERIFY_WITH_TIMEOUT(!slotZeroMarked(), kPatience);
    PbCore& core = PbCore::Instance();
    int32_t input = -1;
    QVERIFY(core.PBCORE_SetActiveSlave(1, 5) >= 0);
    QCOMPARE(core.PBCORE_GetSetModuleDPRBase(1, INPUT_DPR_GET, &input), 1);
    QCOMPARE(input, 0);
    // The file's module again, on the module that is now the file's own: the
    // compact station takes no other, and says why.
    Boxes().shown.clear();
    DropOnSlot(*view, 0, fileModule);
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown.front().text, Text("/Error/ErrCompactStationModule"));
    // Delete on the second row.
    DeleteKeyOnSlot(*view, 1);
    QCOMPARE(ModuleRows(*view), QStringLiteral("0:16 DI / 16 DO"));
    SetFirstParameter(*view, 5, true);
    QVERIFY2(MarksOf(*view, 5).empty(), qPrintable(MarksText(MarksOf(*view, 5))));

    // Station 7: the nameless module has its row in slot 0, marked.
    Select(*view, 7);
    QVERIFY2(ModuleRows(*view).startsWith(QStringLiteral("0:") + Text("/BusView/UnnamedModule") + QLatin1Char('!')),
             qPrintable(ModuleRows(*view)));
    // A module of the file dropped on it: slot 0 is none of the station's,
    // so the replacement is offered in slot 1, the first free one. "Torque"
    // (bytes 0..3) stays on the four input bytes of "AI 2 x U/I 12 bit";
    // "Mode" (byte 4) is dropped, and the question says so.
    std::vector<EngineMark> slotZero = MarksOf(*view, 7);
    std::erase_if(slotZero, [](const EngineMark& mark) { return mark.moduleNo != 1; });
    QVERIFY(!slotZero.empty());
    const QString analog = QStringLiteral("AI 2 x U/I 12 bit");
    Boxes().shown.clear();
    Boxes().answers = {MsgAnsYes};
    DropOnSlot(*view, 0, QStringLiteral("Module@ZEP0B11.GSD@5@") + analog);
    QVERIFY2(Boxes().shown.size() == 1, qPrintable(ShownTexts(Boxes())));
    const QString question = Boxes().shown.front().text;
    QVERIFY2(question.startsWith(Text("/Question/ReplaceModuleInFreeSlot")
                                     .arg(Text("/BusView/UnnamedModule"), QStringLiteral("0"), slotZero.front().reason,
                                          analog, QStringLiteral("1"))),
             qPrintable(question));
    QVERIFY2(question.contains(Text("/Question/ReplaceModuleTag").arg(QStringLiteral("Mode"))), qPrintable(question));
    QVERIFY2(!question.contains(Text("/Question/ReplaceModuleTag").arg(QStringLiteral("Torque"))),
             qPrintable(question));
    QVERIFY2(ModuleRows(*view).startsWith(QStringLiteral("1:") + analog + QStringLiteral(",2,")),
             qPrintable(ModuleRows(*view)));
    QCOMPARE(InputTagNames(7, 2), QStringList{QStringLiteral("Torque")});
    SetFirstParameter(*view, 7, true);
    QVERIFY2(MarksOf(*view, 7).empty(), qPrintable(MarksText(MarksOf(*view, 7))));
    QVERIFY(!view->NodeGlyphAt(PictureOf(*view, 7))->MendMarkShown());

    DownloadReachesTheModule(*view);
    // Saved and opened again: Line A as mended, "Torque" with its module.
    PbCore& saving = PbCore::Instance();
    QVERIFY(saving.PBCORE_SaveXML(fx_->fx->DataFolder() + QStringLiteral("/projects/mended.xml@") + fx_->main->GSDPath +
                                  QLatin1Char('@') + ProgramVersionText()) >= 0);
    const QString written = saving.TransferText();
    CloseProjectWindows(-1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TheOpenProject().Opening(written);
    Boxes().shown.clear();
    const int16_t opened = OpenLoadedXMLProject(0);
    QVERIFY2(opened == 0, qPrintable(ShownTexts(Boxes())));
    BusViewForm* reopened = View(1);
    QVERIFY(reopened != nullptr);
    QVERIFY2(MarksOf(*reopened, 5).empty() && MarksOf(*reopened, 7).empty(),
             qPrintable(MarksText(reopened->Marks().Marks())));
    QCOMPARE(InputTagNames(7, 2), QStringList{QStringLiteral("Torque")});
  }

  // Line1.xml's station 7, its nameless module in slot 0 with the tags
  // "Torque" and "Mode" past its no bytes: a catalog module dropped on it
  // and declined leaves it where it stood, nothing changed. Dragged onto the
  // free row of slot 1 it moves there with both tags, which still lie past
  // its bytes: its row stays marked and its tool tip names them.
  void aModuleBeforeTheFirstSlotMovesIntoOneWithItsTags() {
    BusViewForm* view = Open(LegacyFile(QStringLiteral("Line1.xml")));
    QVERIFY(view != nullptr);
    Select(*view, 7);
    const QString unnamed = QStringLiteral("0:") + Text("/BusView/UnnamedModule") + QLatin1Char('!');
    QVERIFY2(ModuleRows(*view).startsWith(unnamed), qPrintable(ModuleRows(*view)));
    PbCore& core = PbCore::Instance();
    const int32_t changed = core.PBCORE_Project_Changed();
    Boxes().shown.clear();
    Boxes().answers = {MsgAnsNo};
    DropOnSlot(*view, 0, QStringLiteral("Module@ZEP0B11.GSD@1@DI 8 x DC 24 V"));
    QVERIFY2(Boxes().shown.size() == 1, qPrintable(ShownTexts(Boxes())));
    QCOMPARE(Boxes().shown.front().title, Text("/Question/ReplaceModuleTitle"));
    QTRY_VERIFY2_WITH_TIMEOUT(ModuleRows(*view).startsWith(unnamed), qPrintable(ModuleRows(*view)), kPatience);
    QCOMPARE(InputTagNames(7, 1), (QStringList{QStringLiteral("Torque"), QStringLiteral("Mode")}));
    QCOMPARE(core.PBCORE_Project_Changed(), changed);

    Boxes().shown.clear();
    QTreeWidgetItem* row = view->Modules().RowOfSlot(0);
    view->SlaveModuleListView_ItemClick(view->Modules().RowIndex(row));
    DropOnSlot(*view, 1, ModuleListDrag::ModuleMoveText(row));
    QVERIFY2(Boxes().shown.isEmpty(), qPrintable(ShownTexts(Boxes())));
    // The marks follow the change once the window has taken it.
    QTRY_VERIFY2_WITH_TIMEOUT(
        ModuleRows(*view).startsWith(QStringLiteral("1:") + Text("/BusView/UnnamedModule") + QLatin1Char('!')),
        qPrintable(ModuleRows(*view)), kPatience);
    QCOMPARE(InputTagNames(7, 2), (QStringList{QStringLiteral("Torque"), QStringLiteral("Mode")}));
    // The row selected is the module's, where it went.
    const QList<QTreeWidgetItem*> selected = view->PartsForTests().SlaveModuleListView->selectedItems();
    QVERIFY(selected.size() == 1 && selected.front() == view->Modules().RowOfSlot(1));
    const QString tip = view->Modules().RowOfSlot(1)->toolTip(0);
    QVERIFY2(tip.contains(QLatin1String("Torque")) && tip.contains(QLatin1String("Mode")), qPrintable(tip));
    std::vector<EngineMark> marks = MarksOf(*view, 7);
    std::erase_if(marks, [](const EngineMark& mark) { return mark.moduleNo == 0; });
    QCOMPARE(marks.size(), size_t{2});
    QCOMPARE(marks.front().moduleNo, 2);
  }

  // A module whose configuration bytes its file revised (AI 2 x U/I 12 bit,
  // 0x51 in the project, 0x53 in the file) is marked on its row. The
  // catalog's module of that name dropped on the row offers to replace it;
  // Yes puts it in the slot with the module's tag, says where its inputs
  // went, and the master system downloads.
  void aMarkedModuleIsReplacedInPlaceByTheCatalogsModule() {
    const QString catalog = RevisedCatalog(QStringLiteral("ZEP0B11.GSD"), [](QByteArray& text) {
      text.replace("Module = \"AI 2 x U/I 12 bit\" 0x51", "Module = \"AI 2 x U/I 12 bit\" 0x53");
    });
    QVERIFY(!catalog.isEmpty());
    BusViewForm* view = Open(LegacyFile(QStringLiteral("gsd_revision_base.xml")), 1, catalog, [](QByteArray& text) {
      text.replace("<InputDPRAddress Value=\"3..6\"/>",
                   "<m_InputTagList><Name Value=\"Pressure\"/><typeName Value=\"INT\"/><StartPos Value=\"0\"/>"
                   "<EndPos Value=\"17\"/><Format Value=\"0\"/></m_InputTagList><InputDPRAddress Value=\"3..6\"/>");
      // The module before it reads its byte behind it: the replacement's
      // eight bytes do not fit where its four were.
      text.replace("<InputDPRAddress Value=\"2\"/>", "<InputDPRAddress Value=\"7\"/>");
    });
    QVERIFY(view != nullptr);
    Select(*view, 4);
    QVERIFY2(ModuleRows(*view).contains(QLatin1String(",2:AI 2 x U/I 12 bit!,")), qPrintable(ModuleRows(*view)));
    std::vector<EngineMark> marks = MarksOf(*view, 4);
    QVERIFY2(marks.size() == 1 && marks.front().moduleNo == 3, qPrintable(MarksText(marks)));
    const QString module = QStringLiteral("AI 2 x U/I 12 bit");

    // No: nothing changes.
    const int32_t changed = PbCore::Instance().PBCORE_Project_Changed();
    Boxes().shown.clear();
    Boxes().answers = {MsgAnsNo};
    DropOnSlot(*view, 2, QStringLiteral("Module@ZEP0B11.GSD@5@") + module);
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown.front().text,
             Text("/Question/ReplaceModule").arg(module, QStringLiteral("2"), marks.front().reason, module));
    // The question is asked first; the mark follows as a sentence of its own.
    QVERIFY2(Boxes().shown.front().text.endsWith(QStringLiteral(": ") + marks.front().reason),
             qPrintable(Boxes().shown.front().text));
    QCOMPARE(Boxes().shown.front().style, int(MsgQuestion + MsgYesNo));
    QVERIFY(StationInEngine(4).contains(module + QStringLiteral("=081|")));
    QCOMPARE(PbCore::Instance().PBCORE_Project_Changed(), changed);

    Boxes().shown.clear();
    Boxes().answers = {MsgAnsYes};
    DropOnSlot(*view, 2, QStringLiteral("Module@ZEP0B11.GSD@5@") + module);
    QVERIFY2(Boxes().shown.size() == 2, qPrintable(ShownTexts(Boxes())));
    QVERIFY2(StationInEngine(4).contains(module + QStringLiteral("=083|")), qPrintable(StationInEngine(4)));
    // Its eight input bytes do not fit where the four were: the user is
    // told where they went.
    int32_t input = -1;
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 4) >= 0);
    QCOMPARE(PbCore::Instance().PBCORE_GetSetModuleDPRBase(3, INPUT_DPR_GET, &input), 1);
    QVERIFY(input != 3);
    QCOMPARE(Boxes().shown.back().style, int(MsgInformation + MsgOkOnly));
    QCOMPARE(Boxes().shown.back().text,
             Text("/Error/ReplacedModuleMoved").arg(QStringLiteral("2"), QStringLiteral("4")) + QChar(13) +
                 Text("/Error/PastedModuleInput")
                     .arg(QStringLiteral("2"), module, ModuleAddressText(input, 8), ModuleAddressText(3, 4)));
    QTRY_VERIFY_WITH_TIMEOUT(view->Marks().MarksOf(4).empty(), kPatience);
    QVERIFY2(ModuleRows(*view).contains(QLatin1String(",2:AI 2 x U/I 12 bit,")), qPrintable(ModuleRows(*view)));
    PbCore& core = PbCore::Instance();
    QVERIFY(core.PBCORE_SetActiveSlave(1, 4) >= 0);
    QCOMPARE(core.PBCORE_GetFirstTag(3, INPUT_TAG, QString(PbCore::kCapacity, QLatin1Char(' '))), 1);
    QVERIFY2(core.TransferText().startsWith(QLatin1String("Pressure")), qPrintable(core.TransferText()));
    DownloadReachesTheModule(*view);
  }

  // A ZEP0B11 station whose file was revised to a compact station keeps its
  // three modules: the module list deletes them down to one, which the
  // station keeps, and master system 1 downloads.
  void modularStationRevisedToCompactIsMendedInTheModuleList() {
    const QString catalog = RevisedCatalog(QStringLiteral("ZEP0B11.GSD"), [](QByteArray& text) {
      text.replace("Modular_Station     = 1", "Modular_Station     = 0");
    });
    QVERIFY(!catalog.isEmpty());
    BusViewForm* view = Open(LegacyFile(QStringLiteral("gsd_revision_base.xml")), 1, catalog);
    QVERIFY(view != nullptr);
    QVERIFY(!MarksOf(*view, 4).empty());
    Select(*view, 4);
    const QString before = ModuleRows(*view);
    QVERIFY2(before.count(QLatin1Char(':')) == 3, qPrintable(before));
    // Each module but the last is deleted by the Delete key.
    while (view->Modules().HeldModules() > 1) {
      int slot = -1;
      for (int i = 1; i <= view->Modules().RowCount() && slot < 0; ++i)
        if (ModuleList::HoldsModule(view->Modules().Row(i))) slot = *ModuleList::SlotOf(view->Modules().Row(i));
      const int held = view->Modules().HeldModules();
      DeleteKeyOnSlot(*view, slot);
      QCOMPARE(view->Modules().HeldModules(), held - 1);
    }
    const std::vector<EngineMark> marks = MarksOf(*view, 4);
    // The one left stands where the file's rules keep it, or must go too.
    if (!marks.empty()) {
      for (int i = 1; i <= view->Modules().RowCount(); ++i)
        if (ModuleList::HoldsModule(view->Modules().Row(i)))
          DeleteKeyOnSlot(*view, *ModuleList::SlotOf(view->Modules().Row(i)));
      QCOMPARE(view->Modules().HeldModules(), 0);
      DropOnSlot(*view, 0, QStringLiteral("Module@ZEP0B11.GSD@1@x"));
    }
    QVERIFY2(MarksOf(*view, 4).empty(), qPrintable(MarksText(MarksOf(*view, 4))));
    DownloadReachesTheModule(*view);
  }

  // A module outside the slots (before the first, past the last) has its
  // marked row, and Delete takes it away; the download follows.
  void moduleOutsideTheSlotsIsDeletedInTheModuleList() {
    BusViewForm* view = Open(LegacyFile(QStringLiteral("module_slots_and_tags.xml")));
    QVERIFY(view != nullptr);
    // Station 4: a copy past the last slot is deleted; station 5: its one
    // module, moved there, is dragged back into slot 1.
    for (int32_t station : {4, 5}) {
      Select(*view, station);
      QTreeWidgetItem* row = view->Modules().RowOfSlot(9);
      QVERIFY2(row != nullptr && ModuleList::HoldsModule(row) && !row->icon(0).isNull(), qPrintable(ModuleRows(*view)));
      if (station == 4) {
        DeleteKeyOnSlot(*view, 9);
      } else {
        view->SlaveModuleListView_ItemClick(view->Modules().RowIndex(row));
        DropOnSlot(*view, 1, ModuleListDrag::ModuleMoveText(row));
        QVERIFY2(ModuleList::HoldsModule(view->Modules().RowOfSlot(1)), qPrintable(ModuleRows(*view)));
      }
      QVERIFY2(!ModuleList::HoldsModule(view->Modules().RowOfSlot(9)), qPrintable(ModuleRows(*view)));
      QVERIFY2(MarksOf(*view, station).empty(), qPrintable(MarksText(MarksOf(*view, station))));
    }
    // Station 6: a tag past its module; the module goes, its tag with it,
    // and the same module is dropped from the catalog in its place.
    Select(*view, 6);
    QTreeWidgetItem* tagged = view->Modules().Row(1);
    QVERIFY2(ModuleList::HoldsModule(tagged) && !tagged->icon(0).isNull(), qPrintable(ModuleRows(*view)));
    const int slot = *ModuleList::SlotOf(tagged);
    const QString name = tagged->text(2);
    DeleteKeyOnSlot(*view, slot);
    QVERIFY(!ModuleList::HoldsModule(view->Modules().RowOfSlot(slot)));
    DropOnSlot(*view, slot, QStringLiteral("Module@ZEP0B13.GSD@1@") + name);
    QCOMPARE(view->Modules().RowOfSlot(slot)->text(2), name);
    QVERIFY2(MarksOf(*view, 6).empty(), qPrintable(MarksText(MarksOf(*view, 6))));
    // Station 7: a module in slot 0, before the file's first slot, has its
    // row, marked, and is deleted there.
    Select(*view, 7);
    QTreeWidgetItem* early = view->Modules().RowOfSlot(0);
    QVERIFY2(early != nullptr && ModuleList::HoldsModule(early) && !early->icon(0).isNull(),
             qPrintable(ModuleRows(*view)));
    DeleteKeyOnSlot(*view, 0);
    QVERIFY2(MarksOf(*view, 7).empty(), qPrintable(MarksText(MarksOf(*view, 7))));
    DownloadReachesTheModule(*view);
  }

  // A station's parameter bytes that break the file's length and constant
  // bits (one byte 0x05 where ZEP0B10.GSD gives three): a value set in the
  // parameter list builds the bytes anew from the values.
  void parameterValueBuildsTheBytesAnew() {
    BusViewForm* view = Open(LegacyFile(QStringLiteral("prm_bytes_by_calls.xml")));
    QVERIFY(view != nullptr);
    QVERIFY(!MarksOf(*view, 4).empty());
    QString page;
    SetFirstParameter(*view, 4, false, &page);
    QVERIFY2(MarksOf(*view, 4).empty(), qPrintable(MarksText(MarksOf(*view, 4))));
    QVERIFY2(page.section(QLatin1Char('|'), 1).split(QLatin1Char(' ')).size() == 3, qPrintable(page));
    // Station 3 holds no bytes at all: the file's defaults.
    SetFirstParameter(*view, 3, true, &page);
    QVERIFY2(MarksOf(*view, 3).empty(), qPrintable(MarksText(MarksOf(*view, 3))));
    DownloadReachesTheModule(*view);
  }

  // A parameter whose range its file narrowed (Input delay of ZEP0B10.GSD:
  // "0.5 ms" in the project; the revision allows "10 ms" and a new "20 ms"
  // only) is marked on its row of the parameter list, and the reason says it
  // as the list shows it: the parameter, its value's text and the texts
  // allowed, no element of the files in parentheses. The row's drop-down
  // offers the allowed texts alone: the value held shows in the closed box
  // as the row shows it, and once changed away from it is not offered again.
  void aParameterItsRevisedFileNoLongerAllowsIsMarkedOnItsRow() {
    const QString catalog = RevisedCatalog(QStringLiteral("ZEP0B10.GSD"), [](QByteArray& text) {
      text.replace("BitArea(0-1) 1 0-2", "BitArea(0-1) 2 2-3");
      text.replace("Text(2) = \"10 ms\"", "Text(2) = \"10 ms\"\nText(3) = \"20 ms\"");
    });
    QVERIFY(!catalog.isEmpty());
    BusViewForm* view = Open(LegacyFile(QStringLiteral("gsd_revision_base.xml")), 1, catalog);
    QVERIFY(view != nullptr);
    const std::vector<EngineMark> marks = MarksOf(*view, 3);
    QVERIFY2(marks.size() == 1, qPrintable(MarksText(marks)));
    const QString reason = QStringLiteral(
        "station 3, parameter 2 \"Input delay\": \"0.5 ms\" is no longer allowed; allowed: \"10 ms\", \"20 ms\"");
    QCOMPARE(marks.front().reason, reason);
    QCOMPARE(MarkedParameter(marks.front()), 2);

    struct Offered {
      QStringList entries;
      int current = -2;
      QString shown;
    };
    const auto offered = [](UserPrmEditor& editor) {
      editor.OpenValueEditor(1);
      Offered o;
      for (int i = 0; i < editor.LVCombo->count(); ++i) o.entries << editor.LVCombo->itemText(i);
      o.current = editor.LVCombo->currentIndex();
      o.shown = o.current < 0 ? editor.LVCombo->placeholderText() : editor.LVCombo->currentText();
      return o;
    };
    Select(*view, 3);
    QList<bool> marked;
    QStringList tips;
    Offered before;
    Offered after;
    bool markedAfter = true;
    QVERIFY(AnswerModal<PropertyDPSlave>([view] { view->MenuProfibusObjectProperty_Click(); },
                                         [&](PropertyDPSlave& d) {
                                           d.PropertyDPSlaveTab->setCurrentIndex(1);
                                           const QTreeWidget* list = d.UserPrm->SlavePropertyLV;
                                           for (int i = 0; i < list->topLevelItemCount(); ++i) {
                                             marked << !list->topLevelItem(i)->icon(0).isNull();
                                             tips << ShownToolTip(list->topLevelItem(i)->toolTip(1));
                                           }
                                           before = offered(*d.UserPrm);
                                           d.UserPrm->LVCombo->setCurrentIndex(1);
                                           QTest::keyClick(d.UserPrm->LVCombo, Qt::Key_Return);
                                           markedAfter = !list->topLevelItem(1)->icon(0).isNull();
                                           after = offered(*d.UserPrm);
                                           d.cmdCancel->click();
                                         }));
    QVERIFY2(marked.size() >= 2, qPrintable(tips.join(QLatin1Char('|'))));
    for (int i = 0; i < marked.size(); ++i) {
      QCOMPARE(marked[i], i == 1);
      QCOMPARE(tips[i].contains(reason), i == 1);
    }
    QVERIFY2(tips[1].startsWith(Text("/Marks/NeedsMending")), qPrintable(tips[1]));
    const QStringList allowed{QStringLiteral("10 ms"), QStringLiteral("20 ms")};
    QCOMPARE(before.entries, allowed);
    QCOMPARE(before.current, -1);
    QCOMPARE(before.shown, QStringLiteral("0.5 ms"));
    QVERIFY(!markedAfter);
    QCOMPARE(after.entries, allowed);
    QCOMPARE(after.current, 1);
    QCOMPARE(after.shown, QStringLiteral("20 ms"));
  }

  // Stations that their GSD files say are no DP-V1 slaves have no DP-V1
  // page. Station 3 holds a process alarm and a diagnosis update delay past
  // its field from a hand-edited file: OK in its properties gives it the
  // file's DP-V1 data and the marks go. Station 4, unmarked, keeps the delay
  // it holds through an OK without an edit.
  void dpv1DataAStationHasNoPageForAreMendedByOk() {
    const QByteArray zero = "<Diag_Update_Delay Value=\"0\"/>";
    BusViewForm* view = Open(LegacyFile(QStringLiteral("gsd_revision_base.xml")), 1, {}, [&zero](QByteArray& text) {
      // Station 3's delay comes first in the file, station 4's second.
      const qsizetype three = text.indexOf(zero);
      const qsizetype four = text.indexOf(zero, three + 1);
      if (three < 0 || four < 0) return;
      text.replace(four, zero.size(), "<Diag_Update_Delay Value=\"5\"/>");
      text.replace(three, zero.size(), "<Diag_Update_Delay Value=\"3000000000\"/>");
      text.replace(text.indexOf("<Process_Alarm_supp Value=\"0\"/>"),
                   qsizetype(strlen("<Process_Alarm_supp Value=\"0\"/>")), "<Process_Alarm_supp Value=\"1\"/>");
    });
    QVERIFY(view != nullptr);
    const QString before = MarksText(MarksOf(*view, 3));
    QVERIFY2(
        before.contains(QLatin1String("the diagnosis update delay")) && before.contains(QLatin1String("process alarm")),
        qPrintable(before));
    QVERIFY(MarksOf(*view, 4).empty());

    Boxes().shown.clear();
    for (int32_t address : {3, 4}) {
      Select(*view, address);
      bool dpv1Page = true;
      QVERIFY(AnswerModal<PropertyDPSlave>([view] { view->MenuProfibusObjectProperty_Click(); },
                                           [&dpv1Page](PropertyDPSlave& d) {
                                             dpv1Page = d.PropertyDPSlaveTab->isTabEnabled(2);
                                             d.cmdOK->click();
                                           }));
      QVERIFY(!dpv1Page);
    }
    QVERIFY2(MarksOf(*view, 3).empty(), qPrintable(MarksText(MarksOf(*view, 3))));
    QCOMPARE(Boxes().shown.size(), 0);

    DownloadReachesTheModule(*view);

    // Saved: station 3 holds the file's delay and no alarm, station 4 its own.
    const QString path = fx_->fx->DataFolder() + QStringLiteral("/projects/dpv1.xml");
    PbCore& core = PbCore::Instance();
    QVERIFY(core.PBCORE_SaveXML(path + QLatin1Char('@') + fx_->main->GSDPath + QLatin1Char('@')) >= 0);
    QFile saved(core.TransferText());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    QCOMPARE(text.count("<Diag_Update_Delay Value=\"0\"/>"), qsizetype(1));
    QCOMPARE(text.count("<Diag_Update_Delay Value=\"5\"/>"), qsizetype(1));
    QVERIFY(text.indexOf("<Diag_Update_Delay Value=\"0\"/>") < text.indexOf("<Diag_Update_Delay Value=\"5\"/>"));
    QCOMPARE(text.count("<Process_Alarm_supp Value=\"1\"/>"), qsizetype(0));
  }

  // Line B of Line1.xml names no GSD file for its master module. The
  // catalog's master module dropped on its view asks what it lacks and what
  // it keeps; No changes nothing. Yes names the file in place: the title,
  // the master's name, address, comment and repeater setting and the
  // station at its address stay, and the master's mark goes. A save on the
  // way names the marks that stand; mended in the windows, both master
  // systems download, no station deleted.
  void lineBTakesTheCatalogsMasterModuleInPlace() {
    BusViewForm* one = Open(LegacyFile(QStringLiteral("Line1.xml")));
    QVERIFY(one != nullptr);
    BusViewForm* two = View(2);
    QVERIFY(two != nullptr);
    // Its rate and profile are none the master dialog lists: marks of their
    // own, which stay until they are chosen there.
    const auto notNamed = [two] {
      const std::vector<EngineMark> marks = MarksOf(*two, EngineMark::kMasterMark);
      return std::count_if(marks.begin(), marks.end(), [](const EngineMark& mark) {
        return mark.reason.contains(QLatin1String("GSD file is not named"));
      });
    };
    QCOMPARE(notNamed(), 1);
    // The master's tool tip names the mend in place.
    const QString mendInPlace =
        Text("/Marks/MasterFileNotNamed").arg(Text("/ReplaceByCatalogDevice").remove(QLatin1Char('@')));
    QVERIFY(StationMarks::MendText(MarksOf(*two, EngineMark::kMasterMark)).contains(mendInPlace));
    const size_t masterMarks = MarksOf(*two, EngineMark::kMasterMark).size();
    const QString before = MasterInEngine(2);
    QCOMPARE(before, QStringLiteral("2|Second master@|Line B|Hall 3|1|2@9"));
    const QString master = QStringLiteral("Master@ZEPF0A1C.GSD@ZEP Automation");
    const int32_t masterAddress = two->PartsForTests().MasterBusAddr;
    // The master's popup offers the catalog's master module for it.
    QVERIFY2(PopupOnStation(*two, masterAddress).contains(QLatin1String("Replace")),
             qPrintable(PopupOnStation(*two, masterAddress)));

    Boxes().shown.clear();
    Boxes().answers = {MsgAnsNo};
    QVERIFY(DropOnCanvas(*two, master));
    QCOMPARE(Boxes().shown.size(), 1);
    const MessageBoxRequest question = Boxes().shown.front();
    QCOMPARE(question.title, Text("/Question/NameMasterFileTitle"));
    QVERIFY2(
        question.text.startsWith(
            Text("/Question/MasterFileNotNamed").arg(QStringLiteral("Line B")) + ' ' +
            Text("/Question/NameMasterFile").arg(QStringLiteral("Ferrix-M DP Master"), QStringLiteral("ZEPF0A1C.GSD"))),
        qPrintable(question.text));
    QCOMPARE(MasterInEngine(2), before);
    QCOMPARE(notNamed(), 1);
    // The popup's command without a master module selected in the catalog
    // says what it needs.
    QTreeWidget* tree = fx_->main->GSDTreeView;
    tree->clearSelection();
    tree->setCurrentItem(nullptr);
    two->NodeGlyph_Click(two->PartsForTests().MasterIndex);
    Boxes().shown.clear();
    two->ProfibusPicPopUpReplace_Click();
    QCOMPARE(ShownTexts(Boxes()), Text("/Error/ErrNameMasterNoModule"));
    QCOMPARE(MasterInEngine(2), before);

    Boxes().shown.clear();
    Boxes().answers = {MsgAnsYes};
    QVERIFY(DropOnCanvas(*two, master));
    QVERIFY2(Boxes().shown.size() == 1, qPrintable(ShownTexts(Boxes())));
    QCOMPARE(MasterInEngine(2), QStringLiteral("2|Second master@ZEPF0A1C.GSD|Line B|Hall 3|1|2@9"));
    QCOMPARE(two->Picture(two->PartsForTests().MasterIndex)->tag->gsdFile, QStringLiteral("ZEPF0A1C.GSD"));
    QCOMPARE(two->PartsForTests().MasterListView->topLevelItem(masterAddress)->text(3),
             QStringLiteral("ZEP Automation"));
    QCOMPARE(two->PartsForTests().ActiveIndex, two->PartsForTests().MasterIndex);
    QVERIFY(PictureOf(*two, 9) != 0);
    QTRY_COMPARE_WITH_TIMEOUT(two->Marks().MarksOf(EngineMark::kMasterMark).size(), masterMarks - 1, kPatience);
    QCOMPARE(notNamed(), 0);
    QVERIFY(!StationMarks::MendText(MarksOf(*two, EngineMark::kMasterMark)).contains(mendInPlace));
    // A master that has its file takes no other master module.
    QVERIFY(!DropOnCanvas(*two, master));
    QVERIFY(!PopupOnStation(*two, masterAddress).contains(QLatin1String("Replace")));

    // A save on the way names what still stands: station 9's mark, not the
    // master's.
    const QString path = fx_->fx->DataFolder() + QStringLiteral("/projects/Line1.xml");
    Boxes().shown.clear();
    auto* save = two->findChild<QAction*>(QStringLiteral("MenuFileSave"));
    QVERIFY(save != nullptr && save->isEnabled());
    save->trigger();
    QVERIFY2(Boxes().shown.size() == 1, qPrintable(ShownTexts(Boxes())));
    const QString told = Boxes().shown.front().text;
    QVERIFY2(told.startsWith(Text("/Marks/SavedWithoutDownloadDatabase")), qPrintable(told));
    QVERIFY2(told.contains(QStringLiteral("\"Line B\": ") + Text("/Marks/SavedMarkedMasterSystem")), qPrintable(told));
    QVERIFY2(!told.contains(QLatin1String("not named")), qPrintable(told));
    QVERIFY(QFile::exists(path));

    MendLineA(*one);
    // The profile and rate chosen as the master's properties set them.
    PbCore& core = PbCore::Instance();
    QCOMPARE(core.PBCORE_GetSetMasterProperty(2, PBMASTER_PROFILE, PBCORE_PROPERTY_SET, QStringLiteral("0")), 1);
    QCOMPARE(core.PBCORE_GetSetMasterProperty(2, PBMASTER_BAUD, PBCORE_PROPERTY_SET, QStringLiteral("6")), 1);
    QTRY_VERIFY2_WITH_TIMEOUT(two->Marks().MarksOf(EngineMark::kMasterMark).empty(),
                              qPrintable(MarksText(two->Marks().Marks())), kPatience);
    // The valve island has no module yet: its file's first goes to its
    // first slot.
    Select(*two, 9);
    DropOnSlot(*two, two->Modules().Row(1)->text(0).toInt(),
               QStringLiteral("Module@ZEP0B12.GSD@1@PPO 1: 4 PKW + 2 PZD"));
    QVERIFY2(ModuleRows(*two).contains(QLatin1String(":PPO 1: 4 PKW + 2 PZD")), qPrintable(ModuleRows(*two)));
    SetFirstParameter(*two, 9, true);
    QVERIFY2(MarksOf(*two, 9).empty(), qPrintable(MarksText(MarksOf(*two, 9))));
    DownloadReachesTheModule(*one);
    DownloadReachesTheModule(*two);
    QCOMPARE(MasterInEngine(2), QStringLiteral("2|Second master@ZEPF0A1C.GSD|Line B|Hall 3|1|2@9"));
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@5@7"));
  }

  // The stations of a master system without a GSD file for its master
  // (Line1.xml's master system 2) are cut and pasted into master system 1.
  void stationOfAMasterSystemWithoutGsdFileMovesToAnother() {
    BusViewForm* one = Open(LegacyFile(QStringLiteral("Line1.xml")));
    QVERIFY(one != nullptr);
    BusViewForm* two = View(2);
    QVERIFY(two != nullptr);
    QVERIFY(!two->Marks().Marks().empty());
    const QString before = EngineAddresses(1);
    const int16_t stations = one->NumberOfSlaves();
    Select(*two, 9);
    Boxes().shown.clear();
    two->ProfibusPicPopUpCut_Click();
    QVERIFY2(Boxes().shown.isEmpty(), qPrintable(ShownTexts(Boxes())));
    PasteOnCanvas(*one);
    // The one box says where it went: another station address.
    QCOMPARE(Boxes().shown.size(), 1);
    QVERIFY2(Boxes().shown.front().text.contains(
                 Text("/Error/PastedStationAddress").arg(QStringLiteral("3"), QStringLiteral("9"))),
             qPrintable(ShownTexts(Boxes())));
    // The station stands in master system 1 now, at the first free address,
    // and is gone from master system 2.
    QVERIFY(EngineAddresses(1) != before);
    QCOMPARE(one->NumberOfSlaves(), stations + 1);
    QCOMPARE(PictureOf(*two, 9), 0);
    QVERIFY2(!EngineAddresses(2).split(QLatin1Char('@')).contains(QStringLiteral("9")), qPrintable(EngineAddresses(2)));
  }

  // A station whose GSD file is missing stands with the default picture and
  // no vendor, and selected it shows no catalog path. Once the file is
  // installed (Tools > Install GSD file), it shows the file's picture, vendor
  // and catalog path at once, the project still open and the station still
  // selected.
  void aStationTakesItsPictureAndTextsOnceItsFileIsInstalled() {
    BusViewForm* view = Open(LegacyFile(QStringLiteral("gsd_revision_base.xml")), 1, {},
                             [](QByteArray& text) { RenameStationFiles(text, false, true); });
    QVERIFY(view != nullptr);
    const int four = PictureOf(*view, 4);
    QVERIFY(four != 0);
    const QTreeWidgetItem* row = view->PartsForTests().MasterListView->topLevelItem(4);
    QCOMPARE(view->Picture(four)->picturePath, DefaultSlavePictureFile());
    const QImage before = DrawnDevicePicture(*view->Picture(four)->glyph);
    QCOMPARE(before, FileDrawnAsDevicePicture(DefaultSlavePictureFile()));
    QCOMPARE(row->text(3), QString());
    QVERIFY(!MarksOf(*view, 4).empty());
    Select(*view, 4);
    QLabel* path = view->PartsForTests().lblTVPValue;
    QVERIFY(path->isVisibleTo(view));
    QCOMPARE(path->text(), QString());

    // The module list shows what the station holds, locked: without its
    // file the station has no slots of its own.
    const QString missingRows = ModuleTable(*view);
    QVERIFY2(missingRows.endsWith(QLatin1String("locked")), qPrintable(missingRows));
    // The list shows its module at slot 2, its current row.
    view->Modules().SelectRow(view->Modules().RowIndex(view->Modules().RowOfSlot(2)));

    // The missing file: the shipped ZEP0B11.GSD under the name the station
    // asks for.
    QCOMPARE(InstallCatalogFileAs(QStringLiteral("ZEP0B11.GSD"), QStringLiteral("ZEP0B1F.GSD")), qsizetype(1));
    QCOMPARE(view->PartsForTests().ActiveIndex, four);
    const QString shownPath = path->text();
    QVERIFY2(shownPath.endsWith(QStringLiteral("\\ZEP Automation\\ZIO-M modular station")), qPrintable(shownPath));
    // The module list follows at once: the file's slots 1 to 8, each module
    // with its configuration bytes and addresses, open for modules; the
    // current row stays on its slot.
    const QString installedRows = ModuleTable(*view);
    QVERIFY2(installedRows != missingRows, qPrintable(installedRows));
    QCOMPARE(view->Modules().RowCount(), 8);
    QCOMPARE(view->Modules().Row(1)->text(0), QStringLiteral("1"));
    QVERIFY2(installedRows.endsWith(QLatin1String("open")), qPrintable(installedRows));
    const QTreeWidgetItem* two = view->Modules().RowOfSlot(2);
    QVERIFY(two != nullptr && ModuleList::HoldsModule(two));
    QVERIFY2(!two->text(1).isEmpty() && !two->text(3).isEmpty(), qPrintable(installedRows));
    QCOMPARE(static_cast<const QTreeWidgetItem*>(view->PartsForTests().SlaveModuleListView->currentItem()), two);
    // As a fresh click shows it.
    Select(*view, 4);
    QCOMPARE(path->text(), shownPath);
    QCOMPARE(ModuleTable(*view), installedRows);

    QCOMPARE(PictureOf(*view, 4), four);
    row = view->PartsForTests().MasterListView->topLevelItem(4);
    QVERIFY2(view->Picture(four)->picturePath != DefaultSlavePictureFile(),
             qPrintable(view->Picture(four)->picturePath));
    // The file's family picture, as the station shows once the project is reopened.
    QVERIFY(QFileInfo(view->Picture(four)->picturePath).fileName().startsWith(QLatin1String("BV")));
    // And the station draws it: what its picture shows is that file.
    const QImage after = DrawnDevicePicture(*view->Picture(four)->glyph);
    QVERIFY(after != before);
    QCOMPARE(after, FileDrawnAsDevicePicture(view->Picture(four)->picturePath));
    QCOMPARE(row->text(3), QStringLiteral("ZEP Automation"));
    QTRY_VERIFY_WITH_TIMEOUT(view->Marks().MarksOf(4).empty(), kPatience);
  }

  // A file that contradicts itself (a slave's own parameter bytes exceed its
  // Max_User_Prm_Data_Len, a master's file states no area sizes) is
  // installed all the same, with its warning, and the station may keep a
  // mark until a corrected file comes: its row shows the file's vendor at
  // once, as any other station's row does, also after the marks are renewed.
  void aStationOfAContradictingFileShowsItsVendorOnceTheFileIsInstalled_data() {
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("shipped");
    QTest::addColumn<QString>("asked");
    QTest::newRow("compact station") << 3 << "ZEP0B10.GSD"
                                     << "ZEP0B1E.GSD";
    QTest::newRow("modular station") << 4 << "ZEP0B11.GSD"
                                     << "ZEP0B1F.GSD";
    QTest::newRow("named in another case") << 4 << "ZEP0B11.GSD"
                                           << "zep0b1f.gsd";
    QTest::newRow("master without area sizes") << 1 << "ZEPF0A1C.GSD"
                                               << "ZEPF0A1F.GSD";
  }
  void aStationOfAContradictingFileShowsItsVendorOnceTheFileIsInstalled() {
    QFETCH(int, address);
    QFETCH(QString, shipped);
    QFETCH(QString, asked);
    const bool master = address == 1;
    BusViewForm* view = Open(LegacyFile(QStringLiteral("gsd_revision_base.xml")), 1, {}, [master](QByteArray& text) {
      RenameStationFiles(text, true, true);
      if (master) text.replace("<GSDFileName Value=\"ZEPF0A1C.GSD\"/>", "<GSDFileName Value=\"ZEPF0A1F.GSD\"/>");
    });
    QVERIFY(view != nullptr);
    const int picture = PictureOf(*view, address);
    QVERIFY(picture != 0);
    QCOMPARE(view->PartsForTests().MasterListView->topLevelItem(address)->text(3), QString());

    QFile file(fx_->main->GSDPath + QLatin1Char('/') + shipped);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString text = QString::fromLatin1(file.readAll());
    if (master)
      text.remove(QRegularExpression(QStringLiteral("(?m)^Adressing_Size_\\w+\\s*=.*$")));
    else
      text.replace(QRegularExpression(QStringLiteral("(?m)^Max_User_Prm_Data_Len\\s*=.*$")),
                   QStringLiteral("Max_User_Prm_Data_Len = 1"));
    const QString folder = fx_->fx->DataFolder() + QStringLiteral("/download");
    QVERIFY(QDir().mkpath(folder));
    QFile contradicting(folder + QLatin1Char('/') + asked);
    QVERIFY(contradicting.open(QIODevice::WriteOnly | QIODevice::Truncate));
    contradicting.write(text.toLatin1());
    contradicting.close();
    ScriptFileDialogs().answers = {{contradicting.fileName()}};
    Boxes().shown.clear();
    Boxes().answers = {MsgAnsOk, MsgAnsNo, MsgAnsOk};
    fx_->main->ToolsInstallNewGSD_Click(0, QString());
    SetFileDialogHandler(nullptr);
    // The install said what is wrong with the file.
    const QString warned = ShownTexts(Boxes());
    QVERIFY2(warned.contains(Text(master ? "/InstallReport/NoMaster" : "/InstallReport/Contradiction").left(30)),
             qPrintable(warned));
    QCoreApplication::processEvents();
    QCOMPARE(view->PartsForTests().MasterListView->topLevelItem(address)->text(3), QStringLiteral("ZEP Automation"));
    QCOMPARE(PictureOf(*view, address), picture);
    view->Marks().Renew();
    QCOMPARE(view->PartsForTests().MasterListView->topLevelItem(address)->text(3), QStringLiteral("ZEP Automation"));
  }

  // The file installed under a name whose letters differ in case from the
  // project's name for it (ZEP0B1F.GSD) is the station's file all the same:
  // the selected station shows its catalog path, its vendor, its picture and
  // its module list at once, as a fresh click shows them, and a module of
  // the file drops on a slot the missing file had no row for.
  void aFileNamedInAnotherCaseIsTheStationsFileAtOnce() {
    BusViewForm* view = Open(LegacyFile(QStringLiteral("gsd_revision_base.xml")), 1, {},
                             [](QByteArray& text) { RenameStationFiles(text, false, true); });
    QVERIFY(view != nullptr);
    const int four = PictureOf(*view, 4);
    QVERIFY(four != 0);
    Select(*view, 4);
    QLabel* path = view->PartsForTests().lblTVPValue;
    QCOMPARE(path->text(), QString());
    QVERIFY(view->Modules().RowOfSlot(6) == nullptr);

    QCOMPARE(InstallCatalogFileAs(QStringLiteral("ZEP0B11.GSD"), QStringLiteral("Zep0b1f.gsd")), qsizetype(1));
    QCOMPARE(view->PartsForTests().ActiveIndex, four);
    const QString shownPath = path->text();
    QVERIFY2(shownPath.endsWith(QStringLiteral("\\ZEP Automation\\ZIO-M modular station")), qPrintable(shownPath));
    QCOMPARE(view->PartsForTests().MasterListView->topLevelItem(4)->text(3), QStringLiteral("ZEP Automation"));
    QVERIFY2(view->Picture(four)->picturePath != DefaultSlavePictureFile(),
             qPrintable(view->Picture(four)->picturePath));
    const QString rows = ModuleTable(*view);
    QCOMPARE(view->Modules().RowCount(), 8);
    Select(*view, 4);
    QCOMPARE(path->text(), shownPath);
    QCOMPARE(ModuleTable(*view), rows);
    QTRY_VERIFY(view->Marks().MarksOf(4).empty());

    // Slot 6 takes the file's module as the catalog offers it.
    DropOnSlot(*view, 6, QStringLiteral("Module@Zep0b1f.gsd@5@AI 2 x U/I 12 bit"));
    QVERIFY2(ModuleRows(*view).contains(QLatin1String("6:AI 2 x U/I 12 bit")), qPrintable(ModuleRows(*view)));
  }

  // The same for the master: its row shows no vendor while its file is
  // missing, and the file's vendor once the file is installed.
  void theMasterTakesItsTextsOnceItsFileIsInstalled() {
    BusViewForm* view = Open(LegacyFile(QStringLiteral("gsd_revision_base.xml")), 1, {}, [](QByteArray& text) {
      text.replace("<GSDFileName Value=\"ZEPF0A1C.GSD\"/>", "<GSDFileName Value=\"ZEPF0A1F.GSD\"/>");
    });
    QVERIFY(view != nullptr);
    const int32_t master = view->PartsForTests().MasterBusAddr;
    QCOMPARE(view->PartsForTests().MasterListView->topLevelItem(master)->text(3), QString());
    QVERIFY(!MarksOf(*view, EngineMark::kMasterMark).empty());

    QCOMPARE(InstallCatalogFileAs(QStringLiteral("ZEPF0A1C.GSD"), QStringLiteral("ZEPF0A1F.GSD")), qsizetype(1));
    QCOMPARE(view->PartsForTests().MasterListView->topLevelItem(master)->text(3), QStringLiteral("ZEP Automation"));
    QTRY_VERIFY_WITH_TIMEOUT(view->Marks().MarksOf(EngineMark::kMasterMark).empty(), kPatience);
  }

  // Both stations of the base project have GSD files the catalog lacks: the
  // project opens with them marked. Station 4 is replaced by a catalog
  // device dropped on its picture, station 3 by the popup's command with the
  // device selected in the catalog; one question each. Address, name,
  // comment, groups and activation stay; the modules go; the new station is
  // selected and the project changed. With a module of its file in the
  // modular station, master system 1 downloads.
  void stationsWithoutTheirGsdFileAreReplacedFromTheCatalog() {
    BusViewForm* view = Open(LegacyFile(QStringLiteral("gsd_revision_base.xml")), 1, {},
                             [](QByteArray& text) { RenameStationFiles(text, true, true); });
    QVERIFY(view != nullptr);
    for (int32_t address : {3, 4}) {
      const std::vector<EngineMark> marks = MarksOf(*view, address);
      QVERIFY2(marks.size() == 1 && marks.front().reason.contains(QLatin1String("is not installed")),
               qPrintable(MarksText(marks)));
      QVERIFY(view->NodeGlyphAt(PictureOf(*view, address))->MendMarkShown());
    }
    SaveProject();
    // Selected, the station shows the modules it holds and no box.
    Boxes().shown.clear();
    Select(*view, 4);
    QVERIFY2(Boxes().shown.isEmpty(), qPrintable(ShownTexts(Boxes())));
    QVERIFY2(ModuleRows(*view).contains(QLatin1String(":DI 8 x DC 24 V")), qPrintable(ModuleRows(*view)));
    // Only a station whose file is missing is offered the replacement.
    // Its file is neither shown in the catalog nor opened in the viewer.
    const QString popup = PopupOnStation(*view, 4);
    QVERIFY2(popup.contains(QLatin1String("Replace")) && popup.contains(QLatin1String("OpenTVOnDevice(off)")),
             qPrintable(popup));
    const int oldFour = PictureOf(*view, 4);

    const QString valves = QStringLiteral("Device@ZEP0B11.GSD@ZIO-M modular station");
    Boxes().shown.clear();
    Boxes().answers = {MsgAnsYes};
    DropOnStation(*view, 4, valves);
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown.front().text, Text("/Question/ReplaceStation")
                                             .arg(QStringLiteral("4 \"Valve block\""), QStringLiteral("ZEP0B1F.GSD"),
                                                  QStringLiteral("ZIO-M modular station")));
    QCOMPARE(StationInEngine(4), QStringLiteral("Valve block|left of the pump|0@1@0@0@0@0@0@0|0|ZEP0B11.GSD|0"));
    const int newFour = PictureOf(*view, 4);
    QVERIFY(newFour != 0 && newFour != oldFour);
    QCOMPARE(view->Picture(newFour)->tag->gsdFile, QStringLiteral("ZEP0B11.GSD"));
    QCOMPARE(view->Picture(newFour)->tag->name, QStringLiteral("Valve block"));
    QCOMPARE(view->PartsForTests().ActiveIndex, int16_t(newFour));
    QCOMPARE(view->NumberOfSlaves(), int16_t(2));
    // The view renews its marks by itself once the drop is handled: the
    // file's mark goes; the new modular station holds no module yet, and is
    // marked for that alone until one is dropped into its module list.
    const auto withoutData = [&view] {
      const std::vector<EngineMark> marks = view->Marks().MarksOf(4);
      return marks.size() == 1 && marks.front().reason.contains(QLatin1String("has no modules with input or output"));
    };
    QTRY_VERIFY2_WITH_TIMEOUT(withoutData(), qPrintable(MarksText(view->Marks().MarksOf(4))), kPatience);
    QVERIFY(view->NodeGlyphAt(newFour)->MendMarkShown());
    QCOMPARE(PbCore::Instance().PBCORE_Project_Changed(), 1);
    // The station list's row shows the kept name and comment and the new
    // device's vendor.
    const QTreeWidgetItem* row = view->PartsForTests().MasterListView->topLevelItem(4);
    QStringList cells;
    for (int c = 0; c < row->columnCount(); ++c) cells << row->text(c);
    QVERIFY2(cells.contains(QStringLiteral("Valve block")) && cells.contains(QStringLiteral("ZEP Automation")) &&
                 cells.contains(QStringLiteral("left of the pump")),
             qPrintable(cells.join(QLatin1Char('|'))));

    // Station 3 by the popup: first without a device selected in the
    // catalog, which it asks for; then with one.
    QVERIFY(!PopupOnStation(*view, 3).isEmpty());
    QTreeWidget* tree = fx_->main->GSDTreeView;
    tree->clearSelection();
    tree->setCurrentItem(nullptr);
    Boxes().shown.clear();
    view->ProfibusPicPopUpReplace_Click();
    QCOMPARE(ShownTexts(Boxes()), Text("/Error/ErrReplaceNoDevice"));
    QVERIFY(!MarksOf(*view, 3).empty());
    QVERIFY(SelectCatalogDevice(tree, QStringLiteral("ZEP0B10.GSD")));
    Boxes().shown.clear();
    Boxes().answers = {MsgAnsYes};
    view->ProfibusPicPopUpReplace_Click();
    QCOMPARE(Boxes().shown.size(), 1);
    QVERIFY(StationInEngine(3).startsWith(QStringLiteral("IO block||1@0@0@0@0@0@0@0|1|ZEP0B10.GSD|")));
    QCOMPARE(view->PartsForTests().ActiveIndex, int16_t(PictureOf(*view, 3)));
    // An installed station is offered no replacement.
    const QString installed = PopupOnStation(*view, 3);
    QVERIFY2(!installed.contains(QLatin1String("Replace")) && installed.contains(QLatin1String("OpenTVOnDevice")) &&
                 !installed.contains(QLatin1String("(off)")),
             qPrintable(installed));

    Select(*view, 4);
    DropOnSlot(*view, 1, QStringLiteral("Module@ZEP0B11.GSD@1@DI 8 x DC 24 V"));
    QCOMPARE(ModuleRows(*view), QStringLiteral("1:DI 8 x DC 24 V,2,3,4,5,6,7,8"));
    QTRY_VERIFY_WITH_TIMEOUT(view->Marks().MarksOf(4).empty(), kPatience);
    QVERIFY(!view->NodeGlyphAt(PictureOf(*view, 4))->MendMarkShown());
    QVERIFY(view->PartsForTests().MasterListView->topLevelItem(4)->icon(0).isNull());
    // The compact station holds its file's module from the start.
    Select(*view, 3);
    QCOMPARE(ModuleRows(*view), QStringLiteral("0:16 DI / 16 DO"));
    DownloadReachesTheModule(*view);
  }

  // A replacement the engine refuses (the device has no sync mode, and the
  // station is in sync group 1) leaves the old station whole: its picture,
  // its data, its mark, the project unchanged; the message names the
  // station and says why. The station copied before is still the one a
  // paste brings.
  void refusedReplacementLeavesTheStationWhole() {
    BusViewForm* view = Open(LegacyFile(QStringLiteral("gsd_revision_base.xml")), 1, {},
                             [](QByteArray& text) { RenameStationFiles(text, true, false); });
    QVERIFY(view != nullptr);
    Select(*view, 4);
    view->ProfibusPicPopUpCopy_Click();
    SaveProject();
    const QString before = StationInEngine(3);
    const QString addresses = SortedAddresses();
    const int picture = PictureOf(*view, 3);
    QVERIFY(before.contains(QLatin1String("ZEP0B1E.GSD")));

    Boxes().shown.clear();
    Boxes().answers = {MsgAnsYes};
    DropOnStation(*view, 3, QStringLiteral("Device@ZEP0B13.GSD@ZENC 25 multi-turn"));
    QCOMPARE(Boxes().shown.size(), 2);
    const QString refusal = Boxes().shown.at(1).text;
    QVERIFY2(refusal.startsWith(Text("/Error/ErrReplaceStation")
                                    .arg(QStringLiteral("3 \"IO block\""), QStringLiteral("ZENC 25 multi-turn"),
                                         BusTitle(view->PartsForTests(), *view))),
             qPrintable(refusal));
    QVERIFY2(refusal.contains(QLatin1String("sync")), qPrintable(refusal));

    QCOMPARE(StationInEngine(3), before);
    // The project equals its file: the station is back at its address with
    // all it held (the engine lists it last now, which the file does not
    // keep).
    QCOMPARE(PbCore::Instance().PBCORE_Project_Changed(), 0);
    QCOMPARE(SortedAddresses(), addresses);
    QCOMPARE(PictureOf(*view, 3), picture);
    QCOMPARE(view->Picture(picture)->tag->gsdFile, QStringLiteral("ZEP0B1E.GSD"));
    QVERIFY(view->NodeGlyphAt(picture)->isVisible());
    QVERIFY(!MarksOf(*view, 3).empty());
    QCOMPARE(PbCore::Instance().PBCORE_Project_Changed(), 0);

    // No is no: nothing asked further, nothing changed.
    Boxes().shown.clear();
    Boxes().answers = {MsgAnsNo};
    DropOnStation(*view, 3, QStringLiteral("Device@ZEP0B10.GSD@ZIO 16DI/16DO compact"));
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(StationInEngine(3), before);

    // The copy of station 4 survives the engine's use of its clipboard.
    PasteOnCanvas(*view);
    QVERIFY2(Boxes().shown.isEmpty(), qPrintable(ShownTexts(Boxes())));
    QCOMPARE(view->NumberOfSlaves(), int16_t(3));
    QCOMPARE(view->Picture(view->PartsForTests().PicIndex)->tag->name, QStringLiteral("Valve block"));
  }

  // Should the engine not take the old station back after a refused step,
  // it stays the user's as after a Cut: hidden, marked cut, named in the
  // message; a Paste brings it back.
  void replacementNotPutBackStaysCut() {
    BusViewForm* view = Open(LegacyFile(QStringLiteral("gsd_revision_base.xml")), 1, {},
                             [](QByteArray& text) { RenameStationFiles(text, true, false); });
    QVERIFY(view != nullptr);
    const QString before = StationInEngine(3);
    const int picture = PictureOf(*view, 3);
    PbCore::Instance().SetResultOverride([](const char* name) -> std::optional<int32_t> {
      if (QLatin1String(name) == QLatin1String("PBCORE_PasteSlave")) return -3;
      return std::nullopt;
    });
    Boxes().shown.clear();
    Boxes().answers = {MsgAnsYes};
    DropOnStation(*view, 3, QStringLiteral("Device@ZEP0B13.GSD@ZENC 25 multi-turn"));
    PbCore::Instance().SetResultOverride(nullptr);
    QCOMPARE(Boxes().shown.size(), 2);
    QVERIFY2(Boxes().shown.at(1).text.startsWith(
                 Text("/Error/ErrCutStationNotBack")
                     .arg(QStringLiteral("IO block"), QStringLiteral("3"), BusTitle(view->PartsForTests(), *view))),
             qPrintable(Boxes().shown.at(1).text));
    QCOMPARE(view->Clipboard().Mark(), int16_t(picture));
    QVERIFY(!view->PictureInUse(picture));
    QCOMPARE(view->NumberOfSlaves(), int16_t(1));
    QCOMPARE(StationInEngine(3), QStringLiteral("<none>"));

    PasteOnCanvas(*view);
    QVERIFY2(Boxes().shown.isEmpty(), qPrintable(ShownTexts(Boxes())));
    QCOMPARE(StationInEngine(3), before);
    QCOMPARE(view->NumberOfSlaves(), int16_t(2));
  }

  // A station in sync groups 3 and 8 whose file was revised to have no sync
  // mode: the group ticks are taken one at a time, the first while the
  // other group still breaks the rule; the download follows.
  // A master without its master module's GSD file (Line B names none; Line
  // A's file renamed to one not installed, or to a slave's) is told the mend
  // in place, in the windows' words, wherever its mark is told: the load
  // note, the master's picture and row, and the Save message. The engine's
  // call and the road that loses the master system are not offered.
  void masterWithoutItsFileIsToldTheMendInPlace_data() {
    QTest::addColumn<int>("pbNo");
    QTest::addColumn<QString>("gsdFile");  // the master's, as the project names it; empty for none
    QTest::newRow("not named") << 2 << QString();
    QTest::newRow("not installed") << 1 << QStringLiteral("ZEPF0A1D.GSD");
    QTest::newRow("a slave's") << 1 << QStringLiteral("ZEP0B10.GSD");
  }
  void masterWithoutItsFileIsToldTheMendInPlace() {
    QFETCH(int, pbNo);
    QFETCH(QString, gsdFile);
    QStringList notes;
    SetLoadInfoWindow([&notes](const QStringList& lines, NotesOccasion) { notes << lines; });
    BusViewForm* one = Open(LegacyFile(QStringLiteral("Line1.xml")), 1, {}, [&gsdFile](QByteArray& text) {
      if (!gsdFile.isEmpty())
        text.replace("<GSDFileName Value=\"ZEPF0A1C.GSD\"/>", "<GSDFileName Value=\"" + gsdFile.toLatin1() + "\"/>");
    });
    SetLoadInfoWindow(nullptr);
    QVERIFY(one != nullptr);
    BusViewForm* view = View(pbNo);
    QVERIFY(view != nullptr);
    const QString replace = Text("/ReplaceByCatalogDevice").remove(QLatin1Char('@'));
    QString told =
        Text("/Marks/MasterFileNotInstalled").arg(gsdFile, Text("/InstallNewGSD").remove(QLatin1Char('@')), replace);
    if (gsdFile.isEmpty()) told = Text("/Marks/MasterFileNotNamed").arg(replace);
    if (gsdFile.startsWith(QLatin1String("ZEP0B"))) told = Text("/Marks/MasterFileOfSlave").arg(gsdFile, replace);
    const auto tellsTheMend = [&told](const QString& text) {
      return text.contains(told) && !text.contains(QLatin1String("SetMasterGSDFile")) &&
             !text.contains(QLatin1String("move the stations"));
    };
    QVERIFY2(notes.filter(told).size() == 1, qPrintable(notes.join(QLatin1Char('\n'))));
    QVERIFY2(notes.filter(QStringLiteral("SetMasterGSDFile")).isEmpty(), qPrintable(notes.join(QLatin1Char('\n'))));

    const BusViewParts& parts = view->PartsForTests();
    const QString pictureTip = ShownToolTip(view->NodeGlyphAt(parts.MasterIndex)->ToolTipText());
    QVERIFY2(tellsTheMend(pictureTip), qPrintable(pictureTip));
    const QString rowTip = ShownToolTip(parts.MasterListView->topLevelItem(parts.MasterBusAddr)->toolTip(0));
    QVERIFY2(tellsTheMend(rowTip), qPrintable(rowTip));

    Boxes().shown.clear();
    auto* save = view->findChild<QAction*>(QStringLiteral("MenuFileSave"));
    QVERIFY(save != nullptr && save->isEnabled());
    save->trigger();
    QVERIFY2(Boxes().shown.size() == 1, qPrintable(ShownTexts(Boxes())));
    QVERIFY2(tellsTheMend(Boxes().shown.front().text), qPrintable(ShownTexts(Boxes())));
  }

  // The master systems of one MultiMasterDP bus that hold different rates:
  // the mark's tool tip shows the engine's reason whole, past the readable
  // beginning a typed text is cut to, and the mend in the master dialog's
  // terms at its end.
  void aLongMarkShowsItsReasonAndMendWhole() {
    QStringList notes;
    SetLoadInfoWindow([&notes](const QStringList& lines, NotesOccasion) { notes << lines; });
    BusViewForm* one = Open(LegacyFile(QStringLiteral("Line1.xml")), 1, {}, [](QByteArray& text) {
      text.replace("<Profile Value=\"0\"/>", "<Profile Value=\"2\"/>");
      text.replace("<Profile Value=\"4\"/>", "<Profile Value=\"2\"/>");
      text.replace("<mRecord_Data_rate Value=\"5\"/>", "<mRecord_Data_rate Value=\"4\"/>");
    });
    SetLoadInfoWindow(nullptr);
    QVERIFY(one != nullptr);
    // The load note of the mark says it in the same words, without the
    // project file's element names.
    const QStringList busNotes = notes.filter(QStringLiteral("share one bus"));
    QVERIFY2(!busNotes.isEmpty(), qPrintable(notes.join(QLatin1Char('\n'))));
    for (const QString& note : busNotes)
      QVERIFY2(note.endsWith(Text("/Marks/BusValuesMend")) && !note.contains(QLatin1String("mRecord_")),
               qPrintable(note));
    BusViewForm* two = View(2);
    QVERIFY(two != nullptr);
    const std::vector<EngineMark> marks = MarksOf(*two, EngineMark::kMasterMark);
    const auto bus = std::find_if(marks.begin(), marks.end(), [](const EngineMark& mark) {
      return mark.reason.contains(QLatin1String("share one bus"));
    });
    QVERIFY2(bus != marks.end(), qPrintable(MarksText(marks)));
    QVERIFY2(bus->reason.size() > kShownTextLength, qPrintable(bus->reason));
    const QString others = QStringLiteral("in master system 1 \"Line A\"");
    QVERIFY2(bus->reason.contains(others), qPrintable(bus->reason));

    const BusViewParts& parts = two->PartsForTests();
    for (const QString& tip : {ShownToolTip(two->NodeGlyphAt(parts.MasterIndex)->ToolTipText()),
                               ShownToolTip(parts.MasterListView->topLevelItem(parts.MasterBusAddr)->toolTip(0))}) {
      QVERIFY2(tip.contains(others) && tip.contains(Text("/Marks/BusValuesMend")), qPrintable(tip));
      QVERIFY2(!tip.contains(QChar(0x2026)) && !tip.contains(QLatin1String("a SET of")), qPrintable(tip));
    }
  }

  // Station 5 of Line A cut and pasted into Line B before Line B's master
  // names its file: the refusal says what the master lacks and how it is
  // mended, not that the memory is full; the station goes back. Asked to
  // take the catalog's master module, Line B's master is told it held no
  // ident number.
  void pasteIntoAMasterWithoutItsFileSaysWhatItLacks() {
    BusViewForm* one = Open(LegacyFile(QStringLiteral("Line1.xml")));
    QVERIFY(one != nullptr);
    BusViewForm* two = View(2);
    QVERIFY(two != nullptr);
    Select(*one, 5);
    Boxes().shown.clear();
    one->ProfibusPicPopUpCut_Click();
    QVERIFY2(Boxes().shown.isEmpty(), qPrintable(ShownTexts(Boxes())));
    PasteOnCanvas(*two);
    QVERIFY2(Boxes().shown.size() == 1, qPrintable(ShownTexts(Boxes())));
    const QString told = Boxes().shown.front().text;
    QVERIFY2(told.contains(
                 Text("/Question/MasterFileNotNamed").arg(QStringLiteral("Line B")) + QLatin1Char(' ') +
                 Text("/Error/ErrPasteNoMasterFile").arg(Text("/ReplaceByCatalogDevice").remove(QLatin1Char('@')))),
             qPrintable(told));
    QVERIFY2(!told.contains(QLatin1String("no free place")), qPrintable(told));
    QCOMPARE(PictureOf(*two, 5), 0);

    Boxes().shown.clear();
    Boxes().answers = {MsgAnsNo};
    QVERIFY(DropOnCanvas(*two, QStringLiteral("Master@ZEPF0A1C.GSD@ZEP Automation")));
    QVERIFY2(Boxes().shown.size() == 1, qPrintable(ShownTexts(Boxes())));
    const QString question = Boxes().shown.front().text;
    QVERIFY2(question.contains(QLatin1String("ident number: none -> 0x0A1C")), qPrintable(question));
  }

  // A station whose GSD file is missing carries its mark for it: its
  // properties open without a box, and its groups are offered as the group
  // overview offers them.
  void stationWithoutItsFileOpensItsPropertiesQuietly() {
    BusViewForm* view = Open(LegacyFile(QStringLiteral("gsd_revision_base.xml")), 1, {},
                             [](QByteArray& text) { RenameStationFiles(text, true, false); });
    QVERIFY(view != nullptr);
    QVERIFY(!MarksOf(*view, 3).empty());
    PropertyDPSlave::SetGroupDialogOpenerForTests(nullptr);
    Select(*view, 3);
    Boxes().shown.clear();
    bool offered = false;
    QString ticks;
    QVERIFY(AnswerModal<PropertyDPSlave>([view] { view->MenuProfibusObjectProperty_Click(); },
                                         [&offered, &ticks](PropertyDPSlave& d) {
                                           offered = d.cmdGroupAssignment->isEnabled();
                                           QTimer::singleShot(0, &d, [&d, &ticks, offered] {
                                             if (offered)
                                               AnswerModal<SlaveGroupForm>([&d] { d.cmdGroupAssignment->click(); },
                                                                           [&ticks](SlaveGroupForm& g) {
                                                                             g.chkG[1]->click();
                                                                             ticks = TicksOf(g);
                                                                             g.cmdOK->click();
                                                                           });
                                             d.cmdOK->click();
                                           });
                                         }));
    QVERIFY2(Boxes().shown.isEmpty(), qPrintable(ShownTexts(Boxes())));
    QVERIFY(offered);
    QCOMPARE(ticks, QStringLiteral("11000000"));
    QCOMPARE(StationInEngine(3).section(QLatin1Char('|'), 2, 2), QStringLiteral("1@1@0@0@0@0@0@0"));
  }

  // A module of a station whose GSD file is missing (its modules locked):
  // its properties open read-only from the popup's entry and by a double
  // click, quietly, and change nothing.
  void aModuleOfAStationWithoutItsFileShowsItsPropertiesReadOnly() {
    InstallModuleProperties();
    const auto uninstall = qScopeGuard([] { StationWindows().moduleProperties = nullptr; });
    BusViewForm* view = Open(LegacyFile(QStringLiteral("gsd_revision_base.xml")), 1, {},
                             [](QByteArray& text) { RenameStationFiles(text, false, true); });
    QVERIFY(view != nullptr);
    Select(*view, 4);
    QVERIFY(view->PartsForTests().ModuleListLocked);
    const QString held = StationInEngine(4);
    const int32_t changed = PbCore::Instance().PBCORE_Project_Changed();
    QTreeWidgetItem* module = view->Modules().RowOfSlot(2);
    QVERIFY(ModuleList::HoldsModule(module));
    const auto offered = [view] {
      return PopupOnSlot(*view, 2)
          .join(QLatin1Char(' '))
          .split(QLatin1Char(' '))
          .contains(QStringLiteral("ObjectProperty"));
    };
    QVERIFY(offered());
    Boxes().shown.clear();
    for (bool popup : {true, false}) {
      QStringList seen;
      QVERIFY2(AnswerModal<PropertySlaveModule>(
                   [view, popup] {
                     if (popup) {
                       view->ModuleLVPopUpMenuObjectProperty_Click();
                     } else {
                       const int row = view->Modules().RowIndex(view->Modules().RowOfSlot(2));
                       const QPointF at = RowPoint(*view, row);
                       view->SlaveModuleListView_MouseDown(1, 0, at.x(), at.y());
                       view->SlaveModuleListView_ItemClick(row);
                       view->SlaveModuleListView_DblClick();
                     }
                   },
                   [&seen](PropertySlaveModule& d) {
                     seen << QStringLiteral("read-only %1").arg(d.ReadOnlyMode())
                          << QStringLiteral("start %1").arg(d.txtStart->isEnabled() || d.txtStartOut->isEnabled());
                     d.cmdOK->click();
                   }),
               popup ? "the popup's entry opened nothing" : "the double click opened nothing");
      QCOMPARE(seen, QStringList({QStringLiteral("read-only 1"), QStringLiteral("start 0")}));
      if (popup) QVERIFY(offered());
    }
    QVERIFY2(Boxes().shown.isEmpty(), qPrintable(ShownTexts(Boxes())));
    QCOMPARE(StationInEngine(4), held);
    QCOMPARE(PbCore::Instance().PBCORE_Project_Changed(), changed);
  }

  // A module's configuration bytes edited by hand (its definition's 0x51
  // with the consistency bit set): File defaults on the module's parameter
  // page gives it its definition's bytes, and its row of the module list
  // shows them as soon as the dialog closes with OK, the row still the
  // current one. The same taken back with Cancel shows the edited bytes.
  void theFilesDefaultsShowTheModulesBytesOnItsRowAsTheDialogCloses() {
    InstallModuleProperties();
    const auto uninstall = qScopeGuard([] { StationWindows().moduleProperties = nullptr; });
    BusViewForm* view = Open(LegacyFile(QStringLiteral("gsd_revision_base.xml")), 1, {}, [](QByteArray& text) {
      EditStation(text, 4, [](QByteArray& slave) {
        ReplaceFirst(slave, "<CfgData Value=\"0x51\"/>", "<CfgData Value=\"0xD1\"/>");
      });
    });
    QVERIFY(view != nullptr);
    Select(*view, 4);
    QVERIFY(!MarksOf(*view, 4).empty());
    const auto row = [view] {
      const QTreeWidgetItem* module = view->Modules().RowOfSlot(2);
      const QTreeWidgetItem* current = view->PartsForTests().SlaveModuleListView->currentItem();
      return QStringLiteral("%1, current %2")
          .arg(module != nullptr ? module->text(1) : QStringLiteral("<no row>"),
               current != nullptr ? current->text(0) : QStringLiteral("none"));
    };
    QCOMPARE(row().section(QLatin1Char(','), 0, 0), QStringLiteral("0xD1"));
    for (const bool ok : {false, true}) {
      QString defaults = QStringLiteral("<no dialog>");
      const int index = view->Modules().RowIndex(view->Modules().RowOfSlot(2));
      QVERIFY(AnswerModal<PropertySlaveModule>(
          [view, index] {
            const QPointF at = RowPoint(*view, index);
            view->SlaveModuleListView_MouseDown(1, 0, at.x(), at.y());
            view->SlaveModuleListView_ItemClick(index);
            view->SlaveModuleListView_DblClick();
          },
          [&defaults, ok](PropertySlaveModule& d) {
            d.PropertySlaveModuleTab->setCurrentIndex(1);
            defaults = QStringLiteral("offered %1").arg(d.UserPrm->cmdDefaults->isEnabled());
            QTest::mouseClick(d.UserPrm->cmdDefaults, Qt::LeftButton);
            (ok ? d.cmdOK : d.cmdCancel)->click();
          }));
      QCOMPARE(defaults, QStringLiteral("offered 1"));
      QCOMPARE(row(), ok ? QStringLiteral("0x51, current 2") : QStringLiteral("0xD1, current 2"));
    }
    QVERIFY2(MarksOf(*view, 4).empty(), qPrintable(MarksText(MarksOf(*view, 4))));
  }

  // The DP-V1 page of a station whose GSD file is missing shows the DP-V1
  // settings the project holds: its activation on, the diagnostic alarm on,
  // 4 alarms in total, the diagnostic update delay 0. It offers no change the station cannot take without
  // its file (a click on the activation changes nothing), and OK leaves the
  // project as it was.
  void theDpv1PageOfAStationWithoutItsFileShowsWhatTheProjectHolds() {
    BusViewForm* view = Open(LegacyFile(QStringLiteral("gsd_revision_base.xml")), 1, {}, [](QByteArray& text) {
      RenameStationFiles(text, true, false);
      EditStation(text, 3, [](QByteArray& slave) {
        slave.replace("<DPV1_Activated Value=\"0\"/>", "<DPV1_Activated Value=\"1\"/>");
        slave.replace("<Diagnostic_Alarm_supp Value=\"0\"/>", "<Diagnostic_Alarm_supp Value=\"1\"/>");
        slave.replace("<Alarm_Sequence_Mode_Count Value=\"0\"/>", "<Alarm_Sequence_Mode_Count Value=\"4\"/>");
      });
    });
    QVERIFY(view != nullptr);
    QVERIFY(!MarksOf(*view, 3).empty());
    PbCore& core = PbCore::Instance();
    const auto held = [&core] {
      const QString blanks(PbCore::kCapacity, QLatin1Char(' '));
      QStringList parts;
      if (core.PBCORE_SetActiveSlave(1, 3) < 0) return QStringLiteral("<none>");
      for (int32_t id : {SLAVE_DPV1_ACTIVATE, SLAVE_DPV1_DATA})
        parts << (core.PBCORE_GetSetSlaveProperty(id, PBCORE_PROPERTY_GET, blanks) > 0 ? core.TransferText()
                                                                                       : QStringLiteral("?"));
      return parts.join(QLatin1Char('|'));
    };
    const QString before = held();
    QVERIFY2(before.startsWith(QStringLiteral("1|2@1@0@0@0@0@0@")), qPrintable(before));
    const int32_t changedBefore = core.PBCORE_Project_Changed();
    Select(*view, 3);
    Boxes().shown.clear();
    QStringList shown;
    QStringList enabled;
    QVERIFY(AnswerModal<PropertyDPSlave>(
        [view] { view->MenuProfibusObjectProperty_Click(); },
        [&shown, &enabled](PropertyDPSlave& d) {
          d.PropertyDPSlaveTab->setCurrentIndex(2);
          SlaveDpv1Page& page = *d.Dpv1;
          shown << QStringLiteral("tab %1").arg(d.PropertyDPSlaveTab->isTabEnabled(2))
                << QStringLiteral("active %1").arg(page.chkActivateDPV1->isChecked())
                << QStringLiteral("diagnostic %1").arg(page.Alarm[0]->isChecked())
                << QStringLiteral("process %1").arg(page.Alarm[1]->isChecked())
                << page.cmbMaximumActiveAlarm->currentText().trimmed()
                << QStringLiteral("delay %1").arg(page.txtDiagnosticUpdateDelay->text());
          QTest::mouseClick(page.chkActivateDPV1, Qt::LeftButton);
          shown << QStringLiteral("clicked %1").arg(page.chkActivateDPV1->isChecked());
          for (QWidget* w : page.findChildren<QWidget*>())
            if (w->isEnabled() && (qobject_cast<QAbstractButton*>(w) != nullptr ||
                                   qobject_cast<QComboBox*>(w) != nullptr || qobject_cast<QLineEdit*>(w) != nullptr))
              enabled << w->objectName();
          d.cmdOK->click();
        }));
    QVERIFY2(Boxes().shown.isEmpty(), qPrintable(ShownTexts(Boxes())));
    QCOMPARE(shown, QStringList({QStringLiteral("tab 1"), QStringLiteral("active 1"), QStringLiteral("diagnostic 1"),
                                 QStringLiteral("process 0"),
                                 (QStringLiteral(" 4 ") + Text("/SlaveProperty/AlarmInTotal")).trimmed(),
                                 QStringLiteral("delay 0"), QStringLiteral("clicked 1")}));
    QVERIFY2(enabled.isEmpty(), qPrintable(enabled.join(QLatin1Char(' '))));
    QCOMPARE(held(), before);
    QCOMPARE(core.PBCORE_Project_Changed(), changedBefore);
  }

  // A mark's reason names the program's mend, never a call of the engine's
  // interface: the parameter bytes' length (File defaults), a value (change it,
  // or File defaults), the configuration bytes (drop the catalog's module on
  // it) and the input and output bytes (delete or replace modules). A load
  // note keeps its elements last.
  void markReasonsNameTheProgramsMend() {
    const QString defaults = Text("/CmdPrmDefaults");
    const QString page = Text("/SlaveProperty/Tab1");
    const QString lengthMend = Text("/Marks/FileDefaultsMend").arg(defaults, page);
    const QString valueMend = Text("/Marks/ValueMend").arg(page, defaults);
    const QString cfgMend = Text("/Marks/ConfigurationBytesMend");
    const QString ioMend = Text("/Marks/IoBytesMend");
    for (const QString& mend : {lengthMend, valueMend, cfgMend, ioMend}) QVERIFY(!mend.contains(QLatin1String("%")));
    const QList<std::pair<QString, QString>> cases{
        {QStringLiteral("station 5: holds 2 parameter bytes where the GSD file X.GSD gives the station none; the "
                        "file's defaults mend it: SetModuleUserPrmData(0, \"\"), the program's File defaults"),
         QStringLiteral("station 5: holds 2 parameter bytes where the GSD file X.GSD gives the station none; ") +
             lengthMend},
        {QStringLiteral("station 5, module 2 \"8DI\", parameter 1 \"Filter\": 300 is outside 0..255"),
         QStringLiteral("station 5, module 2 \"8DI\", parameter 1 \"Filter\": 300 is outside 0..255; ") + valueMend},
        {QStringLiteral("station 5, parameter 2 \"Mode\": 7 is not allowed; allowed: 0, 1"),
         QStringLiteral("station 5, parameter 2 \"Mode\": 7 is not allowed; allowed: 0, 1; ") + valueMend},
        {QStringLiteral("station 5, module 1 \"8DI\": its configuration bytes 0x10 differ from 0x11, those its module "
                        "definition in X.GSD gives"),
         QStringLiteral("station 5, module 1 \"8DI\": its configuration bytes 0x10 differ from 0x11, those its module "
                        "definition in X.GSD gives; ") +
             cfgMend},
        // The engine's mend of the configuration bytes, either call, and as a
        // load note with its elements: the module list's drop in its place.
        {QStringLiteral("station 5, module 1 \"8DI\": its configuration bytes 0x10 differ from 0x11, those its module "
                        "definition in X.GSD gives; the file's defaults mend it: SetModuleUserPrmData(1, \"\")"),
         QStringLiteral("station 5, module 1 \"8DI\": its configuration bytes 0x10 differ from 0x11, those its module "
                        "definition in X.GSD gives; ") +
             cfgMend},
        {QStringLiteral("station 5, module 1 \"8DI\": its configuration bytes 0x10 differ from 0x11, those its module "
                        "definition in X.GSD gives; the file's module of that name put in its place mends it, without "
                        "the tags past its bytes: ReplaceSlaveModule(1, 4)"),
         QStringLiteral("station 5, module 1 \"8DI\": its configuration bytes 0x10 differ from 0x11, those its module "
                        "definition in X.GSD gives; ") +
             cfgMend},
        {QStringLiteral("station 5, module 1 \"8DI\": the module has no configuration bytes, where a module sends at "
                        "least one; the file's defaults mend it: SetModuleUserPrmData(1, \"\")"),
         QStringLiteral("station 5, module 1 \"8DI\": the module has no configuration bytes, where a module sends at "
                        "least one; ") +
             cfgMend},
        {QStringLiteral(
             "station 5: its modules carry 300 input bytes, more than the 244 that the GSD file X.GSD allows"),
         QStringLiteral("station 5: its modules carry 300 input bytes, more than the 244 that the GSD file X.GSD "
                        "allows; ") +
             ioMend},
        {QStringLiteral("station 5, module 1 \"8DI\": carries 200 of the 300 input bytes, more than the 244 that the "
                        "GSD file X.GSD allows"),
         QStringLiteral("station 5, module 1 \"8DI\": carries 200 of the 300 input bytes, more than the 244 that the "
                        "GSD file X.GSD allows; ") +
             ioMend},
        {QStringLiteral("station 5: the station address is held twice"),
         QStringLiteral("station 5: the station address is held twice")},
    };
    for (const auto& [engine, shown] : cases) QCOMPARE(MarkReasonText(engine), shown);

    // The module list's mends, the master dialog's rate, the roads of a file
    // that contradicts itself, and a station without a file of its own.
    const QString install = Text("/InstallNewGSD").remove(QLatin1Char('@'));
    const QString replace = Text("/ReplaceByCatalogDevice").remove(QLatin1Char('@'));
    const QString profibus = Text("/MasterProperty/Tab2");
    const QList<std::pair<QString, QString>> moreCases{
        {QStringLiteral("station 5, slot 1 \"8DI\": the GSD file X.GSD defines no module of that name"),
         QStringLiteral("station 5, slot 1 \"8DI\": the GSD file X.GSD defines no module of that name; ") +
             Text("/Marks/UndefinedModuleMend")},
        {QStringLiteral(
             "station 5: holds 2 modules, where the GSD file X.GSD describes a compact station of one module"),
         QStringLiteral("station 5: holds 2 modules, where the GSD file X.GSD describes a compact station of one "
                        "module; ") +
             Text("/Marks/CompactStationMend")},
        {QStringLiteral("station 5, slot 1 \"8DI\": X.GSD is a compact station of one module"),
         QStringLiteral("station 5, slot 1 \"8DI\": X.GSD is a compact station of one module; ") +
             Text("/Marks/CompactStationMend")},
        {QStringLiteral("station 7, slot 0 \"DO 8\": the slots of X.GSD begin at 1"),
         QStringLiteral("station 7, slot 0 \"DO 8\": the slots of X.GSD begin at 1; ") + Text("/Marks/SlotMend")},
        {QStringLiteral("station 4, slot 9 \"DI 8\": X.GSD takes at most 8 modules, in slots 1..8"),
         QStringLiteral("station 4, slot 9 \"DI 8\": X.GSD takes at most 8 modules, in slots 1..8; ") +
             Text("/Marks/SlotMend")},
        {QStringLiteral(
             "station 4: the station's GSD file X.GSD does not support the baud rate 1.5 Mbit/s of the master"),
         QStringLiteral("station 4: the station's GSD file X.GSD does not support the baud rate 1.5 Mbit/s of the "
                        "master; ") +
             Text("/Marks/RateMend").arg(profibus)},
        {QStringLiteral("master: the master's GSD file M.GSD does not support the baud rate 31.25 kbit/s"),
         QStringLiteral("master: the master's GSD file M.GSD does not support the baud rate 31.25 kbit/s; ") +
             Text("/Marks/RateMend").arg(profibus)},
        {QStringLiteral("station 3: the GSD file X.GSD contradicts itself: it gives the station 3 parameter bytes of "
                        "its own, more than the 2 it allows. No change of the station mends that: close the project, "
                        "install a corrected GSD file and open the project again, or replace the station with one of "
                        "another GSD file"),
         QStringLiteral("station 3: the GSD file X.GSD contradicts itself: it gives the station 3 parameter bytes of "
                        "its own, more than the 2 it allows. ") +
             Text("/Marks/ContradictingFileMend").arg(install)},
        {QStringLiteral("station 3: GSD file X.GSD is not installed: install it, or replace the station by one whose "
                        "GSD file is installed"),
         QStringLiteral("station 3: ") +
             Text("/Marks/StationFileNotInstalled").arg(QStringLiteral("X.GSD"), install, replace)},
        {QStringLiteral("station 3: GSD file M.GSD describes a master module, not a slave: install the station's file "
                        "under that name, or replace the station by one whose GSD file is installed"),
         QStringLiteral("station 3: ") +
             Text("/Marks/StationFileOfMaster").arg(QStringLiteral("M.GSD"), replace, install)},
        {QStringLiteral(
             "master: GSD file X.GSD describes a slave, not a master module: name a master module's GSD file "
             "in place with SetMasterGSDFile (the master system keeps its title, settings and stations), "
             "or add a master system with its master module and move the stations to it"),
         Text("/Marks/MasterFileOfSlave").arg(QStringLiteral("X.GSD"), replace)},
    };
    for (const auto& [engine, shown] : moreCases) QCOMPARE(MarkReasonText(engine), shown);
    // A load note of a station without its file: the mend in place of the
    // engine's, the elements left out as for a master's.
    QCOMPARE(
        LoadNoteText(QStringLiteral("master system 1 (BusNo 0), station 3: the station's GSD file is not named: "
                                    "replace the station by one whose GSD file is installed (no GSDFileName "
                                    "element)")),
        QStringLiteral("master system 1 (BusNo 0), station 3: ") + Text("/Marks/StationFileNotNamed").arg(replace));
    // A station without data: the program's words, without the elements.
    QCOMPARE(LoadNoteText(QStringLiteral("master system 1 (BusNo 0), station 9: has no modules with input or output "
                                         "data, and a station without them is not downloaded (Module, CfgData)")),
             QStringLiteral("master system 1 (BusNo 0), station 9: ") + Text("/Error/ErrSlaveNoModule2") +
                 QLatin1Char(' ') + Text("/Marks/NoDataMend"));
    // The station's own parameter bytes past its record's room: its File
    // defaults mend them, not a module deleted; a note keeps its elements last.
    const QString ownPast = QStringLiteral(
        "station 4: the master module takes at most 245 parameter bytes of a station, and the station gives 250 of "
        "its own; ");
    QCOMPARE(MarkReasonText(ownPast + QStringLiteral("the file's defaults mend it: SetModuleUserPrmData(0, \"\"), the "
                                                     "program's File defaults")),
             ownPast + lengthMend);
    QCOMPARE(LoadNoteText(QStringLiteral("master system 1 (BusNo 0), ") + ownPast +
                          QStringLiteral("the file's defaults mend it: SetModuleUserPrmData(0, \"\"), the program's "
                                         "File defaults (CfgData, m_FinalUserPrmData)")),
             QStringLiteral("master system 1 (BusNo 0), ") + ownPast + lengthMend +
                 QStringLiteral(" (CfgData, m_FinalUserPrmData)"));
    // The station's own configuration bytes: its File defaults mend them too.
    const QString ownCfg = QStringLiteral(
        "station 3: its own configuration bytes 0x11 (2 input bytes) differ from none, those its GSD file X.GSD "
        "gives the station itself; ");
    QCOMPARE(MarkReasonText(ownCfg + QStringLiteral("the file's defaults mend it: SetModuleUserPrmData(0, \"\"), the "
                                                    "program's File defaults")),
             ownCfg + lengthMend);
    // A tag off its bytes or wider than its type: the module's tag page.
    const QString tagMend =
        Text("/Marks/TagMend")
            .arg(Text("/ModuleProperty/Tab2"), Text("/ModuleProperty/CmdSave").remove(QLatin1Char('@')),
                 Text("/ModuleProperty/CmdDeleteTag").remove(QLatin1Char('@')));
    QVERIFY(!tagMend.contains(QLatin1String("%")));
    for (const QString& tag :
         {QStringLiteral("station 5, slot 0 \"PPO\", input tag 1 \"Probe\": an INT tag holds 16 bits per element, not "
                         "17 (tag 0.0..2.0)"),
          QStringLiteral("station 5, slot 0 \"PPO\", output tag 2 \"Lamp\": tag 4.0..4.0 lies outside the module's 2 "
                         "output bytes"),
          QStringLiteral("station 5, slot 0 \"PPO\", input tag 1 \"Probe\": tag 1.7..0.0 ends before it begins")})
      QCOMPARE(MarkReasonText(tag), tag + QStringLiteral("; ") + tagMend);
    QCOMPARE(MarkReasonText(QStringLiteral("station 4: the master module takes at most 245 parameter bytes of a "
                                           "station, and the station and its modules give 250")),
             QStringLiteral("station 4: the master module takes at most 245 parameter bytes of a station, and the "
                            "station and its modules give 250; ") +
                 ioMend);
    QCOMPARE(LoadNoteText(QStringLiteral("master system 1 (BusNo 0), station 5, parameter 1 \"Filter\": 300 is "
                                         "outside 0..255 (Value; ExtUserPrmData 1 of X.GSD)")),
             QStringLiteral("master system 1 (BusNo 0), station 5, parameter 1 \"Filter\": 300 is outside 0..255; ") +
                 valueMend + QStringLiteral(" (Value; ExtUserPrmData 1 of X.GSD)"));

    // The engine's own marks of Line1.xml, as the tool tips show them.
    BusViewForm* view = Open(LegacyFile(QStringLiteral("Line1.xml")));
    QVERIFY(view != nullptr);
    const QStringList lines = MarkReasonLines(view->Marks().Marks(), 1000);
    QVERIFY2(lines.filter(QLatin1String("SetModuleUserPrmData")).isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));
    QVERIFY2(!lines.filter(lengthMend).isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));
  }

  // Station 5 of Line1.xml holds two parameter bytes its file does not
  // describe: the empty parameter list says that File defaults mends them,
  // and File defaults does.
  void parameterBytesTheFileDoesNotDescribeNameTheirMend() {
    BusViewForm* view = Open(LegacyFile(QStringLiteral("Line1.xml")));
    QVERIFY(view != nullptr);
    Select(*view, 5);
    QString before;
    QString after;
    bool covered = false;
    QVERIFY(AnswerModal<PropertyDPSlave>([view] { view->MenuProfibusObjectProperty_Click(); },
                                         [&before, &after, &covered](PropertyDPSlave& d) {
                                           d.PropertyDPSlaveTab->setCurrentIndex(1);
                                           UserPrmEditor& editor = *d.UserPrm;
                                           const auto state = [&editor] {
                                             return QStringLiteral("%1 rows|%2|%3|%4")
                                                 .arg(editor.SlavePropertyLV->topLevelItemCount())
                                                 .arg(editor.lblDefaultsMend->isVisibleTo(&editor)
                                                          ? editor.lblDefaultsMend->text()
                                                          : QStringLiteral("<no text>"))
                                                 .arg(editor.cmdDefaults->isEnabled())
                                                 .arg(PageText(editor).section(QLatin1Char('|'), 1));
                                           };
                                           before = state();
                                           // The text stands over the list, not in a corner of it.
                                           const QWidget* list = editor.SlavePropertyLV->viewport();
                                           covered = editor.lblDefaultsMend->width() > list->width() / 2 &&
                                                     editor.lblDefaultsMend->height() > list->height() / 2;
                                           QTest::mouseClick(editor.cmdDefaults, Qt::LeftButton);
                                           after = state();
                                           d.cmdOK->click();
                                         }));
    const QString mend = Text("/Marks/NoParametersDefaultsMend").arg(Text("/CmdPrmDefaults"));
    QCOMPARE(before.section(QLatin1Char('|'), 0, 2), QStringLiteral("0 rows|%1|1").arg(mend));
    QVERIFY2(before.section(QLatin1Char('|'), 3).count(QLatin1Char(' ')) == 1, qPrintable(before));
    QVERIFY2(after.startsWith(QStringLiteral("3 rows|<no text>|1|")), qPrintable(after));
    QVERIFY(covered);
  }

  void groupTicksAreTakenOneAtATime() {
    const QString catalog = RevisedCatalog(QStringLiteral("ZEP0B10.GSD"), [](QByteArray& text) {
      text.replace("Sync_Mode_supp      = 1", "Sync_Mode_supp      = 0");
    });
    QVERIFY(!catalog.isEmpty());
    BusViewForm* view = Open(LegacyFile(QStringLiteral("gsd_revision_base.xml")), 1, catalog, [](QByteArray& text) {
      // Group 1 is the last flag: groups 3 and 8.
      text.replace("Value=\"00000001\"", "Value=\"10000100\"");
    });
    QVERIFY(view != nullptr);
    QVERIFY(!MarksOf(*view, 3).empty());
    QStringList after;
    PropertyDPSlave::SetGroupDialogOpenerForTests(nullptr);
    Select(*view, 3);
    QVERIFY(AnswerModal<PropertyDPSlave>([view] { view->MenuProfibusObjectProperty_Click(); },
                                         [&after](PropertyDPSlave& d) {
                                           QTimer::singleShot(0, &d, [&d, &after] {
                                             AnswerModal<SlaveGroupForm>([&d] { d.cmdGroupAssignment->click(); },
                                                                         [&after](SlaveGroupForm& g) {
                                                                           after << TicksOf(g);
                                                                           g.chkG[2]->click();
                                                                           after << TicksOf(g);
                                                                           g.chkG[7]->click();
                                                                           after << TicksOf(g);
                                                                           g.cmdOK->click();
                                                                         });
                                             d.cmdOK->click();
                                           });
                                         }));
    QCOMPARE(after, QStringList({"00100001", "00000001", "00000000"}));
    QVERIFY2(MarksOf(*view, 3).empty(), qPrintable(MarksText(MarksOf(*view, 3))));
    DownloadReachesTheModule(*view);
  }
};

QTEST_MAIN(BusViewMendsTest)
#include "test_busview_mends.moc"
