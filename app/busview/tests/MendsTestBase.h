// What the tests of marked projects share: a running main window over the
// simulated bus, the engine's own project fixtures opened as File > Open
// opens them (edited on the way where a test needs another mark), and the
// clicks, drops and keys a user mends a mark with, down to the download
// into the simulated master module.
#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

#include "BusViewFixture.h"
#include "BusViewTestHelpers.h"
#include "ModuleListTestHelpers.h"
#include "Patience.h"
#include "SimModule.h"
#include "busview/ModuleList.h"
#include "busview/ModuleListDrag.h"
#include "busview/StationClipboard.h"
#include "busview/StationEngine.h"
#include "busview/StationMarks.h"
#include "busview/StationReplacing.h"
#include "busview/StationSelection.h"
#include "dialogs/groups/SlaveGroupForm.h"
#include "dialogs/module/ModuleDialogHost.h"
#include "dialogs/slave/PropertyDPSlave.h"
#include "dialogs/slave/SlaveDpv1Page.h"
#include "dialogs/userprm/InPlaceListView.h"
#include "dialogs/userprm/UserPrmEditor.h"
#include "project/ProjectLoading.h"
#include "project/ProjectWorkflow.h"
#include "services/FileDialogs.h"
#include "services/OutsideText.h"
#include "services/PbCoreMarks.h"

// The part of the project text from `from` to the next `to` (the end when
// there is none), changed by `edit`; false when `from` is not there.
inline bool EditPart(QByteArray& text, const QByteArray& from, const QByteArray& to,
                     const std::function<void(QByteArray&)>& edit) {
  const qsizetype at = text.indexOf(from);
  if (at < 0) return false;
  qsizetype end = text.indexOf(to, at + from.size());
  if (end < 0) end = text.size();
  QByteArray part = text.mid(at, end - at);
  edit(part);
  text.replace(at, end - at, part);
  return true;
}

// The station at `address` of a project fixture: from its address to its end.
inline void EditStation(QByteArray& text, int address, const std::function<void(QByteArray&)>& edit) {
  EditPart(text, "<Address Value=\"" + QByteArray::number(address) + "\"/>", "</Slave>", edit);
}

// The master of the first master system: from its start to its first station.
inline void EditMaster(QByteArray& text, const std::function<void(QByteArray&)>& edit) {
  EditPart(text, "<PROFIBUS BusNo=\"0\">", "<Slave>", edit);
}

// The first occurrence of `from` in `part` replaced by `to`.
inline void ReplaceFirst(QByteArray& part, const QByteArray& from, const QByteArray& to) {
  const qsizetype at = part.indexOf(from);
  if (at >= 0) part.replace(at, from.size(), to);
}

// The base project's stations 3 ("IO block", ZEP0B10, in sync group 1) and
// 4 ("Valve block", ZEP0B11, three modules), their GSD files renamed to
// names the catalog lacks; station 4 has a comment, group 2 (neither sync
// nor freeze) and is not active.
inline void RenameStationFiles(QByteArray& text, bool third, bool fourth) {
  if (third) text.replace("<GSDFileName Value=\"ZEP0B10.GSD\"/>", "<GSDFileName Value=\"ZEP0B1E.GSD\"/>");
  if (!fourth) return;
  EditStation(text, 4, [](QByteArray& slave) {
    slave.replace("<GSDFileName Value=\"ZEP0B11.GSD\"/>", "<GSDFileName Value=\"ZEP0B1F.GSD\"/>");
    slave.replace("<Comment Value=\"\"/>", "<Comment Value=\"left of the pump\"/>");
    slave.replace("<Group_Ident Value=\"00000000\"/>", "<Group_Ident Value=\"00000010\"/>");
    slave.replace("<Active Value=\"1\"/>", "<Active Value=\"0\"/>");
  });
}

// The device picture as a station picture draws it on the screen.
inline QImage DrawnDevicePicture(NodeGlyph& glyph) {
  auto* icon = glyph.findChild<QWidget*>(QStringLiteral("ImgIcon"));
  return icon != nullptr ? icon->grab().toImage().convertToFormat(QImage::Format_ARGB32) : QImage();
}

// A picture file as a station picture draws it.
inline QImage FileDrawnAsDevicePicture(const QString& path) {
  NodeGlyph glyph;
  QString failure;
  glyph.ChangePicture(path, &failure);
  return failure.isEmpty() ? DrawnDevicePicture(glyph) : QImage();
}

