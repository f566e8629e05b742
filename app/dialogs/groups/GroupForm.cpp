/*
 * Shows the SYNC and FREEZE groups of the project's master systems on a tab strip and passes the
 * boxes the user clicks to the engine at once. ShowModal has the engine open the overview; the
 * constructor then builds the controls, and Form_Load gives the master systems it finds their
 * tabs. A tab change runs through GroupviewTab_Click, which drops the old slave rows, lays out the
 * page and has page_ fill it for the master number kept in TabPBNo. The form, page_ and writes_
 * work on the same state_. Since clicks are written already, OK just reports whether the project
 * changed, while Cancel has the engine cancel the overview.
 */
#include "dialogs/groups/GroupForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

#include "dialogs/DialogEngine.h"
#include "dialogs/groups/GroupOverviewPage.h"
#include "dialogs/groups/GroupOverviewWrites.h"
#include "dialogs/groups/GroupTabStrip.h"
#include "mainwindow/TreLLAN.h"
#include "pbcore.h"
#include "project/ProjectWorkflow.h"
#include "services/AppGlobals.h"
#include "services/Conversions.h"
#include "services/Help.h"
#include "services/OutsideText.h"
#include "services/PbCore.h"
#include "services/Registry.h"
#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"
#include "services/WindowRegistry.h"

namespace {

constexpr int kGroupOverviewHelp = 239;
// A row of tab captions holds at most this many title characters.
constexpr int kRowCharacters = 80;
// The page is as wide as the scroll bar's left edge plus its width: 9240 + 255 = 9495. The rows'
// widget, at 9255, reaches 15 twips under the bar, so no gap shows between them.
constexpr int kPageWidth = 9495;
constexpr int kInnerWidth = 9255;
constexpr int kScrollWidth = 255;
constexpr uint32_t kLineGrey = 0x808080;

// The page's place and height for 1 to 4 rows of tabs (twips): each row of
// tabs pushes the page down and makes it lower.
struct PageLayout {
  int top, left, height;
};
// Indexed by TabRows - 1. Top and height go together: 700 + 5415, 1000 + 5115 and 1300 + 4815 all
// end at 6115 and the first entry at 6165, inside the strip's height of 6240. A change to one
// value needs the other checked.
constexpr PageLayout kPageLayouts[] = {
    {550, 360, 5615},
    {700, 300, 5415},
    {1000, 210, 5115},
    {1300, 120, 4815},
};
// The slave rows' window starts below the master rows and ends above the
// page's bottom edge; its height follows the page's, so that the page never
// hides its last rows or the end of its scroll bar.
constexpr int kPicSlaveTop = 1200;
constexpr int kPicSlaveBottomMargin = 95;

// With one row of tabs this gives 5615 - 1200 - 95 = 4320 twips for the slave rows, with four rows
// 4815 - 1200 - 95 = 3520.
int PicSlaveHeightFor(int pageHeight) {
  return pageHeight - kPicSlaveTop - kPicSlaveBottomMargin;
}

// Each box stands 120 twips right of its column's separator line: the lines are at 5280 + 480 * k,
// so group 1 has its box at 5400 and group 8 at 8760.
int GroupColumn(int k) {
  return 5400 + 480 * k;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, int left, int top, int width = 1000) {
  auto* label = new QLabel(QString::fromLatin1(text), parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(LabelGeometry(label, QRect(left, top, width, 195)));
  return label;
}

QCheckBox* MakeBox(QWidget* parent, const QString& name, int left, int top) {
  auto* box = new QCheckBox(parent);
  box->setObjectName(name);
  box->setGeometry(TwipsToPixels(QRect(left, top, 300, 255)));
  return box;
}

// A grey separator line of the page, one pixel thick.
QWidget* MakeLine(QWidget* parent, const QString& name) {
  auto* line = new QWidget(parent);
  line->setObjectName(name);
  line->setAutoFillBackground(true);
  // Its own role: on the white slave rows a line would otherwise take the
  // rows' background role and vanish.
  line->setBackgroundRole(QPalette::Window);
  QPalette palette = line->palette();
  palette.setColor(QPalette::Window, QColor::fromRgb(kLineGrey));
  line->setPalette(palette);
  return line;
}

// The callers give ends one twip apart for a line's thickness, which can fall on the same pixel;
// the lower bound of 1 keeps such a line visible.
void PlaceLine(QWidget* line, int x1, int y1, int x2, int y2) {
  const QPoint from = TwipsToPixels(QPoint(x1, y1));
  const QPoint to = TwipsToPixels(QPoint(x2, y2));
  line->setGeometry(from.x(), from.y(), std::max(1, to.x() - from.x()), std::max(1, to.y() - from.y()));
}

// Form_Load compares this with the master titles to open the tab of the bus view the user came
// from. An empty result, as without an active child window, means that no tab is preferred.
QString TrimmedCaptionOfActiveChild() {
  const TreLLAN* main = TreLLAN::Instance();
  if (main == nullptr || main->MdiArea == nullptr) return QString();
  const QMdiSubWindow* active = main->MdiArea->activeSubWindow();
  if (active == nullptr || active->widget() == nullptr) return QString();
  return active->widget()->windowTitle().trimmed();
}

// A missing text leaves the caption the control was built with. Buttons go through GetMenuWithAlt,
// labels take the text as it is.
void SetCaption(QWidget* widget, const QString& key) {
  const auto text = Lng(key);
  if (!text) return;
  if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(*text);
  if (auto* button = qobject_cast<QPushButton*>(widget)) button->setText(GetMenuWithAlt(*text));
}

}  // namespace

GroupForm::GroupForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("GroupForm"));
  // ShowModal keeps the form on the stack, so Qt must not delete it when it closes.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral("Group Overview"));
  setFixedSize(TwipsToPixels(QSize(10440, 6975)));
  // Both helpers are handed state_ before BuildControls puts the boxes into it. Form_Load comes
  // last: it needs the controls, and its first page layout already calls page_ to remove rows.
  page_ = std::make_unique<GroupOverviewPage>(state_, static_cast<GroupPageLayout&>(*this));
  writes_ = std::make_unique<GroupOverviewWrites>(state_);
  BuildControls();
  Form_Load();
}

