/*
 * Shows, for one master system at a time, its slaves with the input and output address texts that
 * PbCore reports. Form_Load gives each master system found a tab, up to a limit, and notes its
 * number in TabMasterNo under the tab's index. Choosing a tab looks the number up there, and
 * InsertData fills the labels and the list from the core. The core calls report failure by a
 * negative result and hand over their text through TransferText(), so the text has to be fetched
 * before the next call. The dialog is modal and deletes itself when closed.
 */
#include "online/BusDPRAddressOverviewForm.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTreeWidget>

#include "mainwindow/TreLLAN.h"
#include "online/MonitorWindowParts.h"
#include "pbcore.h"
#include "services/AppGlobals.h"
#include "services/Conversions.h"
#include "services/CutText.h"
#include "services/Help.h"
#include "services/MessageBoxes.h"
#include "services/OutsideText.h"
#include "services/PbCore.h"
#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"
#include "services/WindowRegistry.h"

namespace {

constexpr int kAddressOverviewHelpContext = 317;
// Form_Load writes TabMasterNo at the tab's index without a further check, so that array needs at
// least this many entries.
constexpr int kMaxTabs = 16;

// The text before the first "@" of a "name@file" answer.
QString NameOf(const QString& answer) {
  return answer.section(QLatin1Char('@'), 0, 0);
}

// A station address padded to three characters, so that the list sorts in
// the order of the addresses.
QString PaddedAddress(int32_t address) {
  // The list compares texts: unpadded, "12" would come before "5", but "  5" comes before " 12"
  // because a blank sorts below the digits.
  return QString::number(address).rightJustified(3, QLatin1Char(' '));
}

// Empty when there is no main window, no active child or no widget in it; Form_Load then
// preselects the first tab.
QString TrimmedCaptionOfActiveChild() {
  const TreLLAN* main = TreLLAN::Instance();
  if (main == nullptr || main->MdiArea == nullptr) return QString();
  const QMdiSubWindow* active = main->MdiArea->activeSubWindow();
  if (active == nullptr || active->widget() == nullptr) return QString();
  return active->widget()->windowTitle().trimmed();
}

}  // namespace

