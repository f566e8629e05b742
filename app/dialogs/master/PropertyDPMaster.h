// The master properties dialog: name, comment and bus-view title, station
// address, baud rate, bus profile, hot standby, sync and freeze groups, the
// master module's memory layout and the bus parameters of one master system.
//
// It works on the engine's live master record: opening an editable dialog
// takes the engine's undo point, most fields are written the moment they
// change, OK writes the rest and updates the bus view, and every other close
// restores the undo point. A dialog for a master that may not be changed
// shows everything and writes nothing.
//
// One object serves every opening (Instance()); its controls are made anew at
// each opening. The pages' concerns live in collaborators: the bus
// parameters and times, the Profibus page (baud rate, address, profile), hot
// standby, and accepting or cancelling.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "dialogs/DialogEngine.h"
#include "dialogs/master/MasterEngine.h"
#include "project/ChangeNotes.h"

class MasterAccept;
class MasterBusParameters;
class MasterDialogHost;
class MasterHotStandby;
class MasterProfibusPage;
class QCheckBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class ValidatingLineEdit;

class PropertyDPMaster : public QDialog {
  Q_OBJECT

 public:
  explicit PropertyDPMaster(QWidget* parent = nullptr);
  ~PropertyDPMaster() override;

  // The one dialog of the run (made on first use).
  static PropertyDPMaster& Instance();
  // Opens the dialog for the master of a bus view and shows it modally.
  static void OpenFor(MasterDialogHost& host, int16_t PBN, int16_t Index, int32_t MasterAddress, const QString& gsd,
                      int16_t Changeable);

  // Takes over the context of the calling bus view and fills the dialog. The
  // caller then shows it (modally).
  void GetDataFromMainForm(int16_t PBN, int16_t Index, MasterDialogHost* ParentForm, int32_t MasterAddress,
                           const QString& gsd, int16_t Changeable);
  void ReArrangeProfibusAddressSelector();
  // The selected bus profile 0 to 3 (-1: none).
  int16_t GetSelectedProfile() const;
  // The master has hot standby while the profile list shows a profile that
  // does not allow it: the dialog shows what the project holds and writes
  // neither until the user chooses a way on.
  bool HotStandbyProfileClash() const;
  // The profile list offers the two profiles of a hot-standby master, not
  // every profile.
  bool ShowsHotStandbyProfiles() const;
  // The selected baud rate in kbit/s (0: none).
  double GetBaudrateKBit() const;

  // ---- Dialog state ----
  int32_t PBN = 0;
  int16_t PictureIndex = 0;
  MasterDialogHost* ParentForm = nullptr;
  int32_t OpenedMasterAddress = 0;
  int32_t MasterAddress = 0;
  bool ReadOnlyMode = true;
  bool DataLoaded = false;
  int16_t LastRequestedAddress = -1;
  QString BusViewTitle;
  QString MasterName;
  QString MasterComment;
  // The texts as read at opening: OK writes them back unedited as they were.
  OpenedText OpenedTitle, OpenedName, OpenedComment;
  int16_t OpenedProfile = 0;
  int16_t CurrentProfile = -1;
  int16_t PreviousProfile = -1;
  int16_t BaudrateCode = -1;
  int16_t BaudrateListIndex = -1;
  std::optional<int16_t> OpenedBaudrateIndex;
  int16_t MasterAddrListIndex = 0;
  std::optional<int16_t> OpenedMasterAddrIndex;
  QStringList BusParFields;
  bool UserDefinedReload = false;
  int16_t BusParEditable = 0;
  QString ByteText, WordText, MotorolaText, IntelText;
  QString SingleMasterText, DPFMSMasterText, MultiMasterDPText, UserDefinedText;
  MasterEngine::Times Calc;
  // Hot-standby settings read at opening.
  int16_t HsbySwitchoverDefault = 0;
  std::array<int16_t, 10> HsbyWdFactors{};
  QString MasterPicture, HotMasterPicture;

  MasterEngine Engine;