GroupForm::~GroupForm() = default;

void GroupForm::ShowModal(QWidget* parent) {
  const int32_t rc = PbCore::Instance().PBCORE_OpenGroupOverview();
  // Without a snapshot the window still opens; Cancel then has nothing to
  // put back, which the engine answers for itself.
  if (rc == PBCORE_ERR_ENGINE_EXCEPTION) return;
  // The wait cursor covers the building of the form; Form_Load takes it back as its last step,
  // before exec shows the window.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  GroupForm form(parent);
  form.exec();
}

void GroupForm::BuildControls() {
  GroupviewTab = new GroupTabStrip(this);
  GroupviewTab->setGeometry(TwipsToPixels(QRect(120, 120, 10200, 6240)));

  PicAll = new QWidget(GroupviewTab);
  PicAll->setObjectName(QStringLiteral("PicAll"));
  // A provisional place: LayOutPage sets the one that fits the number of tab rows once Form_Load
  // has worked it out.
  picAll_ = QRect(360, 840, kPageWidth, 5415);
  PicAll->setGeometry(TwipsToPixels(picAll_));

  lblSlave = MakeLabel(PicAll, "lblSlave", "Slave", 120, 225, 2600);
  lblGroup = MakeLabel(PicAll, "lblGroup", "Group", 3000, -15, 700);
  lblSlave_SF = MakeLabel(PicAll, "lblSlave_SF", "Slave", 4200, -15, 1000);
  lblSyncSlave = MakeLabel(PicAll, "lblSyncSlave", "SYNC", 3840, 225, 600);
  lblFreezeSlave = MakeLabel(PicAll, "lblFreezeSlave", "FREEZE", 4440, 225, 840);
  lblSyncGroup = MakeLabel(PicAll, "lblSyncGroup", "SYNC", 2880, 555, 840);
  lblFreezeGroup = MakeLabel(PicAll, "lblFreezeGroup", "FREEZE", 2880, 825, 840);
  lblGroup_SF = MakeLabel(PicAll, "lblGroup_SF", "Group", 2160, 705, 700);
  for (int k = 0; k < 8; ++k) {
    const QString n = QString::number(k + 1);
    lblGroupNo[k] = MakeLabel(PicAll, "", "", 5445 + 480 * k, 225, 300);
    lblGroupNo[k]->setObjectName(QStringLiteral("lblGroup") + n);
    lblGroupNo[k]->setText(n);
    state_.chkS[k] = MakeBox(PicAll, QStringLiteral("chkS") + n, GroupColumn(k), 555);
    state_.chkF[k] = MakeBox(PicAll, QStringLiteral("chkF") + n, GroupColumn(k), 825);
    // Only the user's clicks write; values set from the engine do not.
    connect(state_.chkS[k], &QCheckBox::clicked, this, [this, k] { chkS_Click(k); });
    connect(state_.chkF[k], &QCheckBox::clicked, this, [this, k] { chkF_Click(k); });
  }
  PlaceLine(MakeLine(PicAll, QStringLiteral("LineH1")), 0, 480, 9120, 481);
  PlaceLine(MakeLine(PicAll, QStringLiteral("LineH2")), 0, 1080, 9120, 1081);
  PlaceLine(MakeLine(PicAll, QStringLiteral("LineM0")), 3720, -15, 3721, 1205);
  // Nine lines bound the eight group columns, the last at 5280 + 480 * 8 = 9120, where the
  // horizontal lines end. SetLines uses the same positions, so that the columns run on through the
  // slave rows.
  for (int j = 0; j <= 8; ++j)
    PlaceLine(MakeLine(PicAll, QStringLiteral("LineM%1").arg(j + 1)), 5280 + 480 * j, -15, 5281 + 480 * j, 1205);

  PicSlave = new QWidget(PicAll);
  PicSlave->setObjectName(QStringLiteral("PicSlave"));
  picSlaveHeight_ = PicSlaveHeightFor(picAll_.height());
  PicSlave->setGeometry(TwipsToPixels(QRect(0, kPicSlaveTop, kPageWidth, picSlaveHeight_)));
  state_.InnerPicSlave = new QWidget(PicSlave);
  state_.InnerPicSlave->setObjectName(QStringLiteral("InnerPicSlave"));
  state_.InnerPicSlave->setGeometry(TwipsToPixels(QRect(0, 0, kInnerWidth, innerHeight_)));
  for (QWidget* w : {PicSlave, state_.InnerPicSlave}) {
    w->setAutoFillBackground(true);
    w->setBackgroundRole(QPalette::Base);
  }
  for (int j = 0; j < 10; ++j) LineV[j] = MakeLine(state_.InnerPicSlave, QStringLiteral("LineV%1").arg(j));
  // A bottom of 0 hides the column lines until there are slave rows to separate.
  SetLines(0, 0);
  VScroll1 = new QScrollBar(Qt::Vertical, PicSlave);
  VScroll1->setObjectName(QStringLiteral("VScroll1"));
  VScroll1->setGeometry(TwipsToPixels(QRect(9240, 0, kScrollWidth, picSlaveHeight_)));
  VScroll1->setRange(0, 0);
  connect(VScroll1, &QScrollBar::valueChanged, this, &GroupForm::VScroll1_Change);
  connect(VScroll1, &QScrollBar::sliderMoved, this, &GroupForm::VScroll1_Scroll);
  // The rows and their boxes take no wheel of their own: the window hears of
  // every turn over it and scrolls the rows.
  VScroll1->installEventFilter(this);
  HookMouseWheel(this);

  const auto button = [this](const char* name, const char* text, int left) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(TwipsToPixels(QRect(left, 6480, 975, 375)));
    return b;
  };
  cmdOK = button("cmdOK", "OK", 120);
  cmdCancel = button("cmdCancel", "Cancel", 8280);
  cmdHelp = button("cmdHelp", "Help", 9360);
  cmdOK->setDefault(true);
  connect(cmdOK, &QPushButton::clicked, this, &GroupForm::cmdOK_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &GroupForm::cmdCancel_Click);
  connect(cmdHelp, &QPushButton::clicked, this, &GroupForm::cmdHelp_Click);
}