// What the engine holds for the station at `address` of master system 1:
// its kept values, its GSD file and its modules with their bytes.
inline QString StationInEngine(int32_t address) {
  PbCore& core = PbCore::Instance();
  const QString blanks(PbCore::kCapacity, QLatin1Char(' '));
  if (core.PBCORE_SetActiveSlave(1, address) < 0) return QStringLiteral("<none>");
  QStringList parts;
  for (int32_t id : {SLAVE_NAME, SLAVE_COMMENT, SLAVE_GROUP_IDENT, SLAVE_ACTIVATE, SLAVE_GSDFILENAME}) {
    const int32_t rc = core.PBCORE_GetSetSlaveProperty(id, PBCORE_PROPERTY_GET, blanks);
    parts << (rc > 0 ? core.TransferText() : QStringLiteral("?%1").arg(rc));
  }
  const int32_t modules = core.PBCORE_GetSlaveModuleCnt();
  parts << QString::number(modules);
  for (int32_t m = 1; m <= modules; ++m) {
    core.PBCORE_GetSlaveModuleName(m, blanks);
    QString module = core.TransferText();
    core.PBCORE_GetModuleCfgData(m, blanks);
    parts << module + QLatin1Char('=') + core.TransferText();
  }
  return parts.join(QLatin1Char('|'));
}

// The catalog node of a device's GSD file (of a master module's with
// `master`), selected as a click selects it.
inline bool SelectCatalogDevice(QTreeWidget* tree, const QString& file, bool master = false) {
  for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
    const QString tag = (*it)->data(0, kRoleTag).toString();
    if (master ? !tag.startsWith(QStringLiteral("Master@") + file + QLatin1Char('@'))
               : tag != QStringLiteral("Device@") + file)
      continue;
    tree->setCurrentItem(*it);
    return (*it)->isSelected();
  }
  return false;
}

// The engine's own fixtures: projects saved by an earlier version and the
// GSD revisions of the demo catalog.
inline QString LegacyFile(const QString& name) {
  return QStringLiteral(TRELLAN_SOURCE_DIR "/engine/model/projectfile/tests/legacy/") + name;
}

// What the engine holds for master system `pbNo`: the master's address,
// name and GSD file, the title, comment, repeater setting and the station
// addresses.
inline QString MasterInEngine(int32_t pbNo) {
  PbCore& core = PbCore::Instance();
  const QString blanks(PbCore::kCapacity, QLatin1Char(' '));
  int32_t address = -1;
  if (core.PBCORE_GetMaster(pbNo, &address, blanks) < 0) return QStringLiteral("<none>");
  QStringList parts{QString::number(address), core.TransferText()};
  for (int32_t id : {int32_t(PBTITEL), int32_t(PBMASTER_COMMENT), int32_t(REPEATER)}) {
    const int32_t rc = core.PBCORE_GetSetMasterProperty(pbNo, id, PBCORE_PROPERTY_GET, blanks);
    parts << (rc >= 0 ? core.TransferText() : QStringLiteral("?%1").arg(rc));
  }
  parts << EngineAddresses(pbNo);
  return parts.join(QLatin1Char('|'));
}

inline QString MarksText(const std::vector<EngineMark>& marks) {
  QStringList lines;
  for (const EngineMark& m : marks) lines << QStringLiteral("%1/%2: %3").arg(m.station).arg(m.moduleNo).arg(m.reason);
  return lines.join(QLatin1Char('\n'));
}

class MendsTestBase {
 protected:
  std::unique_ptr<BusViewFixture> fx_;
  std::unique_ptr<SimModule> sim_;

  // A running main window over the simulated bus, for each test afresh.
  void StartWindows() { QVERIFY(StartSimulatedBus(fx_, sim_)); }
  void EndWindows() {
    PropertyDPSlave::SetGroupDialogOpenerForTests(nullptr);
    PbCore::Instance().PBCORE_EndInit();
    sim_.reset();
    fx_.reset();
  }

  ScriptedMessageBoxes& Boxes() { return *fx_->fx->boxes; }

  // The demo catalog with `file` changed by `edit`; the folder.
  QString RevisedCatalog(const QString& file, const std::function<void(QByteArray&)>& edit) {
    return RevisedCatalogCopy(fx_->fx->DataFolder(), fx_->main->GSDPath, file, edit);
  }

