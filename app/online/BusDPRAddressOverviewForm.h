// The address overview: for every master system of the project one tab with
// the master's station address and name and the input and output ranges that
// each slave occupies in the master module's memory. It reads the engine's
// project model and changes nothing; every change of tab reads the engine
// again.
#pragma once

#include <QDialog>

#include <array>
#include <cstdint>

class QLabel;
class QPushButton;
class QTabBar;
class QTreeWidget;
class QWidget;

class BusDPRAddressOverviewForm : public QDialog {
  Q_OBJECT

 public:
  explicit BusDPRAddressOverviewForm(QWidget* parent = nullptr);
  ~BusDPRAddressOverviewForm() override;

  // The Profibus menu's command: builds the window, shows it modally and
  // destroys it when it closes.
  static void ShowModal();

  // The tab strip (one tab per master system) and the controls that all tabs
  // share.
  QWidget* BusOverViewFrame = nullptr;
  QTabBar* BusOverViewTab = nullptr;
  QTreeWidget* BusOverViewLV = nullptr;
  QLabel* lblMasterAddr = nullptr;
  QLabel* lblMasterAddrValue = nullptr;
  QLabel* lblMasterName = nullptr;
  QLabel* lblMasterNameValue = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdHelp = nullptr;

  // The master system number (1 to 16) that each tab shows.
  std::array<int32_t, 18> TabMasterNo{};
  // Master systems accepted by the last load.
  int16_t TabCount = 0;

 private slots:
  void BusOverViewTab_Click(int index);
  void cmdOK_Click();
  void cmdHelp_Click();

 private:
  void Form_Load();
  void InsertData(int32_t masterNo);
  void SetLanguage();
  void PlaceBesideCatalog();
};