  // ---- Controls (made anew at every opening) ----
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;
  QPushButton* cmdHelp = nullptr;
  QTabWidget* PropertiesDPMasterTab = nullptr;
  // Page 0
  QLabel *lblName = nullptr, *lblComment = nullptr, *lblBusViewCaption = nullptr;
  QLineEdit* txtName = nullptr;
  QPlainTextEdit* txtComment = nullptr;
  QLineEdit* txtTitelBusViewValue = nullptr;
  QGroupBox* frmDPR = nullptr;
  QLabel *lblDPR_AdressingMode = nullptr, *lblDPR_AdressingModeValue = nullptr, *lblStorageFormat = nullptr,
         *lblStorageFormatValue = nullptr, *lblDPROffsetInput = nullptr, *lblDPROffsetInputValue = nullptr,
         *lblLengthInput = nullptr, *lblLengthInputValue = nullptr, *lblDPROffsetOutput = nullptr,
         *lblDPROffsetOutputValue = nullptr, *lblLengthOutput = nullptr, *lblLengthOutputValue = nullptr;
  // Page 1
  std::array<QLabel*, 8> lblGroup{};
  std::array<QCheckBox*, 8> chkSync{};
  std::array<QCheckBox*, 8> chkFreeze{};
  // Page 2
  QGroupBox* frmInterface = nullptr;
  QCheckBox* CheckHotStandby = nullptr;
  QLabel *lblAddress = nullptr, *lblBaudrate = nullptr, *lblProfile = nullptr, *HSBYLabel = nullptr,
         *HSBYScale = nullptr;
  ValidatingLineEdit* txtBusAddr = nullptr;
  QListWidget* lstMasterAddr = nullptr;
  QListWidget* lstBaudrate = nullptr;
  // Below the lists: the rate the master holds is one that a station (or
  // the master) does not support, with the way on; hidden otherwise.
  QWidget* BaudrateNote = nullptr;
  QLabel* lblBaudrateNote = nullptr;
  QListWidget* lstProfile = nullptr;
  // Below the lists: the master has hot standby under a profile that does
  // not allow it (a project file holds it so), with the ways on; hidden
  // otherwise.
  QWidget* ProfileNote = nullptr;
  QLabel* lblProfileNote = nullptr;
  ValidatingLineEdit* HSBYTimeText = nullptr;
  QPushButton* HSBYDefault = nullptr;
  // Page 3
  QGroupBox* frmBusParameter = nullptr;
  ValidatingLineEdit *txtTslot = nullptr, *txtTsdrMin = nullptr, *txtTsdrMax = nullptr, *txtTset = nullptr,
                     *txtTqui = nullptr, *txtGap = nullptr, *txtRetryLimit = nullptr, *txtHSA = nullptr,
                     *txtDeltaTtr = nullptr, *txtWatchdogValue = nullptr;
  QCheckBox* chkRepeater = nullptr;
  QPushButton* cmdRecalculate = nullptr;
  QLabel *lblTslot = nullptr, *lblTsdrMin = nullptr, *lblTsdrMax = nullptr, *lblTset = nullptr, *lblTqui = nullptr,
         *lblGap = nullptr, *lblRetrylimit = nullptr, *lblHSA = nullptr, *lblDeltaTtr = nullptr, *lblWatchdog = nullptr,
         *lblTid1 = nullptr, *lblTid2 = nullptr, *lblTrdy = nullptr, *lblTtr = nullptr, *lblTotalTtr = nullptr,
         *lblResult1 = nullptr, *lblSum = nullptr, *lblMs1 = nullptr, *lblMs3 = nullptr, *Label1 = nullptr,
         *Label2 = nullptr;
  std::array<QLabel*, 12> lblBitTime{};
  QLabel *lblTid1Value = nullptr, *lblTid2Value = nullptr, *lblTrdyValue = nullptr, *lblTtrValue = nullptr,
         *lblTotalTtrValue = nullptr, *lblTotalTtrValueMs = nullptr, *lblWatchdogValueMin = nullptr,
         *lblWatchdogValueSec = nullptr, *lblWatchdogValueMsec = nullptr, *lblWatchdogValueMS = nullptr;

  // ---- Shared by the collaborators ----
  // An information, critical or question box of language texts; the text and
  // title are the keys' texts followed by the suffixes. No box (answer 0)
  // when a key is missing.
  int Box(const char* promptKey, const QString& promptSuffix, const char* titleKey, const QString& titleSuffix,
          int style);
  int Box(const char* promptKey, const char* titleKey, int style) { return Box(promptKey, {}, titleKey, {}, style); }
  // A number as a regional text with two decimals.
  static QString RegionalTwoDecimals(double value);
  // The station picture title of the master: "(address) " and the name.
  static QString PictureTitle(int32_t address, const QString& name, int maxNameLength);

  MasterBusParameters& BusParameters() { return *bp_; }
  MasterProfibusPage& ProfibusPage() { return *pb_; }
  MasterHotStandby& HotStandby() { return *hs_; }
  MasterAccept& Accept() { return *ac_; }

  // ---- Handlers ----
  void PropertiesDPMasterTab_Click(int PreviousTab);
  void PropertiesDPMasterTab_KeyDown(int KeyCode);
  void cmdOK_Click();
  void cmdCancel_Click();
  void cmdHelp_Click();
  void SetMasterGroupSync(QCheckBox* box);
  void SetMasterGroupFreeze(QCheckBox* box);

  // Closes the window after OK or Cancel (no further undo).
  void Unload();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Form_Load();
  void BuildControls();
  void BuildCommonPage();
  void BuildMemoryLayoutFrame(QWidget* page0);
  void BuildGroupPage();
  void BuildProfibusPage();
  void BuildBusParameterPage();
  void BuildBusResultColumn(QGridLayout* grid3, int leftRows);
  void BuildButtons(QVBoxLayout* root);
  void SetKeyboardOrder();
  void AddHelp();
  void SetLanguagePropertyDPMaster(const QString& languageName);
  void SetGroupFlags(int32_t id, const std::array<QCheckBox*, 8>& boxes, QCheckBox* changed, const char* errorKey);
  void ReadMemoryLayout();
  void ReadNamesAndComment();
  void ReadProfileAndBaudrate();
  void FinishOpening();
  void ReadGroupFlags(int32_t id, const std::array<QCheckBox*, 8>& boxes, const char* errorKey);
  void PlaceOverBusView();

  QWidget* content_ = nullptr;
  std::unique_ptr<MasterBusParameters> bp_;
  std::unique_ptr<MasterProfibusPage> pb_;
  std::unique_ptr<MasterHotStandby> hs_;
  std::unique_ptr<MasterAccept> ac_;
  bool unloading_ = false;
  // From the undo point to OK or Cancel: the notes of the dialog's changes
  // show at its OK, and its Cancel takes them back with the changes.
  std::optional<ChangeNotesHeld> notesHeld_;
};