  // The group boxes' ticks as "0" and "1", group 1 first.
  static QString TicksOf(const SlaveGroupForm& form) {
    QString ticks;
    for (const QCheckBox* box : form.chkG) ticks += box->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    return ticks;
  }

  // Opens the station's properties as Profibus > Object properties does
  // and, on the parameter page, first takes the file's defaults when
  // `defaults`, then sets the first parameter in the parameter list to the
  // value it shows (a list's first text, a number as it stands) with Enter;
  // OK. The parameters and bytes the page showed last, in `shown`.
  void SetFirstParameter(BusViewForm& view, int32_t address, bool defaults = false, QString* shown = nullptr) {
    Select(view, address);
    QString rows = QStringLiteral("<no dialog>");
    QVERIFY(AnswerModal<PropertyDPSlave>([&view] { view.MenuProfibusObjectProperty_Click(); },
                                         [&rows, defaults, shown](PropertyDPSlave& d) {
                                           d.PropertyDPSlaveTab->setCurrentIndex(1);
                                           UserPrmEditor& editor = *d.UserPrm;
                                           if (defaults) QTest::mouseClick(editor.cmdDefaults, Qt::LeftButton);
                                           rows = QString::number(editor.SlavePropertyLV->topLevelItemCount());
                                           if (editor.SlavePropertyLV->topLevelItemCount() > 0) {
                                             editor.OpenValueEditor(0);
                                             if (!editor.LVCombo->isHidden()) {
                                               editor.LVCombo->setCurrentIndex(0);
                                               QTest::keyClick(editor.LVCombo, Qt::Key_Return);
                                             } else if (!editor.LVText->isHidden()) {
                                               QTest::keyClick(editor.LVText, Qt::Key_Return);
                                             }
                                           }
                                           if (shown != nullptr) *shown = PageText(editor);
                                           d.cmdOK->click();
                                         }));
    QVERIFY2(rows.toInt() > 0, qPrintable(rows));
  }

  // A parameter page as "name=value;...|byte byte ...".
  static QString PageText(const UserPrmEditor& editor) {
    QStringList values;
    for (int i = 0; i < editor.SlavePropertyLV->topLevelItemCount(); ++i)
      values << editor.SlavePropertyLV->topLevelItem(i)->text(0) + QLatin1Char('=') +
                    editor.SlavePropertyLV->topLevelItem(i)->text(1);
    QStringList bytes;
    if (const QTreeWidgetItem* row = editor.UserPrmLV->topLevelItem(0))
      for (int k = 0; k < editor.UserPrmLV->columnCount(); ++k) bytes << row->text(k);
    return values.join(QLatin1Char(';')) + QLatin1Char('|') + bytes.join(QLatin1Char(' '));
  }

  // Opens a copy of the project file `source` as File > Open does, its
  // catalog folder `catalog` (the demo catalog when empty), after `edit`
  // changed its text; the view of master system pbNo.
  BusViewForm* Open(const QString& source, int pbNo = 1, QString catalog = {},
                    const std::function<void(QByteArray&)>& edit = {}) {
    if (catalog.isEmpty()) catalog = fx_->main->GSDPath;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return nullptr;
    QByteArray text = in.readAll();
    const qsizetype at = text.indexOf("<GSDPathName Value=\"");
    if (at < 0) return nullptr;
    const qsizetype from = at + qsizetype(strlen("<GSDPathName Value=\""));
    text.replace(from, text.indexOf('"', from) - from, catalog.toUtf8());
    if (edit) edit(text);
    const QString path = fx_->fx->DataFolder() + QStringLiteral("/projects/") + QFileInfo(source).fileName();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return nullptr;
    out.write(text);
    out.close();
    TheOpenProject().Opening(path);
    if (OpenLoadedXMLProject(0) != 0) return nullptr;
    return View(pbNo);
  }

  static BusViewForm* View(int pbNo) {
    for (BusViewForm* view : WindowRegistry::Instance().OfType<BusViewForm>())
      if (view->IsSetUp() && view->PBNo() == pbNo) return view;
    return nullptr;
  }

  static int PictureOf(const BusViewForm& view, int32_t address) {
    for (int i = 1; i <= view.PartsForTests().PicIndex; ++i)
      if (view.PictureInUse(i) && AddressOf(view, i) == address) return i;
    return 0;
  }