// ---------------------------------------------------------------- loading

GroupForm::TabLayout GroupForm::WorkOutTabRows(const QList<int>& titleLengths) {
  // Fills rows with titles until one passes 80 characters, and lets the fullest row that still
  // fits everywhere set the number of tabs per row. Three titles of 30 characters reach 90 at the
  // third, so two tabs fit a row and the three tabs need two rows.
  TabLayout layout;
  int tabsInRow = 0;
  int charactersInRow = 0;
  int rowsFilled = 0;
  for (int length : titleLengths) {
    tabsInRow += 1;
    charactersInRow += length;
    if (charactersInRow > kRowCharacters) {
      rowsFilled += 1;
      // The tabs before the one that overflowed made the row.
      const int fit = tabsInRow - 1;
      // The smallest count wins, since all rows get the same number of tabs. A first title of more
      // than 80 characters gives 0 here; any number of tabs then passes the comparisons below and
      // ends in the last branch.
      if (rowsFilled == 1 || fit < layout.tabsPerRow) layout.tabsPerRow = fit;
      tabsInRow = 1;
      charactersInRow = 0;
    }
  }
  const int n = static_cast<int>(titleLengths.size());
  const int p = layout.tabsPerRow;
  if (n <= p) {
    layout.tabRows = 1;
  } else if (n <= 2 * p) {
    layout.tabRows = 2;
  } else if (n <= 3 * p) {
    layout.tabRows = 3;
  } else if (n <= 4 * p) {
    layout.tabRows = 4;
    layout.tabsPerRow = 4;
  } else {
    // Titles too long for four rows of whole tabs: at most four rows all the
    // same, whose captions are shortened to their tabs.
    layout.tabsPerRow = std::max(1, (n + 3) / 4);
    // Rounded up, as is the count per row: 18 titles with room for 4 a row get (18 + 3) / 4 = 5
    // tabs per row and (18 + 4) / 5 = 4 rows, the most that kPageLayouts has a layout for.
    layout.tabRows = (n + layout.tabsPerRow - 1) / layout.tabsPerRow;
  }
  return layout;
}

