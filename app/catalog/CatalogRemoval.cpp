// Removing an installed GSD file: engine entry, catalog file, device picture
// and the catalog nodes that become empty.
#include "catalog/CatalogRemoval.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidget>

#include "catalog/CatalogBusView.h"
#include "catalog/CatalogFiles.h"
#include "catalog/CatalogRules.h"
#include "catalog/CatalogTreeBuilder.h"
#include "catalog/TreLLANCatalog.h"
#include "mainwindow/TreLLAN.h"
#include "project/ProjectLoading.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/Pictures.h"
#include "services/TrellanXml.h"

namespace {

constexpr QChar kCR = QChar(13);

}  // namespace

bool CatalogRemoval::PictureSharedByOtherGsd(const QString& pictureName, const QString& exceptName) {
  // Every file of the catalog folder that the engine has installed and that
  // names the same picture keeps it.
  return !OtherInstalledFilesWhere(state_.main->GSDPath, exceptName, 7, pictureName, Qt::CaseInsensitive).isEmpty();
}

void CatalogRemoval::GSDPopUpDeinstallGSDFile_Click(TreLLAN& main) {
  host_.Attach(main);
  if (state_.rebuilding || state_.GSDPopUpNode == nullptr) return;
  const QStringList fields = SplitTag(state_.GSDPopUpNode->data(0, kRoleTag).toString());
  if (fields.size() < 2) return;
  const QString name = fields[1];
  if (!IsPlainBaseName(name)) return;
  if (MsgBox(name + kCR + LngText("/Question/DeinstallGSD"), MsgYesNo | MsgQuestion,
             LngText("/Question/DeinstallGSDTitle")) != MsgAnsYes)
    return;
  // The question ran the event loop: the node may have gone meanwhile.
  if (state_.GSDPopUpNode == nullptr) return;

  PbCore& core = PbCore::Instance();
  QString pictureName;
  const int32_t type = core.PBCORE_SetCurrentGSD_GetTreeViewPath(name);
  if (type == PBCORE_ERR_ENGINE_EXCEPTION) return;
  if (type == 0) {
    const int32_t rc = core.PBCORE_GetGSDProperty(7, QString());
    if (rc == PBCORE_ERR_ENGINE_EXCEPTION) return;
    if (rc == 1 && core.TransferLength() >= 0) pictureName = core.TransferText();
  }
  // The master entry of the file's model may stand for other files too.
  QString masterModel;
  if (type == 1 && core.PBCORE_GetGSDProperty(3, QString()) == 1) masterModel = core.TransferText();

  const int32_t rc = core.PBCORE_DeInstall(name);
  if (rc == PBCORE_ERR_ENGINE_EXCEPTION) return;
  if (rc < 0) {
    ShowDeInstallRefused(name, rc, LngText("/Question/DeinstallGSDTitle"));
    return;
  }

  // A picture name from the GSD file names a file of the picture folder only;
  // a picture that another installed GSD file names stays.
  if (IsPlainBaseName(pictureName) && !PictureSharedByOtherGsd(pictureName, name)) {
    for (const char* extension : {".bmp", ".dib", ".gif", ".jpeg"}) {
      const QString path = main.TrellanBitmapPath + QLatin1Char('/') + pictureName + QLatin1String(extension);
      if (TestPicturePath(path)) {
        RemoveCatalogFile(path);
        break;
      }
    }
  }
  const QString gsdFile = main.GSDPath + QLatin1Char('/') + name;
  RemoveCatalogFile(gsdFile);
  treeBuilder_.DeleteNodeAndEmptyParents(state_.GSDPopUpNode);
  state_.filesWithoutMaster.remove(name.toUpper());
  if (!masterModel.isEmpty()) treeBuilder_.PlaceMastersOfModel(masterModel);
  // The engine brings an open project in line with the catalog left.
  ShowCatalogChangeInBusViews();
  ShowCatalogChangeNotes();
}
