// Every kind of mark the engine gives, as a user meets it: a small edit of
// one of the engine's project fixtures (or a revision of a demo GSD file in
// the catalog) opens with the mark; the master or station is drawn with its
// row and its mark; the mark's tool tip names the mend in the program's words
// (no call of the engine's interface, no element or keyword of the files
// alone); the mend is done in place with the clicks, drops and keys a user
// makes; the mark goes, and the master system downloads into the simulated
// module. A station whose project file names a master module's GSD file, and
// a master that names a slave's, stand and are mended as a station or master
// whose file is missing.
#include "MendsTestBase.h"
#include "busview/BusViewMenus.h"
#include "dialogs/groups/GroupForm.h"
#include "dialogs/master/PropertyDPMaster.h"

namespace {

// gsd_revision_base.xml's one master system again as master system 2 ("Line
// 2", master at 2, its stations at 5 and 6), both on one MultiMasterDP bus;
// master system 2 at `rate` (a rate code).
void SecondMasterSystemOnTheBus(QByteArray& text, const QByteArray& rate) {
  text.replace("<Profile Value=\"0\"/>", "<Profile Value=\"2\"/>");
  // Room on the shared bus for the stations of both.
  text.replace("<mRecord_HSA Value=\"4\"/>", "<mRecord_HSA Value=\"10\"/>");
  const qsizetype at = text.indexOf("<PROFIBUS BusNo=\"0\">");
  const QByteArray closing = "</PROFIBUS>";
  const qsizetype end = text.indexOf(closing, at) + closing.size();
  QByteArray second = text.mid(at, end - at);
  second.replace("BusNo=\"0\"", "BusNo=\"1\"");
  second.replace("<mRecord_TS Value=\"1\"/>", "<mRecord_TS Value=\"2\"/>");
  second.replace("<PB_Name Value=\"Line 1\"/>", "<PB_Name Value=\"Line 2\"/>");
  second.replace("<Address Value=\"3\"/>", "<Address Value=\"5\"/>");
  second.replace("<Address Value=\"4\"/>", "<Address Value=\"6\"/>");
  second.replace("<mRecord_Data_rate Value=\"6\"/>", "<mRecord_Data_rate Value=\"" + rate + "\"/>");
  text.insert(end, second);
}

// A module element as the project file holds it: no parameters, no memory
// place (a module without data takes none).
QByteArray ModuleElement(const QByteArray& name, const QByteArray& cfg) {
  return "<Module>\n<Name Value=\"" + name + "\"/>\n<CfgData Value=\"" + cfg +
         "\"/>\n<m_ExtUserPrmData Value=\"\"/>\n<m_ExtUserPrmDataConst Value=\"\"/>\n<m_FinalUserPrmData "
         "Value=\"\"/>\n<InputDPRAddress Value=\"-\"/>\n<OutputDPRAddress Value=\"-\"/>\n</Module>";
}

// A station's part of the project text without its modules; where they stood,
// `modules`.
void ReplaceModules(QByteArray& slave, const QByteArray& modules) {
  const QByteArray close = "</Module>";
  const qsizetype first = slave.indexOf("<Module>");
  const qsizetype last = slave.lastIndexOf(close);
  if (first >= 0 && last > first) slave.replace(first, last + close.size() - first, modules);
}

// The base project's modular station (station 4, ZEP0B11) with a module of 16
// configuration bytes (empty space) in each of its slots 5 to 20, in a
// revision of its file that has 20 slots and that module: 259 configuration
// bytes, past the 245 of a station's record in the master module.
QByteArray SixteenBytes() {
  QByteArray bytes = "0x00";
  for (int i = 1; i < 16; ++i) bytes += " 0x00";
  return bytes;
}
void FileWithRoomyModule(QByteArray& gsd) {
  gsd.replace("Max_Module          = 8", "Max_Module          = 20");
  gsd.replace("Module = \"Empty slot\" 0x00\r\n8\r\nEndModule",
              "Module = \"Empty slot\" 0x00\r\n8\r\nEndModule\r\n\r\nModule = \"Empty 16\" " +
                  SixteenBytes().replace(' ', ',') + "\r\n9\r\nEndModule");
}
void StationPastItsRecord(QByteArray& text) {
  EditStation(text, 4, [](QByteArray& slave) {
    const QByteArray close = "</Module>";
    QByteArray more;
    for (int slot = 5; slot <= 20; ++slot) more += ModuleElement("Empty 16", SixteenBytes());
    slave.insert(slave.lastIndexOf(close) + close.size(), more);
  });
}

// Names of the engine's interface and of the files' elements and keywords
// that a tool tip never shows as its mend.
const QStringList kInterfaceWords{QStringLiteral("SetMasterGSDFile"), QStringLiteral("SetModuleUserPrmData"),
                                  QStringLiteral("PBCORE"),           QStringLiteral("a SET "),
                                  QStringLiteral("mRecord_"),         QStringLiteral("GSDFileName"),
                                  QStringLiteral("Modul_Offset"),     QStringLiteral("Max_"),
                                  QStringLiteral("Modular_Station"),  QStringLiteral("AddSlaveModule"),
                                  QStringLiteral("RemSlaveModule")};

}  // namespace