  // The installed GSD file `installed` copied under the name `as` and
  // installed through Tools > Install GSD file, answering the shared ident's
  // note and no device picture: the count of file dialogs the install showed
  // (-1 when the copy could not be made).
  qsizetype InstallCatalogFileAs(const QString& installed, const QString& as) {
    const QString folder = fx_->fx->DataFolder() + QStringLiteral("/download");
    const QString source = folder + QLatin1Char('/') + as;
    if (!QDir().mkpath(folder) || !QFile::copy(fx_->main->GSDPath + QLatin1Char('/') + installed, source)) return -1;
    ScriptedFileDialogs& files = ScriptFileDialogs();
    files.answers = {{source}};
    Boxes().answers = {MsgAnsOk, MsgAnsNo};
    fx_->main->ToolsInstallNewGSD_Click(0, QString());
    const qsizetype dialogs = files.shown.size();
    SetFileDialogHandler(nullptr);
    return dialogs;
  }

  static std::vector<EngineMark> MarksOf(BusViewForm& view, int32_t address) {
    view.Marks().Renew();
    return view.Marks().MarksOf(address);
  }

  // Selects the station as a click on its picture does.
  static void Select(BusViewForm& view, int32_t address) { view.NodeGlyph_Click(PictureOf(view, address)); }

  // The module list's rows as "slot" for a free slot and "slot:name", a
  // marked row with a "!".
  static QString ModuleRows(BusViewForm& view) {
    QStringList rows;
    for (int i = 1; i <= view.Modules().RowCount(); ++i) {
      const QTreeWidgetItem* row = view.Modules().Row(i);
      QString text = row->text(0);
      if (ModuleList::HoldsModule(row)) text += QLatin1Char(':') + row->text(2);
      if (!row->icon(0).isNull()) text += QLatin1Char('!');
      rows << text;
    }
    return rows.join(QLatin1Char(','));
  }

  // The module list's rows with every cell ("slot|bytes|name|inputs|outputs"),
  // and whether the list takes modules.
  static QString ModuleTable(BusViewForm& view) {
    QStringList rows;
    for (int i = 1; i <= view.Modules().RowCount(); ++i) {
      const QTreeWidgetItem* row = view.Modules().Row(i);
      QStringList cells;
      for (int column = 0; column < 5; ++column) cells << row->text(column);
      rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char('\n')) +
           (view.PartsForTests().ModuleListLocked ? QStringLiteral("\nlocked") : QStringLiteral("\nopen"));
  }

  // The names of the input tags of module `moduleNo` of the station at
  // `address` of master system 1, as the engine holds them.
  static QStringList InputTagNames(int32_t address, int32_t moduleNo) {
    PbCore& core = PbCore::Instance();
    QStringList names;
    if (core.PBCORE_SetActiveSlave(1, address) < 0) return names;
    for (int32_t n = core.PBCORE_GetFirstTag(moduleNo, 0, EngineBlanks()); n > 0 && names.size() < 100;
         n = core.PBCORE_GetNextTag(EngineBlanks()))
      names << core.TransferText().section(QLatin1Char('@'), 0, 0);
    return names;
  }

  // The module popup as a right click on the row of `slot` opens it: its
  // visible entries.
  static QStringList PopupOnSlot(BusViewForm& view, int slot) {
    QStringList shown;
    RecordShownPopups(view, shown, qsizetype(strlen("ModuleLVPopUpMenu")));
    const int row = view.Modules().RowIndex(view.Modules().RowOfSlot(slot));
    const QPointF at = RowPoint(view, row);
    view.SlaveModuleListView_MouseDown(2, 0, at.x(), at.y());
    view.SlaveModuleListView_ItemClick(row);
    view.SlaveModuleListView_MouseUp(2, 0, at.x(), at.y());
    view.PopupShower = nullptr;
    return shown;
  }