void GroupForm::Form_Load() {
  // While this is false GroupviewTab_Click lays out the page without asking the engine for values,
  // as TabPBNo is not filled yet.
  FormLoaded = false;
  if (const TreLLAN* main = TreLLAN::Instance(); main != nullptr && !main->LogoPath.isEmpty()) {
    const QPixmap logo(main->LogoPath);
    if (!logo.isNull()) setWindowIcon(QIcon(logo));
  }
  for (QObject* control :
       std::initializer_list<QObject*>{this, GroupviewTab, cmdOK, cmdHelp, cmdCancel, PicAll, state_.InnerPicSlave})
    HelpService::SetHelpContextID(control, kGroupOverviewHelp);
  for (int k = 0; k < 8; ++k) {
    HelpService::SetHelpContextID(state_.chkS[k], kGroupOverviewHelp);
    HelpService::SetHelpContextID(state_.chkF[k], kGroupOverviewHelp);
  }
  HelpService::InstallContextHelp(this);

  NumberOfTabs = 0;
  GroupviewTab->SetTab(0);

  PbCore& core = PbCore::Instance();
  const QString activeCaption = TrimmedCaptionOfActiveChild();
  QList<int> titleLengths;
  int nextTab = 0;
  // Stays at the first tab when no title matches the active view; of several equal titles the last
  // one is taken.
  int preselect = 0;
  for (int32_t m = 1; m <= Globals().MaxMasters; ++m) {
    int32_t station = 0;
    const int32_t found = core.PBCORE_GetMaster(m, &station, TransferRoom());
    if (found == PBCORE_ERR_ENGINE_EXCEPTION) return;
    // Master numbers may have gaps, so a tab's index is not its master number. With masters 1 and
    // 3, tab 0 stands for 1 and tab 1 for 3, which TabPBNo records.
    if (found < 0) continue;
    NumberOfTabs = static_cast<int16_t>(NumberOfTabs + 1);
    const int32_t read = core.PBCORE_GetSetMasterProperty(m, PBTITEL, PBCORE_PROPERTY_GET, TransferRoom());
    if (read == PBCORE_ERR_ENGINE_EXCEPTION) return;
    // A master system whose title cannot be read keeps a tab of its own,
    // named as a new bus view is, so that every tab shows its master system.
    const QString title = read >= 0 && core.TransferLength() >= 0
                              ? core.TransferText()
                              : LngText("/BusViewTitel") + QLatin1Char(' ') + QString::number(m);
    // Keeps nextTab a valid tab index when there are more master systems than the strip has tabs.
    if (nextTab >= GroupviewTab->Tabs()) continue;
    GroupviewTab->SetTabTitle(nextTab, title);
    TabPBNo[static_cast<size_t>(nextTab)] = m;
    titleLengths.append(static_cast<int>(title.size()));
    // A view's caption shows the readable beginning of its title.
    if (!activeCaption.isEmpty() && ReadableBeginning(title).trimmed() == activeCaption) preselect = nextTab;
    nextTab += 1;
  }

  const TabLayout layout = WorkOutTabRows(titleLengths);
  GroupviewTab->SetTabsPerRow(layout.tabsPerRow);
  if (layout.tabRows != 0) TabRows = static_cast<int16_t>(layout.tabRows);
  SetTabsOFGroupviewTab(static_cast<int16_t>(nextTab));
  SetLanguage();
  // A first pass for the layout alone, with FormLoaded still false. The values follow below, once
  // the tab to show is known.
  GroupviewTab_Click(0);
  FormLoaded = true;
  // Tab changes build pages from now on; tab 0 is current already.
  connect(GroupviewTab, &GroupTabStrip::tabChanged, this, &GroupForm::GroupviewTab_Click, Qt::UniqueConnection);
  connect(GroupviewTab, &GroupTabStrip::keyDown, this, &GroupForm::GroupviewTab_KeyDown, Qt::UniqueConnection);
  // A move to another tab builds its page through tabChanged, which is why the connection comes
  // first. When the wanted tab is current already there is no change to report, so the page is
  // built by a direct call.
  if (preselect != GroupviewTab->Tab())
    GroupviewTab->SetTab(preselect);
  else
    GroupviewTab_Click(0);
  PlaceWindow();
  QApplication::restoreOverrideCursor();
}

