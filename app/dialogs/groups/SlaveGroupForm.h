// The group assignment of one slave: the master system's eight SYNC and eight
// FREEZE groups read-only, whether the slave's device supports SYNC and
// FREEZE, and the slave's membership of groups 1 to 8 as check boxes. Every
// change of a box goes to the engine at once; Cancel and the close box write
// the set found at opening back. Works on the slave at the address it is
// given, which it makes the engine's current slave before each read and
// write: the monitor cycle of a bus view online moves the current slave on
// while the dialog is open.
#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>

#include "dialogs/DialogEngine.h"

class QCheckBox;
class QLabel;
class QPushButton;

class SlaveGroupForm : public QDialog {
  Q_OBJECT

 public:
  explicit SlaveGroupForm(QWidget* parent = nullptr);

  // Fills the dialog for the slave at SlaveAddress of master system PBNo,
  // shows it modally and returns when it has closed; the result is the
  // slave's set as read at opening (empty when the read failed).
  QString GetDataFromMainForm(int16_t PBNo, int16_t SlaveAddress, const QString& SlaveName, int16_t Sync,
                              int16_t Freeze, bool Changeable);
  // The filling alone (GetDataFromMainForm without showing the dialog).
  void Load(int16_t PBNo, int16_t SlaveAddress, const QString& SlaveName, int16_t Sync, int16_t Freeze,
            bool Changeable);

  std::array<QCheckBox*, 8> chkS{};
  std::array<QCheckBox*, 8> chkF{};
  std::array<QCheckBox*, 8> chkG{};
  std::array<QLabel*, 8> Label{};
  QLabel* lblGroup = nullptr;
  QLabel* lblSync = nullptr;
  QLabel* lblFreeze = nullptr;
  QLabel* lblSlave = nullptr;
  QCheckBox* chkSync = nullptr;
  QCheckBox* chkFreeze = nullptr;
  QLabel* chkSyncLabel = nullptr;
  QLabel* chkFreezeLabel = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;
  QPushButton* cmdHelp = nullptr;

  bool IsReadOnly() const { return isReadOnly_; }
  QString OriginalGroupSet() const { return originalGroupSet_; }
  bool GroupWriteResult() const { return groupWriteResult_; }

  // Where the dialog stands (twips): over the bus area of the main window,
  // kept inside the screen's right edge.
  static QPoint Placement(const QRect& mainTwips, int catalogLeft, int catalogWidth, int dialogWidth, int screenWidth);

 public slots:
  void cmdOK_Click();
  void cmdCancel_Click();
  void cmdHelp_Click();
  void chkG_Click(int i);

 protected:
  // Escape and the close box act as Cancel.
  void reject() override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void SetLanguage();
  void EnableControls();
  bool SetGroupForSlave();
  void WriteBack();
  void Done(int result);

  int32_t pbNumber_ = 0;
  DialogSlave slave_;
  bool isReadOnly_ = false;
  QString captionPrefix_;
  QString originalGroupSet_;
  bool groupWriteResult_ = false;
};