BusDPRAddressOverviewForm::BusDPRAddressOverviewForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("BusDPRAddressOverviewForm"));
  // The form frees itself, so it must be created with new, as ShowModal does.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(TwipsToPixels(QSize(10935, 6555)));

  BusOverViewFrame = new QWidget(this);
  BusOverViewFrame->setObjectName(QStringLiteral("BusOverViewFrame"));
  BusOverViewFrame->setGeometry(TwipsToPixels(QRect(120, 120, 10680, 5895)));
  BusOverViewTab = new QTabBar(BusOverViewFrame);
  BusOverViewTab->setObjectName(QStringLiteral("BusOverViewTab"));
  BusOverViewTab->setUsesScrollButtons(true);
  BusOverViewTab->setExpanding(false);
  TabsTakeFocusOnClick(BusOverViewTab);
  BusOverViewTab->setGeometry(0, 0, BusOverViewFrame->width(), BusOverViewTab->sizeHint().height());

  // The four labels share one row and differ only in name and left edge.
  const auto label = [this](const char* name, int left) {
    auto* l = new QLabel(BusOverViewFrame);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(TwipsToPixels(QRect(left, 450, 1900, 255)));
    return l;
  };
  lblMasterAddr = label("lblMasterAddr", 120);
  lblMasterAddrValue = label("lblMasterAddrValue", 2160);
  lblMasterName = label("lblMasterName", 3480);
  lblMasterNameValue = label("lblMasterNameValue", 4920);
  // A name needs more than the helper's 1900 twips. From 4920 the label now reaches 10515, the
  // right edge of the list below (120 + 10395).
  lblMasterNameValue->setGeometry(TwipsToPixels(QRect(4920, 450, 5595, 255)));
  BusOverViewLV = new QTreeWidget(BusOverViewFrame);
  BusOverViewLV->setObjectName(QStringLiteral("BusOverViewLV"));
  BusOverViewLV->setRootIsDecorated(false);
  BusOverViewLV->setUniformRowHeights(true);
  BusOverViewLV->setSelectionBehavior(QAbstractItemView::SelectRows);
  BusOverViewLV->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ShowReadableCells(BusOverViewLV);
  BusOverViewLV->setGeometry(TwipsToPixels(QRect(120, 750, 10395, 4995)));

  cmdOK = new QPushButton(QStringLiteral("OK"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdOK->setGeometry(TwipsToPixels(QRect(120, 6120, 975, 375)));
  cmdOK->setDefault(true);
  cmdHelp = new QPushButton(QStringLiteral("Help"), this);
  cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
  cmdHelp->setGeometry(TwipsToPixels(QRect(9840, 6120, 975, 375)));
  connect(cmdOK, &QPushButton::clicked, this, &BusDPRAddressOverviewForm::cmdOK_Click);
  connect(cmdHelp, &QPushButton::clicked, this, &BusDPRAddressOverviewForm::cmdHelp_Click);

  WindowRegistry::Instance().Add(this);
  // Comes after all widgets are created, since it fills, labels and measures them.
  Form_Load();
  // Tabs change only after the load, which chose the first one shown.
  connect(BusOverViewTab, &QTabBar::currentChanged, this, &BusDPRAddressOverviewForm::BusOverViewTab_Click);
}

BusDPRAddressOverviewForm::~BusDPRAddressOverviewForm() {
  // Undoes the Add in the constructor, so the registry keeps no pointer to a deleted form.
  WindowRegistry::Instance().Remove(this);
}

void BusDPRAddressOverviewForm::ShowModal() {
  auto* form = new BusDPRAddressOverviewForm(TreLLAN::Instance());
  // Returns when the dialog is closed. By then the form has been deleted, so the pointer must not
  // be used afterwards.
  form->exec();
}

void BusDPRAddressOverviewForm::Form_Load() {
  // Reading every master system takes a moment on a large project.
  QApplication::setOverrideCursor(Qt::BusyCursor);
  // Takes the busy cursor back however Form_Load is left. Override cursors are stacked, so each
  // one set needs its own restore.
  struct CursorBack {
    ~CursorBack() { QApplication::restoreOverrideCursor(); }
  } cursorBack;

  if (const TreLLAN* main = TreLLAN::Instance(); main != nullptr && !main->LogoPath.isEmpty())
    setWindowIcon(QIcon(main->LogoPath));
  for (QWidget* w : std::initializer_list<QWidget*>{this, cmdOK, cmdHelp, BusOverViewTab})
    HelpService::SetHelpContextID(w, kAddressOverviewHelpContext);
  HelpService::InstallContextHelp(this);

  BusOverViewLV->clear();
  TabCount = 0;
  TabMasterNo.fill(0);
  PbCore& core = PbCore::Instance();
  const QString activeCaption = TrimmedCaptionOfActiveChild();
  // Stays 0, the first tab, when no title matches the active child's caption; if several match,
  // the last one wins.
  int preselected = 0;
  for (int32_t m = 1; m <= Globals().MaxMasters; ++m) {
    int32_t station = 0;
    // A negative result means that this number has no master system to show; it is skipped and
    // gets no tab.
    if (core.PBCORE_GetMaster(m, &station, QString()) < 0) continue;
    // Counts the master systems found, including those beyond kMaxTabs, so it can be larger than
    // the number of tabs.
    TabCount = static_cast<int16_t>(TabCount + 1);
    QString title;
    if (core.PBCORE_GetSetMasterProperty(m, PBTITEL, PBCORE_PROPERTY_GET, QString()) < 0) {
      MsgBox(LngText("/Error/ErrBusViewTitleTxt"), MsgExclamation, LngText("/Error/ErrBusViewTitle"));
      // The master system still gets its tab, named as a new bus view is,
      // rather than an empty tab that shows nothing.
      title = LngText("/BusViewTitel") + QLatin1Char(' ') + QString::number(m);
    } else {
      title = core.TransferText();
    }
    if (BusOverViewTab->count() >= kMaxTabs) continue;
    const int page = BusOverViewTab->addTab(NameCaption(title, BusOverViewTab->font()));
    // Tab index and master number drift apart where numbers are missing: with masters 1 and 3
    // present, tab 0 holds 1 and tab 1 holds 3.
    TabMasterNo[static_cast<size_t>(page)] = m;
    // A view's caption shows the readable beginning of its title.
    if (!activeCaption.isEmpty() && ReadableBeginning(title).trimmed() == activeCaption) preselected = page;
  }

  SetLanguage();
  // The strip's height follows its tabs, which exist only now.
  BusOverViewTab->setGeometry(0, 0, BusOverViewFrame->width(), BusOverViewTab->sizeHint().height());
  if (BusOverViewTab->count() > 0) {
    BusOverViewTab->setCurrentIndex(preselected);
    // The tab bar's signal is not connected yet during the load, so setCurrentIndex alone would
    // leave the list empty.
    BusOverViewTab_Click(preselected);
  }
  PlaceBesideCatalog();
}

// Puts the dialog beside GSDPicture in the main window. Without a main window or a screen the
// position is left to Qt.
void BusDPRAddressOverviewForm::PlaceBesideCatalog() {
  const TreLLAN* main = TreLLAN::Instance();
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (main == nullptr || screen == nullptr) return;
  const QRect available = screen->geometry();
  const QRect mainFrame = main->frameGeometry();
  int top = mainFrame.top() + TwipsToPixels(480);
  if (top + frameGeometry().height() > available.bottom()) top = available.bottom() - TwipsToPixels(1500);
  int left = mainFrame.left();
  // While GSDPicture is visible the dialog starts at its right edge, otherwise at the left edge of
  // the main window; 200 twips are added in both cases. If it would then cross the right edge of
  // the screen, it is moved back to end about 100 twips before that edge, even if it covers the
  // picture.
  if (main->GSDPicture != nullptr && main->GSDPicture->isVisible())
    left += main->GSDPicture->mapTo(main, QPoint(0, 0)).x() + main->GSDPicture->width();
  left += TwipsToPixels(200);
  if (left + frameGeometry().width() > available.right())
    left = available.right() - frameGeometry().width() - TwipsToPixels(100);
  // The upper edge of the screen has the last word, so the title bar does not end up above it.
  move(left, std::max(top, available.top()));
}

void BusDPRAddressOverviewForm::BusOverViewTab_Click(int index) {
  BusOverViewLV->clear();
  // QTabBar gives -1 when no tab is current. The list has been cleared by then, so an index
  // without a master leaves it empty.
  if (index < 0 || index >= static_cast<int>(TabMasterNo.size())) return;
  InsertData(TabMasterNo[static_cast<size_t>(index)]);
}

void BusDPRAddressOverviewForm::InsertData(int32_t masterNo) {
  // Unused entries of TabMasterNo are 0 and end here.
  if (masterNo < 1 || masterNo > Globals().MaxMasters) return;
  PbCore& core = PbCore::Instance();
  int32_t station = 0;
  if (core.PBCORE_GetMaster(masterNo, &station, QString()) < 0) return;
  lblMasterAddrValue->setText(QString::number(station));
  SetPlainText(lblMasterNameValue, NameOf(core.TransferText()));

  int32_t address = 0;
  // GetNextSlave is given no master number: the core itself keeps the place in the walk that
  // GetFirstSlave began. The address calls inside the loop must therefore not move that place. A
  // negative result ends the loop, at once for a master without slaves.
  for (int32_t result = core.PBCORE_GetFirstSlave(masterNo, &address, QString()); result >= 0;
       result = core.PBCORE_GetNextSlave(&address, QString())) {
    // Fetched before the address calls below, which leave their own texts in TransferText().
    const QString name = NameOf(core.TransferText());
    const int32_t slaveAddress = address;

    QString inputs;
    // A failed query is reported but does not drop the slave: its row is still added, with this
    // cell empty. The outputs are handled the same way.
    if (core.PBCORE_GetSlaveDPRInAddrStr(masterNo, slaveAddress, QString()) < 0)
      MsgBox(LngText("/Error/ErrNoData"), MsgExclamation, LngText("/Error/ErrInputData"));
    else
      inputs = core.TransferText();
    QString outputs;
    if (core.PBCORE_GetSlaveDPROutAddrStr(masterNo, slaveAddress, QString()) < 0)
      MsgBox(LngText("/Error/ErrNoData"), MsgExclamation, LngText("/Error/ErrOutputData"));
    else
      outputs = core.TransferText();

    // Created with the list as parent, which owns the item; clear() deletes it at the next tab
    // change.
    auto* item = new QTreeWidgetItem(BusOverViewLV, {PaddedAddress(slaveAddress), name, inputs, outputs});
    // A name or range the column cuts is read whole in its tool tip.
    for (int column = 1; column < item->columnCount(); ++column)
      item->setToolTip(column, PlainToolTip(item->text(column)));
  }
  // Sorted once, after the last row, by the padded address in column 0.
  BusOverViewLV->sortItems(0, Qt::AscendingOrder);
}

// A text missing from the language document leaves the widget as it is, so the buttons keep the
// "OK" and "Help" given in the constructor.
void BusDPRAddressOverviewForm::SetLanguage() {
  if (const auto t = Lng(QStringLiteral("/BusDPRAddressOverview/LblMasterAddr"))) lblMasterAddr->setText(*t);
  if (const auto t = Lng(QStringLiteral("/BusDPRAddressOverview/LblMasterName"))) lblMasterName->setText(*t);
  if (const auto t = Lng(QStringLiteral("/BusDPRAddressOverview/TitelBusDPRAddressOverviewForm"))) setWindowTitle(*t);
  if (const auto t = Lng(QStringLiteral("/CmdOk"))) cmdOK->setText(*t);
  if (const auto t = Lng(QStringLiteral("/Help"))) cmdHelp->setText(GetMenuWithAlt(*t));

  static constexpr struct {
    const char* key;
    int width;
  } kColumns[] = {{"/BusDPRAddressOverview/BusAddress", 1200},
                  {"/BusDPRAddressOverview/SlaveName", 2000},
                  {"/BusDPRAddressOverview/InputAddresses", 3300},
                  {"/BusDPRAddressOverview/OutputAddresses", 3300}};
  QStringList headers;
  for (const auto& column : kColumns) headers.append(LngText(column.key));
  BusOverViewLV->setHeaderLabels(headers);
  int used = 0;
  for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i) {
    BusOverViewLV->header()->resizeSection(i, TwipsToPixels(kColumns[i].width));
    // Adds up the converted widths one by one, so that the sum equals what the columns really
    // received after rounding.
    used += TwipsToPixels(kColumns[i].width);
  }
  // The name column takes the width the others leave free in the list.
  const int inside = BusOverViewLV->width() - 2 * BusOverViewLV->frameWidth() -
                     BusOverViewLV->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, BusOverViewLV);
  // The columns take 9800 of the list's 10395 twips; the remaining 595, less the frame and a
  // scroll bar, go to the name. The scroll bar's width is set aside even while none is shown, so
  // its appearance does not hide part of the last column.
  if (inside > used) BusOverViewLV->header()->resizeSection(1, TwipsToPixels(kColumns[1].width) + inside - used);
}

void BusDPRAddressOverviewForm::cmdOK_Click() {
  // Ends the exec() in ShowModal, and with it the life of the form.
  close();
}

void BusDPRAddressOverviewForm::cmdHelp_Click() {
  HelpService::Show(this, kAddressOverviewHelpContext);
}