void GroupForm::SetTabsOFGroupviewTab(int16_t n) {
  // All tabs are hidden first, so that those beyond n do not stay visible.
  for (int tab = 0; tab < GroupviewTab->Tabs(); ++tab) GroupviewTab->SetTabVisible(tab, false);
  for (int tab = 0; tab < n && tab < GroupviewTab->Tabs(); ++tab) GroupviewTab->SetTabVisible(tab, true);
}

void GroupForm::SetLanguage() {
  if (const auto text = Lng(QStringLiteral("/GroupOverviewForm/TitelGroupForm"))) setWindowTitle(*text);
  for (QWidget* label : {lblGroup, lblGroup_SF}) SetCaption(label, QStringLiteral("/GroupOverviewForm/Group"));
  for (QWidget* label : {lblSlave, lblSlave_SF}) SetCaption(label, QStringLiteral("/GroupOverviewForm/Slave"));
  for (QWidget* label : {lblSyncSlave, lblSyncGroup}) SetCaption(label, QStringLiteral("/Sync"));
  for (QWidget* label : {lblFreezeSlave, lblFreezeGroup}) SetCaption(label, QStringLiteral("/Freeze"));
  for (int k = 0; k < 8; ++k) SetCaption(lblGroupNo[k], QStringLiteral("/No%1").arg(k + 1));
  SetCaption(cmdOK, QStringLiteral("/CmdOk"));
  SetCaption(cmdHelp, QStringLiteral("/CmdHelp"));
  SetCaption(cmdCancel, QStringLiteral("/CmdCancel"));
}