  // Clicks the row of `slot` and presses Delete in the list.
  static void DeleteKeyOnSlot(BusViewForm& view, int slot) {
    QTreeWidget* list = view.PartsForTests().SlaveModuleListView;
    const int row = view.Modules().RowIndex(view.Modules().RowOfSlot(slot));
    QVERIFY(row > 0);
    const QPointF at = RowPoint(view, row);
    view.SlaveModuleListView_MouseDown(1, 0, at.x(), at.y());
    view.SlaveModuleListView_ItemClick(row);
    view.SlaveModuleListView_MouseUp(1, 0, at.x(), at.y());
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Delete);
  }

  // Drops a module of the device catalog on the row of `slot`.
  static void DropOnSlot(BusViewForm& view, int slot, const QString& module) {
    const int row = view.Modules().RowIndex(view.Modules().RowOfSlot(slot));
    QVERIFY(row > 0);
    const QPointF at = RowPoint(view, row);
    view.SlaveModuleListView_OLEDragDrop(module, 0, at.x(), at.y());
  }

  // Downloads master system pbNo as the Online menu does, the project left
  // unsaved: it reaches the simulated module.
  void DownloadReachesTheModule(BusViewForm& view) {
    view.Marks().Renew();
    QVERIFY2(view.Marks().Marks().empty(), qPrintable(MarksText(view.Marks().Marks())));
    Boxes().shown.clear();
    Boxes().answers = {MsgAnsNo, MsgAnsYes};
    view.MenuTargetSystemDownloadConfiguration_Click();
    QStringList texts;
    for (const MessageBoxRequest& box : Boxes().shown) texts << box.text;
    QVERIFY2(Globals().DownloadOK, qPrintable(texts.join(QStringLiteral("\n--\n"))));
    QCOMPARE(sim_->Database().complete, 1);
  }

  // The centre of the picture of the station at `address`, in pixels of
  // the canvas, where a drop on it lands.
  static QPoint PictureCentre(BusViewForm& view, int32_t address) {
    const NodeGlyph* glyph = view.NodeGlyphAt(PictureOf(view, address));
    return glyph == nullptr ? QPoint(-1, -1) : glyph->geometry().center();
  }

  // Drops a catalog text on the picture of the station at `address`.
  static void DropOnStation(BusViewForm& view, int32_t address, const QString& text) {
    QMimeData data;
    data.setText(text);
    QWidget* canvas = view.PartsForTests().InnerProfibusFrameWidget;
    const QPoint at = PictureCentre(view, address);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &drop);
  }

  // Drops a catalog text on the view's empty canvas, right of its master;
  // false when the canvas refused the drag.
  static bool DropOnCanvas(BusViewForm& view, const QString& text) {
    QMimeData data;
    data.setText(text);
    QWidget* canvas = view.PartsForTests().InnerProfibusFrameWidget;
    const QPoint at(canvas->width() - 5, canvas->height() - 5);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &drop);
    return true;
  }

  // Saves the project as Save does, so that the engine compares the
  // project with what it holds now.
  void SaveProject() {
    const QString path = fx_->fx->DataFolder() + QStringLiteral("/projects/replaced.xml");
    QVERIFY(PbCore::Instance().PBCORE_SaveXML(path + QLatin1Char('@') + fx_->main->GSDPath + QLatin1Char('@') +
                                              ProgramVersionText()) >= 0);
    QCOMPARE(PbCore::Instance().PBCORE_Project_Changed(), 0);
  }

  // The station popup as a right click on the station's picture opens it:
  // its visible entries.
  static QString PopupOnStation(BusViewForm& view, int32_t address) {
    QStringList shown;
    RecordShownPopups(view, shown, qsizetype(strlen("ProfibusPicPopUp")));
    const int index = PictureOf(view, address);
    view.NodeGlyph_MouseDown(static_cast<int16_t>(index), 2, 0, 10, 10);
    view.NodeGlyph_MouseUp(static_cast<int16_t>(index), 2, 0, 10, 10);
    // The release's click, which the popup answered.
    view.NodeGlyph_Click(index);
    view.PopupShower = nullptr;
    return shown.join(QLatin1Char('/'));
  }

  // The station addresses of master system 1 in ascending order.
  static QString SortedAddresses() {
    QStringList addresses = EngineAddresses(1).split(QLatin1Char('@'));
    std::sort(addresses.begin(), addresses.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    return addresses.join(QLatin1Char('@'));
  }

  // Paste on the view's empty canvas, as a right-click there and Paste do,
  // with the boxes shown from then on.
  void PasteOnCanvas(BusViewForm& view) {
    view.NodeGlyph_Click(view.PartsForTests().MasterIndex);
    view.PartsForTests().PastePosX = 3000;
    view.PartsForTests().PastePosY = 2000;
    Boxes().shown.clear();
    view.ProfibusPicPopUpPaste_Click();
  }

  static QString ShownTexts(const ScriptedMessageBoxes& boxes) {
    QStringList texts;
    for (const MessageBoxRequest& box : boxes.shown) texts << box.text;
    return texts.join(QStringLiteral("\n--\n"));
  }
};
