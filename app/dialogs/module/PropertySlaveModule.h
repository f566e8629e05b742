// The module properties dialog: one module of a modular slave on three
// pages, the module data (I/O type, lengths, consistency and the start
// addresses of its ranges in the master module's dual-port memory), its user
// parameter data (the shared user parameter editor on the module's own data)
// and its tags.
//
// The dialog works on the slave whose modules the calling view lists, which
// the caller makes the engine's current slave; it hands over the module's row
// with GetDataFromMainForm and then shows the dialog modally. The dialog and
// its pages select that slave again before each engine call on it: the
// monitor cycle of a bus view online moves the engine's current slave while
// the dialog is open. Every edit reaches
// the engine as it is made; OK keeps them and records the change in the
// status word, Cancel and the close box put the module back as it was. A
// dialog opened read-only writes nothing.
#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>

#include "dialogs/module/ModuleStartAddresses.h"

class ModuleDialogHost;
class ModuleTagPage;
class PropertyDialogFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class InPlaceListView;
class UserPrmEditor;

class PropertySlaveModule : public QDialog {
  Q_OBJECT

 public:
  explicit PropertySlaveModule(QWidget* parent = nullptr);
  ~PropertySlaveModule() override;

  // Loads the module of row ItemId (from 1) of the calling view's module
  // list; ModuleDescription is the row's designation, for the title.
  // Changeable False opens it read-only.
  void GetDataFromMainForm(const QString& ModuleDescription, int16_t ItemId, ModuleDialogHost* ParentForm,
                           bool Changeable);
  // Scrolls the parameter list so that `row` is the first row shown.
  void LvwScrollToRow(int row);

  // ---- Controls ----
  QTabWidget* PropertySlaveModuleTab = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;
  QPushButton* cmdHelp = nullptr;
  // Module data page.
  QLabel* lblIOType = nullptr;
  QLineEdit* txtIOTyp = nullptr;
  QGroupBox* frmInput = nullptr;
  QWidget* Picture2 = nullptr;
  QLabel* lblAddress = nullptr;
  QLabel* lblStart = nullptr;
  QLineEdit* txtStart = nullptr;
  QLabel* lblLength = nullptr;
  QLineEdit* txtLength = nullptr;
  QLabel* lblEnd = nullptr;
  QLineEdit* txtEnd = nullptr;
  QLabel* lblConsistence = nullptr;
  QLabel* lblConsistanceValue = nullptr;
  QGroupBox* frmOutput = nullptr;
  QWidget* Picture3 = nullptr;
  QLabel* lblAddressOut = nullptr;
  QLabel* lblStartOut = nullptr;
  QLineEdit* txtStartOut = nullptr;
  QLabel* lblLengthOut = nullptr;
  QLineEdit* txtLengthOut = nullptr;
  QLabel* lblEndOut = nullptr;
  QLineEdit* txtEndOut = nullptr;
  QLabel* lblConsistenceOut = nullptr;
  QLabel* lblConsistanceOutValue = nullptr;
  // User parameter page: the shared editor; its lists are the dialog's
  // SlaveModulePropertyLV and UserPrmLV.
  QWidget* Picture4 = nullptr;
  UserPrmEditor* UserPrm = nullptr;
  InPlaceListView* SlaveModulePropertyLV = nullptr;
  InPlaceListView* UserPrmLV = nullptr;
  // Tag page.
  ModuleTagPage* Tags = nullptr;

  // ---- State of the opening ----
  bool ReadOnlyMode() const { return opening_.readOnly; }
  int16_t ItemId() const { return opening_.itemId; }
  int16_t ModuleIndex() const { return opening_.moduleIndex; }
  // The engine's number of the module: ModuleIndex + 1.
  int32_t ModuleNo() const { return opening_.ModuleNo(); }
  QString TagArraySetting() const { return tagArraySetting_; }
  ModuleStartAddresses& Addresses() { return *addresses_; }

 public slots:
  void cmdOK_Click();
  void cmdCancel_Click();
  void cmdHelp_Click();
  void PropertySlaveModuleTab_Click(int PreviousTab);

 protected:
  void showEvent(QShowEvent* event) override;
  // Escape and the close box act as Cancel.
  void reject() override;

 private:
  void BuildControls();
  void BuildModuleDataPage(QWidget* page);
  void Form_Load();
  void EnableControls();
  void SetLanguagePropertySlaveModule();
  void AddHelp();
  void ShowIOTypeAndConsistency();
  // The enabled state of one direction's frame, boxes and labels.
  void EnableDirection(int direction, bool enabled);
  void SetTabStops(int page);
  void Unload();

  std::unique_ptr<PropertyDialogFrame> frame_;
  std::unique_ptr<ModuleStartAddresses> addresses_;
  ModuleOpening opening_;
  QString tagArraySetting_;
  bool unloading_ = false;
  // Texts kept from the language document for the opening.
  std::array<QString, 4> ioTypeTexts_;       // empty, input, output, in/out
  std::array<QString, 4> consistencyTexts_;  // none, byte, word, module
  QString tagNameText_;
  QString undefinedText_;
  QString inputOutOfRangeText_;
  QString inputText_;
};

// Installs the dialog as the bus views' opener of a module's properties.
void InstallModuleProperties();