class BusViewMarkKindsTest : public QObject, MendsTestBase {
  Q_OBJECT

  // One kind of mark: how the base project (gsd_revision_base.xml) opens
  // with it, where it stands, what its tool tip names as the mend and how the
  // user mends it.
  struct Kind {
    const char* name;                                // its row's name
    std::function<void(QByteArray&)> edit;           // the project file's edit
    QString revised;                                 // a demo GSD file replaced in the catalog, with
    QString revision;                                // the legacy folder's revision of it
    int pbNo = 1;                                    // the marked master system
    int32_t station = EngineMark::kMasterMark;       // the marked station (or the master)
    QString reason;                                  // a phrase of the engine's reason for it
    std::function<QString()> mend;                   // the mend its tool tip names
    std::function<void(BusViewForm&)> mendInPlace;   // the user's mend
    std::function<void(QByteArray&)> fileEdit = {};  // or `revised` changed so in the catalog
  };

  static QString Caption(const char* key) { return Text(key).remove(QLatin1Char('@')); }

  // Opens the master dialog of the view's master as Profibus > Object
  // properties does, chooses `rate` (as the list shows it) on its Profibus
  // page with a click, answers each question with Yes and presses OK.
  void ChooseMasterRate(BusViewForm& view, const QString& rate) {
    view.NodeGlyph_Click(view.PartsForTests().MasterIndex);
    Boxes().answers = {MsgAnsYes, MsgAnsYes, MsgAnsYes, MsgAnsYes};
    QString chosen = QStringLiteral("<no dialog>");
    QVERIFY(AnswerModal<PropertyDPMaster>(
        [&view] { view.MenuProfibusObjectProperty_Click(); },
        [&rate, &chosen](PropertyDPMaster& d) {
          d.PropertiesDPMasterTab->setCurrentIndex(2);
          QListWidget* list = d.lstBaudrate;
          for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->text().trimmed() != rate) continue;
            list->scrollToItem(list->item(row));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
          }
          QCoreApplication::processEvents();
          chosen = list->currentItem() != nullptr ? list->currentItem()->text().trimmed() : QString();
          d.cmdOK->click();
        }));
    QCOMPARE(chosen, rate);
  }

  // The demo catalog with `file` replaced by the legacy folder's revision
  // `revision` of it; the folder.
  QString CatalogWithRevision(const QString& file, const QString& revision) {
    QFile revised(LegacyFile(QStringLiteral("gsd-revisions/") + revision + QLatin1Char('/') + file));
    if (!revised.open(QIODevice::ReadOnly)) return {};
    const QByteArray text = revised.readAll();
    return RevisedCatalog(file, [&text](QByteArray& gsd) { gsd = text; });
  }

  QList<Kind> Kinds() {
    // The language texts are read when a case runs.
    const auto install = [] { return Caption("/InstallNewGSD"); };
    const auto replace = [] { return Caption("/ReplaceByCatalogDevice"); };
    const QString compact = QStringLiteral("Device@ZEP0B10.GSD@ZIO 16DI/16DO compact");
    QList<Kind> kinds;
    // A station's GSD file not installed: a device of the catalog dropped on it.
    kinds << Kind{
        "station file missing",
        [](QByteArray& text) { RenameStationFiles(text, true, false); },
        {},
        {},
        1,
        3,
        QStringLiteral("GSD file ZEP0B1E.GSD is not installed"),
        [=] { return Text("/Marks/StationFileNotInstalled").arg(QStringLiteral("ZEP0B1E.GSD"), install(), replace()); },
        [this, compact](BusViewForm& view) {
          Boxes().answers = {MsgAnsYes};
          DropOnStation(view, 3, compact);
        }};
    // A station that names a master module's file: the popup's Replace with
    // the device selected in the catalog.
    kinds << Kind{
        "station names a master's file",
        [](QByteArray& text) {
          EditStation(text, 3, [](QByteArray& slave) {
            ReplaceFirst(slave, "<GSDFileName Value=\"ZEP0B10.GSD\"/>", "<GSDFileName Value=\"ZEPF0A1C.GSD\"/>");
          });
        },
        {},
        {},
        1,
        3,
        QStringLiteral("ZEPF0A1C.GSD describes a master module, not a slave"),
        [=] { return Text("/Marks/StationFileOfMaster").arg(QStringLiteral("ZEPF0A1C.GSD"), replace(), install()); },
        [this](BusViewForm& view) {
          QVERIFY(SelectCatalogDevice(fx_->main->GSDTreeView, QStringLiteral("ZEP0B10.GSD")));
          Select(view, 3);
          Boxes().answers = {MsgAnsYes};
          view.ProfibusPicPopUpReplace_Click();
        }};
    // A master that names a slave's file: the catalog's master module
    // dropped on its view.
    kinds << Kind{"master names a slave's file",
                  [](QByteArray& text) {
                    EditMaster(text, [](QByteArray& master) {
                      ReplaceFirst(master, "<GSDFileName Value=\"ZEPF0A1C.GSD\"/>",
                                   "<GSDFileName Value=\"ZEP0B10.GSD\"/>");
                    });
                  },
                  {},
                  {},
                  1,
                  EngineMark::kMasterMark,
                  QStringLiteral("ZEP0B10.GSD describes a slave, not a master module"),
                  [=] { return Text("/Marks/MasterFileOfSlave").arg(QStringLiteral("ZEP0B10.GSD"), replace()); },
                  [this](BusViewForm& view) {
                    Boxes().answers = {MsgAnsYes};
                    QVERIFY(DropOnCanvas(view, kMasterText));
                  }};
    // A master whose file is not installed: the master popup's Replace with
    // the master module selected in the catalog.
    kinds << Kind{
        "master file missing",
        [](QByteArray& text) {
          EditMaster(text, [](QByteArray& master) {
            ReplaceFirst(master, "<GSDFileName Value=\"ZEPF0A1C.GSD\"/>", "<GSDFileName Value=\"ZEPF0A1F.GSD\"/>");
          });
        },
        {},
        {},
        1,
        EngineMark::kMasterMark,
        QStringLiteral("GSD file ZEPF0A1F.GSD is not installed"),
        [=] { return Text("/Marks/MasterFileNotInstalled").arg(QStringLiteral("ZEPF0A1F.GSD"), install(), replace()); },
        [this](BusViewForm& view) {
          QVERIFY(SelectCatalogDevice(fx_->main->GSDTreeView, QStringLiteral("ZEPF0A1C.GSD"), true));
          view.NodeGlyph_Click(view.PartsForTests().MasterIndex);
          Boxes().answers = {MsgAnsYes};
          view.ProfibusPicPopUpReplace_Click();
        }};
    // A module its station's file does not define: the file's module dropped
    // on its row replaces it.
    kinds << Kind{"module not defined",
                  [](QByteArray& text) {
                    EditStation(text, 4, [](QByteArray& slave) {
                      ReplaceFirst(slave, "<Name Value=\"DI 8 x DC 24 V\"/>", "<Name Value=\"DI 8 x DC 24 V (old)\"/>");
                    });
                  },
                  {},
                  {},
                  1,
                  4,
                  QStringLiteral("defines no module of that name"),
                  [] { return Text("/Marks/UndefinedModuleMend"); },
                  [this](BusViewForm& view) {
                    Select(view, 4);
                    Boxes().answers = {MsgAnsYes, MsgAnsOk};
                    DropOnSlot(view, 1, QStringLiteral("Module@ZEP0B11.GSD@1@DI 8 x DC 24 V"));
                  }};
    // A compact station with a second module: Delete on its row.
    kinds << Kind{"too many modules",
                  [](QByteArray& text) {
                    EditStation(text, 3, [](QByteArray& slave) {
                      const QByteArray end = "</Module>";
                      const qsizetype from = slave.indexOf("<Module>");
                      const qsizetype to = slave.indexOf(end, from) + end.size();
                      QByteArray second = slave.mid(from, to - from);
                      second.replace("<InputDPRAddress Value=\"0..1\"/>", "<InputDPRAddress Value=\"7..8\"/>");
                      second.replace("<OutputDPRAddress Value=\"0..1\"/>", "<OutputDPRAddress Value=\"3..4\"/>");
                      slave.insert(to, second);
                    });
                  },
                  {},
                  {},
                  1,
                  3,
                  QStringLiteral("describes a compact station of one module"),
                  [] { return Text("/Marks/CompactStationMend"); },
                  [this](BusViewForm& view) {
                    Select(view, 3);
                    Boxes().answers = {MsgAnsYes};
                    DeleteKeyOnSlot(view, 1);
                  }};
    // A module's configuration bytes other than its definition's (the same
    // four input bytes, in bytes): the file's module dropped on its row.
    kinds << Kind{"configuration bytes",
                  [](QByteArray& text) {
                    EditStation(text, 4, [](QByteArray& slave) {
                      ReplaceFirst(slave, "<CfgData Value=\"0x51\"/>", "<CfgData Value=\"0x13\"/>");
                    });
                  },
                  {},
                  {},
                  1,
                  4,
                  QStringLiteral("its configuration bytes 0x13 differ from 0x51"),
                  [] { return Text("/Marks/ConfigurationBytesMend"); },
                  [this](BusViewForm& view) {
                    Select(view, 4);
                    Boxes().answers = {MsgAnsYes, MsgAnsOk};
                    DropOnSlot(view, 2, QStringLiteral("Module@ZEP0B11.GSD@5@AI 2 x U/I 12 bit"));
                  }};
    // More input bytes than the revised file allows: Delete on a module.
    kinds << Kind{"input bytes",
                  {},
                  QStringLiteral("ZEP0B11.GSD"),
                  QStringLiteral("max_input_len_4"),
                  1,
                  4,
                  QStringLiteral("its modules carry 5 input bytes, more than the 4"),
                  [] { return Text("/Marks/IoBytesMend"); },
                  [this](BusViewForm& view) {
                    Select(view, 4);
                    Boxes().answers = {MsgAnsYes};
                    DeleteKeyOnSlot(view, 1);
                  }};
    // Fewer parameter bytes than the file gives: File defaults.
    kinds << Kind{
        "parameter bytes",
        [](QByteArray& text) {
          EditStation(text, 3, [](QByteArray& slave) {
            ReplaceFirst(slave, "<m_FinalUserPrmData Value=\"0x00 0x01 0x00\"/>",
                         "<m_FinalUserPrmData Value=\"0x00 0x01\"/>");
          });
        },
        {},
        {},
        1,
        3,
        QStringLiteral("parameter bytes"),
        [] { return Text("/Marks/FileDefaultsMend").arg(Text("/CmdPrmDefaults"), Text("/SlaveProperty/Tab1")); },
        [this](BusViewForm& view) { SetFirstParameter(view, 3, true); }};
    // A value outside its parameter's range: the value chosen in the list.
    kinds << Kind{"value out of range",
                  [](QByteArray& text) {
                    EditStation(text, 3, [](QByteArray& slave) {
                      const qsizetype ref = slave.indexOf("<m_ExtUserPrmDataRef Value=\"1\"/>");
                      const qsizetype value = slave.indexOf("<Value Value=\"0\"/>", ref);
                      if (ref >= 0 && value >= 0)
                        slave.replace(value, qsizetype(strlen("<Value Value=\"0\"/>")), "<Value Value=\"99\"/>");
                    });
                  },
                  {},
                  {},
                  1,
                  3,
                  QStringLiteral("parameter 1 "),
                  [] { return Text("/Marks/ValueMend").arg(Text("/SlaveProperty/Tab1"), Text("/CmdPrmDefaults")); },
                  [this](BusViewForm& view) { SetFirstParameter(view, 3); }};
    // A rate the revised file does not support: another in the master dialog.
    kinds << Kind{"rate",
                  {},
                  QStringLiteral("ZEP0B11.GSD"),
                  QStringLiteral("no_1.5M"),
                  1,
                  4,
                  QStringLiteral("does not support the baud rate"),
                  [] { return Text("/Marks/RateMend").arg(Caption("/MasterProperty/Tab2")); },
                  [this](BusViewForm& view) { ChooseMasterRate(view, QStringLiteral("500 kBit/sec")); }};
    // A file that contradicts itself, which no change of the station mends:
    // the station deleted, and a device of another file added.
    kinds << Kind{"contradicting file",
                  {},
                  QStringLiteral("ZEP0B10.GSD"),
                  QStringLiteral("own_prm_past_max"),
                  1,
                  3,
                  QStringLiteral("contradicts itself"),
                  [=] { return Text("/Marks/ContradictingFileMend").arg(install()); },
                  [this](BusViewForm& view) {
                    Select(view, 3);
                    Boxes().answers = {MsgAnsYes};
                    view.ProfibusPicPopUpDelete_Click();
                    QCOMPARE(PictureOf(view, 3), 0);
                    QVERIFY(DropOnCanvas(view, QStringLiteral("Device@ZEP0B13.GSD@ZENC 25 multi-turn")));
                    // The encoder's one module, in its one slot.
                    view.NodeGlyph_Click(view.PartsForTests().PicIndex);
                    DropOnSlot(view, 0, QStringLiteral("Module@ZEP0B13.GSD@1@Position 32 bit"));
                  }};
    // A named module before the first slot: dragged onto a free slot.
    kinds << Kind{"module before the first slot",
                  [](QByteArray& text) {
                    EditStation(text, 4, [](QByteArray& slave) {
                      // The free slot 0 takes a copy of slot 1's module, its
                      // input on a free byte.
                      const QByteArray open = "<Module>";
                      const QByteArray close = "</Module>";
                      const qsizetype first = slave.indexOf(open);
                      const qsizetype second = slave.indexOf(open, first + 1);
                      QByteArray copy = slave.mid(second, slave.indexOf(close, second) + close.size() - second);
                      copy.replace("<InputDPRAddress Value=\"2\"/>", "<InputDPRAddress Value=\"7\"/>");
                      slave.replace(first, second - first, copy);
                    });
                  },
                  {},
                  {},
                  1,
                  4,
                  QStringLiteral("the slots of ZEP0B11.GSD begin at 1"),
                  [] { return Text("/Marks/SlotMend"); },
                  [this](BusViewForm& view) {
                    Select(view, 4);
                    QTreeWidgetItem* row = view.Modules().RowOfSlot(0);
                    QVERIFY(row != nullptr);
                    view.SlaveModuleListView_ItemClick(view.Modules().RowIndex(row));
                    DropOnSlot(view, 3, ModuleListDrag::ModuleMoveText(row));
                  }};
    // A station without modules (a modular station as it is added): a
    // module of its file dropped into its module list.
    kinds << Kind{"station without modules",
                  [](QByteArray& text) { EditStation(text, 4, [](QByteArray& slave) { ReplaceModules(slave, {}); }); },
                  {},
                  {},
                  1,
                  4,
                  QStringLiteral("has no modules with input or output data"),
                  [] { return Text("/Error/ErrSlaveNoModule2") + QLatin1Char(' ') + Text("/Marks/NoDataMend"); },
                  [this](BusViewForm& view) {
                    Select(view, 4);
                    Boxes().answers = {MsgAnsYes, MsgAnsOk};
                    DropOnSlot(view, 1, QStringLiteral("Module@ZEP0B11.GSD@1@DI 8 x DC 24 V"));
                  }};
    // A station whose one module carries no data (an empty slot of its
    // file): a module with inputs dropped beside it.
    kinds << Kind{"modules without data",
                  [](QByteArray& text) {
                    EditStation(text, 4, [](QByteArray& slave) {
                      ReplaceModules(slave, ModuleElement({}, {}) + ModuleElement("Empty slot", "0x00"));
                    });
                  },
                  {},
                  {},
                  1,
                  4,
                  QStringLiteral("has no modules with input or output data"),
                  [] { return Text("/Error/ErrSlaveNoModule2") + QLatin1Char(' ') + Text("/Marks/NoDataMend"); },
                  [this](BusViewForm& view) {
                    Select(view, 4);
                    Boxes().answers = {MsgAnsYes, MsgAnsOk};
                    DropOnSlot(view, 2, QStringLiteral("Module@ZEP0B11.GSD@1@DI 8 x DC 24 V"));
                  }};
    // More configuration bytes than a station's record in the master module
    // holds: Delete on a module that carries them.
    kinds << Kind{"record room",
                  StationPastItsRecord,
                  QStringLiteral("ZEP0B11.GSD"),
                  {},
                  1,
                  4,
                  QStringLiteral("the master module takes at most 245 configuration bytes of a station"),
                  [] { return Text("/Marks/IoBytesMend"); },
                  [this](BusViewForm& view) {
                    Select(view, 4);
                    Boxes().answers = {MsgAnsYes};
                    DeleteKeyOnSlot(view, 5);
                  },
                  FileWithRoomyModule};
    // Two master systems of one MultiMasterDP bus at different rates: the
    // rate chosen in the master dialog of either.
    kinds << Kind{"MultiMasterDP disagreement",
                  [](QByteArray& text) { SecondMasterSystemOnTheBus(text, "4"); },
                  {},
                  {},
                  2,
                  EngineMark::kMasterMark,
                  QStringLiteral("share one bus"),
                  [] { return Text("/Marks/BusValuesMend"); },
                  [this](BusViewForm& view) { ChooseMasterRate(view, QStringLiteral("1500 kBit/sec")); }};
    return kinds;
  }

 private slots:
  void init() { StartWindows(); }
  void cleanup() { EndWindows(); }

  void everyMarkIsDrawnToldAndMendedInPlace_data() {
    QTest::addColumn<int>("kind");
    const QList<Kind> kinds = Kinds();
    for (int i = 0; i < kinds.size(); ++i) QTest::newRow(kinds[i].name) << i;
  }
  void everyMarkIsDrawnToldAndMendedInPlace() {
    QFETCH(int, kind);
    const QList<Kind> kinds = Kinds();
    const Kind& k = kinds[kind];
    const QString catalog = k.revised.isEmpty() ? QString()
                            : k.fileEdit        ? RevisedCatalog(k.revised, k.fileEdit)
                                                : CatalogWithRevision(k.revised, k.revision);
    QVERIFY(k.revised.isEmpty() || !catalog.isEmpty());
    BusViewForm* view = Open(LegacyFile(QStringLiteral("gsd_revision_base.xml")), 1, catalog, k.edit);
    QVERIFY(view != nullptr);
    if (k.pbNo != 1) view = View(k.pbNo);
    QVERIFY(view != nullptr);

    // The mark stands, for the reason the case makes.
    const std::vector<EngineMark> marks = MarksOf(*view, k.station);
    QVERIFY2(std::any_of(marks.begin(), marks.end(),
                         [&k](const EngineMark& mark) { return mark.reason.contains(k.reason); }),
             qPrintable(MarksText(view->Marks().Marks())));

    // Drawn, listed and marked.
    const BusViewParts& parts = view->PartsForTests();
    const bool master = k.station == EngineMark::kMasterMark;
    const int picture = master ? parts.MasterIndex : PictureOf(*view, k.station);
    QVERIFY(picture > 0 && view->PictureInUse(picture));
    NodeGlyph* glyph = view->NodeGlyphAt(picture);
    QVERIFY(glyph != nullptr && glyph->isVisibleTo(view));
    QVERIFY(glyph->MendMarkShown());
    const int32_t address = master ? parts.MasterBusAddr : k.station;
    QTreeWidgetItem* row = parts.MasterListView->topLevelItem(address);
    QVERIFY(row != nullptr && !row->text(1).isEmpty() && !row->icon(0).isNull());

    // The tool tips name the mend in the program's words.
    const QString mend = k.mend();
    QVERIFY(!mend.isEmpty() && !mend.contains(QLatin1Char('%')));
    for (const QString& tip : {ShownToolTip(glyph->ToolTipText()), ShownToolTip(row->toolTip(0))}) {
      QVERIFY2(tip.contains(mend), qPrintable(tip + QStringLiteral("\n-- wanted: ") + mend));
      for (const QString& word : kInterfaceWords) QVERIFY2(!tip.contains(word), qPrintable(tip));
    }

    // Mended in place: the mark goes from picture and row, and the master
    // system downloads (each of the bus).
    k.mendInPlace(*view);
    if (QTest::currentTestFailed()) return;
    view = View(k.pbNo);
    QVERIFY(view != nullptr);
    QTRY_VERIFY2_WITH_TIMEOUT(view->Marks().Marks().empty(), qPrintable(MarksText(view->Marks().Marks())), kPatience);
    // No picture and no row shows a mark (a station added in place of one
    // deleted included).
    for (int i = 1; i <= view->PartsForTests().PicIndex; ++i)
      QVERIFY(!view->PictureInUse(i) || !view->NodeGlyphAt(i)->MendMarkShown());
    const QTreeWidget* list = view->PartsForTests().MasterListView;
    for (int i = 0; i < list->topLevelItemCount(); ++i) QVERIFY(list->topLevelItem(i)->icon(0).isNull());
    for (BusViewForm* each : WindowRegistry::Instance().OfType<BusViewForm>()) DownloadReachesTheModule(*each);
  }

  // A station whose project file names a master module's GSD file (station
  // 3 of the base project) stands as one whose file is missing: counted,
  // drawn with the default picture, its row without a vendor, among the
  // stations the scan compares with the bus; selected after the modular
  // station, no catalog path and the module it holds, locked. The load note
  // and the popup offer the replacement, and the question says why it is
  // asked.
  void aStationNamingAMastersFileStandsAsOneWithoutItsFile() {
    QStringList notes;
    SetLoadInfoWindow([&notes](const QStringList& lines, NotesOccasion) { notes << lines; });
    BusViewForm* view = Open(LegacyFile(QStringLiteral("gsd_revision_base.xml")), 1, {}, [](QByteArray& text) {
      EditStation(text, 3, [](QByteArray& slave) {
        ReplaceFirst(slave, "<GSDFileName Value=\"ZEP0B10.GSD\"/>", "<GSDFileName Value=\"ZEPF0A1C.GSD\"/>");
      });
    });
    SetLoadInfoWindow(nullptr);
    QVERIFY(view != nullptr);
    const QString told =
        Text("/Marks/StationFileOfMaster")
            .arg(QStringLiteral("ZEPF0A1C.GSD"), Caption("/ReplaceByCatalogDevice"), Caption("/InstallNewGSD"));
    QVERIFY2(notes.filter(told).size() == 1, qPrintable(notes.join(QLatin1Char('\n'))));

    QCOMPARE(view->NumberOfSlaves(), int16_t(2));
    const int three = PictureOf(*view, 3);
    QVERIFY(three != 0);
    QCOMPARE(view->Picture(three)->picturePath, DefaultSlavePictureFile());
    const QTreeWidgetItem* row = view->PartsForTests().MasterListView->topLevelItem(3);
    QCOMPARE(row->text(2), QStringLiteral("IO block"));
    QCOMPARE(row->text(3), QString());
    QVERIFY(!row->icon(0).isNull());
    const QList<NetworkScanCaller::PlacedStation> placed = view->PlacedStations();
    QVERIFY(std::any_of(placed.begin(), placed.end(),
                        [](const NetworkScanCaller::PlacedStation& station) { return station.address == 3; }));

    Select(*view, 4);
    QVERIFY(ModuleTable(*view).endsWith(QLatin1String("open")));
    Boxes().shown.clear();
    Select(*view, 3);
    QVERIFY2(Boxes().shown.isEmpty(), qPrintable(ShownTexts(Boxes())));
    QCOMPARE(view->PartsForTests().lblTVPValue->text(), QString());
    const QString modules = ModuleTable(*view);
    QVERIFY2(
        modules.startsWith(QLatin1String("0|0x11, 0x21|16 DI / 16 DO|")) && modules.endsWith(QLatin1String("locked")),
        qPrintable(modules));
    const QString popup = PopupOnStation(*view, 3);
    QVERIFY2(popup.contains(QLatin1String("Replace")) && popup.contains(QLatin1String("OpenTVOnDevice(off)")),
             qPrintable(popup));

    // The group overview offers its groups as it offers a missing file's:
    // without the support a file would tell, and without a word.
    Boxes().shown.clear();
    QString rows = QStringLiteral("<no window>");
    QTimer::singleShot(0, view, [&rows] {
      auto* form = qobject_cast<GroupForm*>(QApplication::activeModalWidget());
      if (form == nullptr) return;
      rows.clear();
      for (int i = 1; const GroupSlaveRow* row = form->ForTests().page.SlaveRow(i); ++i)
        rows += QStringLiteral("%1:%2%3 ").arg(row->tag).arg(row->chkSync != nullptr).arg(row->chkFreeze != nullptr);
      form->ForTests().cmdCancel->click();
    });
    BusViewMenus::MenuProfibusGroupOverview_Click(*view);
    QCOMPARE(rows, QStringLiteral("3:00 4:11 "));
    QVERIFY2(Boxes().shown.isEmpty(), qPrintable(ShownTexts(Boxes())));

    // Its properties open without a word, its groups and DP-V1 settings
    // offered as a missing file's are, and show nothing of the master
    // module's file.
    QString model = QStringLiteral("<no dialog>");
    bool groupsOffered = false;
    bool dpv1Page = false;
    QVERIFY(AnswerModal<PropertyDPSlave>([view] { view->MenuProfibusObjectProperty_Click(); },
                                         [&](PropertyDPSlave& d) {
                                           model = d.lblDpSlaveNameVal->text();
                                           groupsOffered = d.cmdGroupAssignment->isEnabled();
                                           dpv1Page = d.PropertyDPSlaveTab->isTabEnabled(2);
                                           d.cmdCancel->click();
                                         }));
    QVERIFY2(Boxes().shown.isEmpty(), qPrintable(ShownTexts(Boxes())));
    QVERIFY(groupsOffered && dpv1Page);
    // No model name of the master's file stands in for the station's.
    QCOMPARE(model, QString());

    const QString before = StationInEngine(3);
    Boxes().shown.clear();
    Boxes().answers = {MsgAnsNo};
    DropOnStation(*view, 3, QStringLiteral("Device@ZEP0B10.GSD@ZIO 16DI/16DO compact"));
    QCOMPARE(ShownTexts(Boxes()), Text("/Question/ReplaceStationOfMasterFile")
                                      .arg(QStringLiteral("3 \"IO block\""), QStringLiteral("ZEPF0A1C.GSD"),
                                           QStringLiteral("ZIO 16DI/16DO compact")));
    QCOMPARE(StationInEngine(3), before);

    // A copy of it pasted stands as it does.
    Select(*view, 3);
    view->ProfibusPicPopUpCopy_Click();
    PasteOnCanvas(*view);
    const int pasted = view->PartsForTests().PicIndex;
    QVERIFY2(pasted != three && view->PictureInUse(pasted), qPrintable(ShownTexts(Boxes())));
    QCOMPARE(view->Picture(pasted)->picturePath, DefaultSlavePictureFile());
    QCOMPARE(view->PartsForTests().MasterListView->topLevelItem(AddressOf(*view, pasted))->text(3), QString());
  }

  // A master module's file installed under the name of a station's missing
  // file (Tools > Install GSD file, the station selected) leaves the station
  // as one whose file is missing: no picture, vendor or catalog path of the
  // master's file, its modules locked, its mark naming the master's file and
  // its replacement offered. The same for a master: a slave's file installed
  // under its missing file's name leaves its row without a vendor, and the
  // catalog's master module still mends it in place.
  void aFileOfTheOtherKindInstalledUnderAStationsNameLeavesItsFileMissing() {
    BusViewForm* view = Open(LegacyFile(QStringLiteral("gsd_revision_base.xml")), 1, {}, [](QByteArray& text) {
      RenameStationFiles(text, false, true);
      EditMaster(text, [](QByteArray& master) {
        ReplaceFirst(master, "<GSDFileName Value=\"ZEPF0A1C.GSD\"/>", "<GSDFileName Value=\"ZEPF0A1F.GSD\"/>");
      });
    });
    QVERIFY(view != nullptr);
    const int four = PictureOf(*view, 4);
    Select(*view, 4);
    const QString lockedRows = ModuleTable(*view);

    QCOMPARE(InstallCatalogFileAs(QStringLiteral("ZEPF0A1C.GSD"), QStringLiteral("ZEP0B1F.GSD")), qsizetype(1));
    QCOMPARE(view->PartsForTests().ActiveIndex, four);
    QCOMPARE(view->PartsForTests().lblTVPValue->text(), QString());
    QCOMPARE(ModuleTable(*view), lockedRows);
    QCOMPARE(view->Picture(four)->picturePath, DefaultSlavePictureFile());
    QCOMPARE(view->PartsForTests().MasterListView->topLevelItem(4)->text(3), QString());
    QTRY_VERIFY2_WITH_TIMEOUT(MarksText(view->Marks().MarksOf(4)).contains(QLatin1String("describes a master module")),
                              qPrintable(MarksText(view->Marks().Marks())), kPatience);
    QVERIFY(PopupOnStation(*view, 4).contains(QLatin1String("Replace")));

    const int32_t master = view->PartsForTests().MasterBusAddr;
    QCOMPARE(InstallCatalogFileAs(QStringLiteral("ZEP0B10.GSD"), QStringLiteral("ZEPF0A1F.GSD")), qsizetype(1));
    QCOMPARE(view->PartsForTests().MasterListView->topLevelItem(master)->text(3), QString());
    QTRY_VERIFY2_WITH_TIMEOUT(
        MarksText(view->Marks().MarksOf(EngineMark::kMasterMark)).contains(QLatin1String("describes a slave")),
        qPrintable(MarksText(view->Marks().Marks())), kPatience);
    QVERIFY(PopupOnStation(*view, master).contains(QLatin1String("Replace")));
    Boxes().shown.clear();
    Boxes().answers = {MsgAnsNo};
    QVERIFY(DropOnCanvas(*view, kMasterText));
    QVERIFY2(Boxes().shown.size() == 1 &&
                 Boxes().shown.front().text.startsWith(
                     Text("/Question/MasterFileOfSlave").arg(QStringLiteral("Line 1"), QStringLiteral("ZEPF0A1F.GSD"))),
             qPrintable(ShownTexts(Boxes())));
  }
};

QTEST_MAIN(BusViewMarkKindsTest)
#include "test_busview_markkinds.moc"
