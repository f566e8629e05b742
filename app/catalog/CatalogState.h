// What the catalog's collaborators share: the main window it works in, the
// tree and panel controls it took over, the remembered nodes and the folders
// of the last install. The catalog object owns it and hands it to its
// collaborators; nothing else reaches it (tests through the catalog's seam).
#pragma once

#include <QSet>
#include <QString>

#include <array>
#include <cstdint>

class CatalogBusView;
class GsdInstallReport;
class QLabel;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class TreLLAN;

struct CatalogState {
  TreLLAN* main = nullptr;
  QTreeWidget* tree = nullptr;
  QSplitter* splitter = nullptr;
  // The panel's collapse handle over the folder label's right end.
  QLabel* GSDLabel = nullptr;
  std::array<QString, 257> CategoryCaptions{};
  bool rebuilding = false;
  QTreeWidgetItem* TVRootNode = nullptr;
  QTreeWidgetItem* TVNewDeviceNode = nullptr;
  QTreeWidgetItem* GSDPopUpNode = nullptr;
  // While an install of several files runs: where their outcomes go.
  GsdInstallReport* report = nullptr;
  // The engine's warning on the file installed last (a slave's file that
  // contradicts itself, or a master module's file that lacks its area sizes,
  // installed all the same); empty when it had none.
  QString installWarning;
  // The master files (their names in capitals) installed with a warning:
  // the only warning a master's file gets is that it lacks an area size,
  // and no master is added from such a file.
  QSet<QString> filesWithoutMaster;
  QString InstallGSDDir;
  QString GSDInstallDir;
  int16_t GSDSplitMoving = 0;
};

// What the collaborators ask of the catalog object itself.
class CatalogHost {
 public:
  virtual ~CatalogHost() = default;
  // Takes over the main window's catalog panel: the tree's and the panel's
  // events come to the catalog from then on. Once per main window.
  virtual void Attach(TreLLAN& main) = 0;
  // The active bus view (the frame's current child window) as a catalog
  // target; nullptr when there is none.
  virtual CatalogBusView* ActiveBusView() const = 0;
};
