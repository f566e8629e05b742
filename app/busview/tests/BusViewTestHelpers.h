// What the bus view tests that work on a view made by File > New share beyond
// the fixture: the catalog texts of the demo master and I/O device, language
// texts, the engine's station addresses, a picture's title, the view itself
// with its stations, and the records of the popups the view shows and of the
// windows it was asked to open.
#pragma once

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

#include <functional>

#include "BusViewFixture.h"
#include "busview/BusViewKeys.h"
#include "mainwindow/StationWindowSeam.h"
#include "services/TrellanXml.h"

inline const QString kMasterText = QStringLiteral("Master@ZEPF0A1C.GSD@ZEP Automation");
inline const QString kDeviceText = QStringLiteral("Device@ZEP0B10.GSD@ZIO 16DI/16DO compact");

// A key as its press with these modifiers decides it.
inline KeyStroke Stroke(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  const QKeyEvent press(QEvent::KeyPress, key, modifiers);
  return KeyStroke::Of(press);
}

// The language document's text of a key, empty for none.
inline QString Text(const char* key) {
  return Lng(QString::fromLatin1(key)).value_or(QString());
}

// The number of the main window's language menu entry whose text names
// `language` ("Deutsch", "English"); 0 for none.
inline int LanguageEntry(TreLLAN& main, const char* language) {
  for (int n = 1; n <= 10; ++n)
    if (QAction* entry = main.LanguageMenuEntry(n);
        entry && entry->isVisible() && entry->text().contains(QLatin1String(language)))
      return n;
  return 0;
}

// Picks a modal dialog of the class once it shows, and answers it.
template <class Dialog>
bool AnswerModal(const std::function<void()>& open, const std::function<void(Dialog&)>& answer) {
  bool seen = false;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    poll.stop();
    seen = true;
    answer(*dialog);
  });
  poll.start();
  open();
  poll.stop();
  return seen;
}

// A copy of the catalog folder `catalog` in `dataFolder` with its GSD file
// `file` changed by `edit`; the copy's path, empty when the file could not
// be read or written, or `edit` left it as it was.
inline QString RevisedCatalogCopy(const QString& dataFolder, const QString& catalog, const QString& file,
                                  const std::function<void(QByteArray&)>& edit) {
  const QString folder = dataFolder + QStringLiteral("/catalog-") + QString(file).remove(QLatin1Char('.'));
  QDir().mkpath(folder);
  for (const QFileInfo& gsd : QDir(catalog).entryInfoList(QDir::Files))
    QFile::copy(gsd.absoluteFilePath(), folder + QLatin1Char('/') + gsd.fileName());
  QFile revised(folder + QLatin1Char('/') + file);
  if (!revised.open(QIODevice::ReadOnly)) return {};
  QByteArray text = revised.readAll();
  const QByteArray before = text;
  revised.close();
  edit(text);
  if (text == before || !revised.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
  revised.write(text);
  return folder;
}

// The station addresses the engine holds for a master system, master first.
inline QString EngineAddresses(int32_t n) {
  PbCore& core = PbCore::Instance();
  if (core.PBCORE_GetPBAddresses(n, QString(PbCore::kCapacity, QLatin1Char(' '))) < 0) return QStringLiteral("?");
  return core.TransferText();
}

// The title a station picture shows.
// The pictures drawn in the selected colour.
inline QList<int> SelectedPictures(const BusViewForm& view) {
  QList<int> selected;
  for (int i = 1; i <= view.PartsForTests().PicIndex; ++i) {
    if (view.PictureInUse(i) && view.NodeGlyphAt(i) != nullptr && view.NodeGlyphAt(i)->BackColor() == 0x80000001)
      selected << i;
  }
  return selected;
}

inline QString TitleOf(const BusViewForm& view, int index) {
  const QWidget* title = view.NodeGlyphAt(index)->findChild<QWidget*>(QStringLiteral("lblTitle"));
  return title ? title->property("text").toString() : QStringLiteral("?");
}

// File > New of the main window: the view of master system 1 it opened,
// nullptr for none.
inline BusViewForm* FileNewView(BusViewFixture& fx) {
  fx.main->MenuFileNew_Click();
  return qobject_cast<BusViewForm*>(fx.main->bvf.data());
}

// File > New, the demo master dropped on the canvas (address 1, picture 1)
// and `slaves` stations of `device` added from the catalog (addresses 3, 4,
// 5 …, pictures 2, 3, 4 …).
inline BusViewForm* FileNewViewWithStations(BusViewFixture& fx, int slaves, const QString& device = kDeviceText) {
  BusViewForm* view = FileNewView(fx);
  if (view == nullptr) return nullptr;
  view->InnerProfibusFrame_OLEDragDrop(kMasterText, 300, 300);
  for (int i = 0; i < slaves; ++i) view->GetDataFromTV(device);
  return view;
}

// Records each popup the view shows in `shown`: the names of its visible
// items without their first `prefixLength` letters, "(off)" after a disabled
// one and, with `separators`, "-" for a visible separator.
inline void RecordShownPopups(BusViewForm& view, QStringList& shown, qsizetype prefixLength = 0,
                              bool separators = false) {
  view.PopupShower = [&shown, prefixLength, separators](QMenu* menu) {
    QStringList visible;
    for (QAction* item : menu->actions()) {
      if (item->isVisible() && !item->isSeparator())
        visible << item->objectName().mid(prefixLength) + (item->isEnabled() ? QString() : QStringLiteral("(off)"));
      else if (separators && item->isVisible())
        visible << QStringLiteral("-");
    }
    shown << visible.join(QLatin1Char(' '));
  };
}

// A record of what the view asked the station windows to open, in `calls`;
// each test file installs the openers it records, in its own words. The
// openers go again with the record.
struct StationWindowsRecord {
  QStringList calls;
  // A slave's properties: "slave <picture> <address> <GSD file> <changeable>".
  void RecordSlaveProperties() {
    StationWindows().slaveProperties = [this](const QString& gsd, int16_t address, int16_t, int16_t index,
                                              StationWindowView&, bool changeable) {
      calls << QStringLiteral("slave %1 %2 %3 %4").arg(index).arg(address).arg(gsd).arg(changeable);
    };
  }
  ~StationWindowsRecord() { StationWindows() = StationWindowOpeners{}; }
};