// Puts the window 200 twips right of the catalog, or at a margin of 100 from the screen's right
// edge if it would pass that. With main at 0, a window 10440 wide and a screen of 15360, a catalog
// ending at 3000 gives 3200; one ending at 6000 would reach 16640, so left becomes 15360 - 10440 -
// 100 = 4820.
QPoint GroupForm::Placement(const QRect& main, int catalogRight, const QSize& window, const QSize& screen) {
  int top = main.top() + 480;
  // Kept whole on the screen, with the same margin as on the right.
  if (top + window.height() > screen.height()) top = std::max(0, screen.height() - window.height() - 100);
  int left = main.left() + catalogRight + 200;
  if (left + window.width() > screen.width()) left = screen.width() - window.width() - 100;
  return {left, top};
}

void GroupForm::PlaceWindow() {
  const TreLLAN* main = TreLLAN::Instance();
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (main == nullptr || screen == nullptr) return;
  const QRect frame = main->frameGeometry();
  const QRect mainTwips(PixelsToTwips(frame.left()), PixelsToTwips(frame.top()), PixelsToTwips(frame.width()),
                        PixelsToTwips(frame.height()));
  // With the catalog hidden, the window is placed from the main window's left edge.
  int catalogRight = 0;
  if (main->GSDPicture != nullptr && main->GSDPicture->isVisible())
    catalogRight = PixelsToTwips(main->GSDPicture->mapTo(main, QPoint(0, 0)).x() + main->GSDPicture->width());
  // The available area leaves out the task bar, so the window's buttons are not placed behind it.
  const QRect available = screen->availableGeometry();
  const QPoint at = Placement(mainTwips, catalogRight, QSize(PixelsToTwips(width()), PixelsToTwips(height())),
                              QSize(PixelsToTwips(available.right()), PixelsToTwips(available.bottom())));
  move(TwipsToPixels(at));
}

// ---------------------------------------------------------------- the page

void GroupForm::GroupviewTab_Click(int previousTab) {
  (void)previousTab;
  // A page chosen on the tab strip leaves the focus there, so that the arrow
  // keys go on turning pages: building the page moves it to OK, and a
  // message about the page hands it to whatever the window had last.
  const bool fromStrip = focusWidget() == GroupviewTab;
  // The rows of the tab that was left go first, so that the page is laid out and filled empty. On
  // the first call there are no rows yet, which the removal has to bear.
  RemoveSlaveRows();
  LayOutPage();
  if (FormLoaded) {
    const int32_t pbNo = TabPBNo[static_cast<size_t>(std::clamp(GroupviewTab->Tab(), 0, 17))];
    // Leaves the master number as text in the shared state, set before the page is filled.
    state_.PicAllTag = QString::number(pbNo);
    SetValuesForPBNo(static_cast<int16_t>(pbNo));
  }
  // A tab stands for a master system with its master: without one (the
  // master of the project's last master system was deleted) there are no
  // groups to set, and the master's boxes stay disabled.
  for (int k = 0; k < 8; ++k) {
    state_.chkS[k]->setEnabled(NumberOfTabs > 0);
    state_.chkF[k]->setEnabled(NumberOfTabs > 0);
  }
  if (fromStrip) GroupviewTab->setFocus(Qt::OtherFocusReason);
}

// Derives every height from the table entry for TabRows, so that page, slave window and scroll bar
// agree. Two rows of tabs give a page of 5415 and a slave window of 4120. A TabRows outside 1 to 4
// has no entry and leaves the geometry as it is.
void GroupForm::LayOutPage() {
  if (TabRows < 1 || TabRows > 4) return;
  const PageLayout& l = kPageLayouts[TabRows - 1];
  picAll_ = QRect(l.left, l.top, kPageWidth, l.height);
  PicAll->setGeometry(TwipsToPixels(picAll_));
  picSlaveHeight_ = PicSlaveHeightFor(l.height);
  PicSlave->setGeometry(TwipsToPixels(QRect(0, kPicSlaveTop, kPageWidth, picSlaveHeight_)));
  SetInnerHeight(picSlaveHeight_);
  VScroll1->setGeometry(TwipsToPixels(QRect(9240, 0, kScrollWidth, picSlaveHeight_)));
}

void GroupForm::SetValuesForPBNo(int16_t PBNo) {
  page_->SetValuesForPBNo(PBNo);
}

