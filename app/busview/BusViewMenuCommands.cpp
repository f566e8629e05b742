// The bus view's Help, Option, Tools, View and Windows menus. Their commands
// act on the whole program: the help window, the language of every window,
// the device catalog, the main window's bars and panel, and the arrangement
// of the views inside the main window.
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>

#include "busview/BusViewForm.h"
#include "busview/BusViewMenus.h"
#include "busview/StationEngine.h"
#include "busview/StationSelection.h"
#include "catalog/CatalogRules.h"
#include "dialogs/groups/GroupForm.h"
#include "mainwindow/BusViewSeam.h"
#include "mainwindow/HelpSeam.h"
#include "mainwindow/TreLLAN.h"
#include "online/BusDPRAddressOverviewForm.h"
#include "online/MonitorModifyAddressesForMaster.h"
#include "project/ProjectBusView.h"
#include "services/GsdViewer.h"
#include "services/Languages.h"
#include "services/MessageBoxes.h"
#include "services/OutsideText.h"
#include "services/PbCore.h"
#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"
#include "services/WindowRegistry.h"

namespace {

constexpr int kContentTopic = 90;
constexpr int kGettingStartedTopic = 94;
// Marks the window entries the Windows menu lists below its window-list item.
const char* const kWindowEntryProperty = "BusViewWindowEntry";

// The GSD file of the selected station: the master's from the master system,
// a slave's after making it the engine's current slave. Empty when no station
// is selected or the engine cannot name the file.
QString SelectedStationGsd(BusViewForm& view) {
  const int16_t selected = view.Selection().Selected();
  if (!view.PictureInUse(selected)) return {};
  const StationPicture* picture = view.Picture(selected);
  if (picture == nullptr || !picture->tag) return {};
  PbCore& core = PbCore::Instance();
  if (picture->tag->IsMaster()) {
    int32_t station = 0;
    if (core.PBCORE_GetMaster(view.PBNo(), &station, EngineBlanks()) < 0) return {};
    // "name@file": the file follows the last "@", as a name may hold one.
    const auto master = SplitNameAndFile(core.TransferText());
    return master ? master->file : QString();
  }
  const int32_t rc = core.PBCORE_SetActiveSlave(view.PBNo(), picture->tag->address);
  // The viewer still opens, with the engine's current slave.
  if (rc < 0 && rc != PBCORE_ERR_ENGINE_EXCEPTION)
    MsgBox(LngText("/Error/ErrSetActiveSlave"), MsgExclamation, LngText("/Error/ErrorGeneral"));
  if (core.PBCORE_GetSetSlaveProperty(SLAVE_GSDFILENAME, PBCORE_PROPERTY_GET, EngineBlanks()) < 0) return {};
  return core.TransferText();
}

// A view option of the main window, switched by the main window's own
// command as this view's check mark stands.
void ToggleViewOption(QAction* mine, QAction* mains, void (TreLLAN::*command)(), bool TreLLAN::*flag) {
  TreLLAN* main = TreLLAN::Instance();
  if (main == nullptr || mine == nullptr || mains == nullptr) return;
  mains->setChecked(mine->isChecked());
  (main->*command)();
  mine->setChecked(main->*flag);
}

void Arrange(int code) {
  if (TreLLAN* main = TreLLAN::Instance(); main && main->MdiArea) ArrangeMdiArea(*main->MdiArea, code);
}

}  // namespace

void ArrangeMdiArea(QMdiArea& area, int code) {
  if (code == 0) {
    CascadeMdiFrames(area);
    return;
  }
  const QRect space = area.viewport()->rect();
  const QList<QMdiSubWindow*> windows = area.subWindowList(QMdiArea::CreationOrder);
  if (code == 3) {
    // Icons left to right along the bottom edge, a new row above when full.
    int x = 0;
    int bottom = space.bottom() + 1;
    for (QMdiSubWindow* window : windows) {
      if (window->isHidden() || !window->isMinimized()) continue;
      if (x > 0 && x + window->width() > space.width()) {
        x = 0;
        bottom -= window->height();
      }
      window->move(x, bottom - window->height());
      x += window->width();
    }
    return;
  }
  QList<QMdiSubWindow*> normal;
  for (QMdiSubWindow* window : windows) {
    if (!window->isHidden() && !window->isMinimized()) normal << window;
  }
  if (normal.isEmpty()) return;
  const int count = static_cast<int>(normal.size());
  const bool stacked = code == 1;
  // One above the other, each as wide as the area, or side by side, each as
  // high as it. A window keeps its smallest size: where the area has too
  // little room for all of them at that size, they overlap, and the last
  // one still ends at the area's edge.
  const int room = stacked ? space.height() : space.width();
  int extent = room / count;
  for (QMdiSubWindow* window : normal) {
    if (window->isMaximized()) window->showNormal();
    const QSize least = window->minimumSize();
    extent = std::max(extent, stacked ? least.height() : least.width());
  }
  extent = std::min(extent, room);
  const int step = count > 1 ? std::min(extent, (room - extent) / (count - 1)) : 0;
  for (int i = 0; i < count; ++i) {
    if (stacked)
      normal[i]->setGeometry(0, i * step, space.width(), extent);
    else
      normal[i]->setGeometry(i * step, 0, extent, space.height());
  }
}