void GroupForm::RemoveSlaveRows() {
  page_->RemoveRows();
}

GroupForm::Seam GroupForm::ForTests() const {
  // Filled by position: the order here has to follow the declaration of Seam.
  return {GroupviewTab, VScroll1,         cmdOK,   cmdCancel,       state_,       TabPBNo,   NumberOfTabs, TabRows,
          FormLoaded,   GroupWriteResult, picAll_, picSlaveHeight_, innerHeight_, innerTop_, lineTop_,     lineBottom_};
}

// Keeps the scroll offset innerTop_, so a change of height does not make the rows jump.
void GroupForm::SetInnerHeight(int twips) {
  innerHeight_ = twips;
  state_.InnerPicSlave->setGeometry(TwipsToPixels(QRect(0, innerTop_, kInnerWidth, innerHeight_)));
}

void GroupForm::SetLines(int top, int bottom) {
  lineTop_ = top;
  lineBottom_ = bottom;
  // The first line starts at top, the others at 0. The larger of the two as its end keeps its
  // height from turning negative when bottom lies above top.
  PlaceLine(LineV[0], 3720, top, 3721, std::max(top, bottom));
  for (int j = 1; j < 10; ++j) PlaceLine(LineV[j], 5280 + 480 * (j - 1), 0, 5281 + 480 * (j - 1), bottom);
  for (QWidget* line : LineV) line->setVisible(bottom > 0);
}

// ---------------------------------------------------------------- scrolling

GroupForm::ScrollRange GroupForm::ScrollRangeFor(int innerHeight, int windowHeight) {
  // Steps are a tenth and a fifth of the way, or 1 where the way is short. Rows of 8000 in a
  // window of 4120 leave 3880 to scroll, with steps of 388 and 776. With just 150 left, 150 / 200
  // is 0 and the small step is 1, while the large one is 30.
  ScrollRange range;
  range.maximum = std::max(0, innerHeight - windowHeight);
  range.smallStep = range.maximum / 200 > 0 ? range.maximum / 10 : 1;
  range.largeStep = range.maximum / 20 > 0 ? range.maximum / 5 : 1;
  return range;
}

void GroupForm::ArrangeScrollBars() {
  const ScrollRange range = ScrollRangeFor(innerHeight_, picSlaveHeight_);
  if (innerHeight_ <= picSlaveHeight_) {
    // Rows that fit are stretched to the window, so that their white ground fills it.
    SetInnerHeight(picSlaveHeight_);
    VScroll1->hide();
  } else {
    VScroll1->setGeometry(PicSlave->width() - TwipsToPixels(kScrollWidth), 0, TwipsToPixels(kScrollWidth),
                          PicSlave->height());
    VScroll1->show();
  }
  VScroll1->setSingleStep(range.smallStep);
  VScroll1->setPageStep(range.largeStep);
  // A position beyond the new maximum comes back to it, and the rows follow.
  VScroll1->setRange(0, range.maximum);
  // Called directly as well, because setRange sends no valueChanged when the position stays the
  // same, and the rows must still be put in place.
  VScroll1_Change();
}

void GroupForm::VScroll1_Change() {
  // The bar counts in twips, and the rows move against it: a value of 600 puts their top at -600.
  innerTop_ = -VScroll1->value();
  state_.InnerPicSlave->move(0, TwipsToPixels(innerTop_));
  // Before the window is shown, as during Form_Load, the focus is left alone.
  if (isVisible()) cmdOK->setFocus();
}

void GroupForm::VScroll1_Scroll() {
  VScroll1_Change();
}

bool GroupForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == VScroll1 && event->type() == QEvent::Wheel) {
    // Accepted as well as filtered, so that Qt does not offer the same turn to the parent widgets.
    // MouseWheel does the scrolling; the bar's own reaction would add to it.
    event->accept();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void GroupForm::MouseWheel(int32_t MouseKeys, int32_t Rotation, int32_t Xpos, int32_t Ypos) {
  (void)MouseKeys;
  // A turn counts just while there is something to scroll and the pointer is over the slave rows.
  if (!VScroll1->isVisible() || !PicSlave->rect().contains(PicSlave->mapFromGlobal(QPoint(Xpos, Ypos)))) return;
  constexpr int kNotch = 120;
  // Fine wheels send parts of a notch, which are collected here. Three turns of 50 make 150: one
  // notch is scrolled and 30 is kept. Division towards zero does the same backwards, where -150
  // gives -1 and keeps -30.
  wheelRest_ += Rotation;
  const int notches = wheelRest_ / kNotch;
  wheelRest_ -= notches * kNotch;
  // A positive rotation lowers the value and so shows earlier rows, one row pitch for each notch;
  // setValue keeps the result within the bar's range.
  if (notches != 0) VScroll1->setValue(VScroll1->value() - notches * kGroupRowPitch);
}

// ---------------------------------------------------------------- keys, buttons

void GroupForm::GroupviewTab_KeyDown(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  (void)modifiers;
  if (key == Qt::Key_Left || key == Qt::Key_Right) ChangeTab(this, key, GroupviewTab);
}

void GroupForm::cmdHelp_Click() {
  HelpService::Show(this, kGroupOverviewHelp);
}

// Writes no boxes, as each click has done so. It asks the engine whether the project differs now
// and marks it as edited just for a result above 0.
void GroupForm::cmdOK_Click() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const int32_t changed = PbCore::Instance().PBCORE_Project_Changed();
  QApplication::restoreOverrideCursor();
  if (changed == PBCORE_ERR_ENGINE_EXCEPTION) return;
  if (changed > 0) WriteStatus(StatusEvent::Edited);
  Unload(QDialog::Accepted);
}

void GroupForm::cmdCancel_Click() {
  // An engine exception leaves the window open; any other result, such as that of a missing
  // snapshot, closes it.
  if (PbCore::Instance().PBCORE_CancelGroupOverview() == PBCORE_ERR_ENGINE_EXCEPTION) return;
  Unload(QDialog::Rejected);
}

// Escape ends a dialog through reject, so it takes the same way back as the Cancel button.
void GroupForm::reject() {
  cmdCancel_Click();
}

void GroupForm::closeEvent(QCloseEvent* event) {
  RemoveSlaveRows();
  if (unloading_) {
    event->accept();
    return;
  }
  // The close box is Cancel; closing the project closes the window without
  // putting anything back (its master systems are leaving the engine).
  if (!ProjectGlobals().ClosingProject) {
    cmdCancel_Click();
  } else {
    unloading_ = true;
    QDialog::done(QDialog::Rejected);
  }
  event->accept();
}

void GroupForm::Unload(int result) {
  RemoveSlaveRows();
  // Set before done, so that a close event arriving from then on is accepted at once and does not
  // start Cancel after an OK.
  unloading_ = true;
  QDialog::done(result);
}

void GroupForm::showEvent(QShowEvent* event) {
  WindowRegistry::Instance().Add(this);
  QDialog::showEvent(event);
}

// ---------------------------------------------------------------- box changes

void GroupForm::chkS_Click(int k) {
  // The write takes no group number: k serves to find the box again after a refusal. Putting the
  // tick back with setChecked sends no clicked signal, so it causes no second write.
  GroupWriteResult = writes_->SetMasterSyncGroup();
  // The engine kept its set: a refused tick goes back.
  if (!GroupWriteResult && state_.chkS[k]->isChecked()) state_.chkS[k]->setChecked(false);
}

void GroupForm::chkF_Click(int k) {
  GroupWriteResult = writes_->SetMasterFreezeGroup();
  if (!GroupWriteResult && state_.chkF[k]->isChecked()) state_.chkF[k]->setChecked(false);
}

void GroupForm::chkGroup_Click(int k, int index) {
  GroupWriteResult = writes_->SetGroupForSlave(static_cast<int16_t>(index));
  const GroupSlaveRow* row = state_.SlaveRow(index);
  // Without a row for this index there is no box to put back; the write's result is kept in
  // GroupWriteResult all the same.
  if (row == nullptr) return;
  QCheckBox* box = row->chkGroup[static_cast<size_t>(k)];
  if (!GroupWriteResult && box != nullptr && box->isChecked()) box->setChecked(false);
}