namespace BusViewMenus {

void MenuProfibusDPRAddressOverview_Click(BusViewForm&) {
  BusDPRAddressOverviewForm::ShowModal();
}

void MenuProfibusGroupOverview_Click(BusViewForm&) {
  GroupForm::ShowModal(TreLLAN::Instance());
}

void MenuTargetSystemObjectPropertyOnline_Click(BusViewForm& view) {
  if (view.Selection().Selected() != 0) view.ProfibusPicPopUpOnlineProperty_Click();
}

void MenuHelpContent_Click(BusViewForm& view) {
  ShowHelpTopic(&view, kContentTopic);
}

void MenuHelpGettingStarted_Click(BusViewForm& view) {
  ShowHelpTopic(&view, kGettingStartedTopic);
}

void MenuHelpAbout_Click(BusViewForm&) {
  ShowAboutWindow(nullptr);
}

void MenuOptionLanguage_Click(BusViewForm& view, int n) {
  SwitchLanguage(view, n);
}

void MenuToolsGSDViewer_Click(BusViewForm& view) {
  const TreLLAN* main = TreLLAN::Instance();
  const QString gsd = SelectedStationGsd(view);
  // The name comes from the project: only a plain file name inside the
  // catalog folder is opened.
  QString file;
  if (main != nullptr && !gsd.isEmpty() && IsPlainBaseName(gsd)) file = main->GSDPath + QLatin1Char('/') + gsd;
  OpenGsdFileInViewer(file);
}

void MenuToolsInstallNewGSDFile_Click(BusViewForm&) {
  if (TreLLAN* main = TreLLAN::Instance()) main->ToolsInstallNewGSD_Click(1, QString());
}

void MenuViewToolbar_Click(BusViewForm&, BusViewParts& parts) {
  const TreLLAN* main = TreLLAN::Instance();
  if (main == nullptr) return;
  ToggleViewOption(parts.MenuViewToolbar, main->MenuViewToolbar, &TreLLAN::MenuViewToolbar_Click,
                   &TreLLAN::Sel_Toolbar);
}

void MenuViewStatusbar_Click(BusViewForm&, BusViewParts& parts) {
  const TreLLAN* main = TreLLAN::Instance();
  if (main == nullptr) return;
  ToggleViewOption(parts.MenuViewStatusbar, main->MenuViewStatusbar, &TreLLAN::MenuViewStatusbar_Click,
                   &TreLLAN::Sel_Statusbar);
}

void MenuViewDeviceCatalog_Click(BusViewForm&, BusViewParts& parts) {
  const TreLLAN* main = TreLLAN::Instance();
  if (main == nullptr) return;
  ToggleViewOption(parts.MenuViewDeviceCatalog, main->MenuViewDeviceCatalog, &TreLLAN::MenuViewDeviceCatalog_Click,
                   &TreLLAN::Sel_DeviceCatalog);
}

void MenuWindowsCascade_Click(BusViewForm&) {
  Arrange(0);
}

void MenuWindowsSplitHorizontal_Click(BusViewForm&) {
  Arrange(1);
}

void MenuWindowsSplitVertical_Click(BusViewForm&) {
  Arrange(2);
}

void MenuWindowsArrangeIcons_Click(BusViewForm&) {
  Arrange(3);
  for (QWidget* window : WindowRegistry::Instance().Windows()) {
    const auto* busView = dynamic_cast<const BusViewWindow*>(window);
    if (busView == nullptr || !busView->IsSetUp()) continue;
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget())) frame->showMinimized();
  }
  // Minimized, the views line up as icons.
  Arrange(3);
}

void MenuWindows_Click(BusViewForm&, BusViewParts& parts) {
  QMenu* menu = parts.MenuWindows;
  for (QAction* action : menu->actions()) {
    if (!action->property(kWindowEntryProperty).toBool()) continue;
    menu->removeAction(action);
    action->deleteLater();
  }
  TreLLAN* main = TreLLAN::Instance();
  if (main == nullptr || main->MdiArea == nullptr) return;
  QMdiArea* area = main->MdiArea;
  int number = 0;
  for (QMdiSubWindow* frame : area->subWindowList(QMdiArea::CreationOrder)) {
    const auto* busView = dynamic_cast<const BusViewWindow*>(frame->widget());
    if (frame->isHidden() || busView == nullptr || !busView->IsSetUp()) continue;
    ++number;
    const QString title = NameCaption(frame->widget()->windowTitle(), menu->font());
    auto* entry = new QAction(QStringLiteral("&%1 %2").arg(number).arg(title), menu);
    entry->setProperty(kWindowEntryProperty, true);
    entry->setCheckable(true);
    entry->setChecked(frame == area->currentSubWindow());
    const QPointer<QMdiSubWindow> target(frame);
    QObject::connect(entry, &QAction::triggered, area, [area, target] {
      if (target) area->setActiveSubWindow(target);
    });
    menu->addAction(entry);
  }
}

}  // namespace BusViewMenus
