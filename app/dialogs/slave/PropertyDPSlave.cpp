#include "dialogs/slave/PropertyDPSlave.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTabWidget>

#include <algorithm>
#include <vector>

#include "dialogs/DialogControls.h"
#include "dialogs/DialogEngine.h"
#include "dialogs/PropertyDialogFrame.h"
#include "dialogs/groups/SlaveGroupForm.h"
#include "dialogs/slave/SlaveAddressList.h"
#include "dialogs/slave/SlaveDialogHost.h"
#include "dialogs/slave/SlaveDpv1Page.h"
#include "dialogs/userprm/InPlaceListView.h"
#include "dialogs/userprm/UserPrmEditor.h"
#include "mainwindow/TreLLAN.h"
#include "pbcore.h"
#include "services/AppGlobals.h"
#include "services/Conversions.h"
#include "services/CutText.h"
#include "services/ErrorDef.h"
#include "services/Help.h"
#include "services/MessageBoxes.h"
#include "services/OutsideText.h"
#include "services/PbCore.h"
#include "services/PbCoreMarks.h"
#include "services/Registry.h"
#include "services/RowSelection.h"
#include "services/StationGsd.h"
#include "services/TextInputFilter.h"
#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"
#include "services/WindowRegistry.h"

namespace {

// GSD keywords the general page shows.
enum GsdId : int32_t {
  kVendorName = 2,
  kModelName = 3,
  kSlaveFamily = 4,
  kFreezeModeSupp = 8,
  kSyncModeSupp = 9,
  kDpv1Slave = 12,
  kMaxBaudrateText = 54,
};

constexpr int kDialogHelp = 218;
constexpr int kGeneralHelp = 219;
constexpr int kParameterHelp = 221;
constexpr int kDpv1Help = 222;

// Device categories by the main family number of the GSD file.
constexpr std::array<const char*, 14> kFamilyKeys = {"/MDIForm/General", "/MDIForm/Drives",  "/MDIForm/SwitchingDevice",
                                                     "/MDIForm/IO",      "/MDIForm/Valves",  "/MDIForm/Controller",
                                                     "/MDIForm/HMI",     "/MDIForm/Encoder", "/MDIForm/NC",
                                                     "/MDIForm/Gateway", "/MDIForm/PLCs",    "/MDIForm/IdentSystems",
                                                     "/MDIForm/PA",      "/MDIForm/Other"};

PropertyDPSlave::GroupDialogOpener& GroupOpener() {
  static PropertyDPSlave::GroupDialogOpener opener;
  return opener;
}

// After a write the engine refused: the program's words, then the engine's
// reason (a rule of the GSD file or of the bus names the station and value).
void ShowEngineMessage(const char* key) {
  MsgBox(ErrorDef_WithEngineReason(LngText(key)), MsgInformation, LngText("/Error/ErrorGeneral"));
}

// The list shows an item without its leading tab, which a list of ours would
// draw as a wide gap: the blanks alone keep the addresses right-aligned and
// in numeric order.
QString AddressListText(int32_t address) {
  return AddressItemText(address).mid(1);
}

bool MonitorModeOn() {
  const TreLLAN* main = TreLLAN::Instance();
  return main != nullptr && main->MonitorModify;
}

}  // namespace

void PropertyDPSlave::SetGroupDialogOpenerForTests(GroupDialogOpener opener) {
  GroupOpener() = std::move(opener);
}

PropertyDPSlave::PropertyDPSlave(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("PropertyDPSlave"));
  setWindowTitle(QStringLiteral("Slave Properties"));
  setFixedSize(TwipsToPixels(QSize(9165, 5970)));
  BuildControls();
  Form_Load();
}

PropertyDPSlave::~PropertyDPSlave() = default;

void PropertyDPSlave::BuildControls() {
  frame_ = std::make_unique<PropertyDialogFrame>(
      *this, "PropertyDPSlaveTab", QRect(60, 60, 9045, 5220),
      std::initializer_list<PropertyDialogFrame::Page>{
          {"GeneralPage", "General"}, {"ParameterPage", "Parameter Assignment"}, {"Dpv1Page", "DPV1"}});
  PropertyDPSlaveTab = frame_->Tabs();
  QWidget* general = frame_->PageAt(0);
  QWidget* parameters = frame_->PageAt(1);
  QWidget* dpv1 = frame_->PageAt(2);
  BuildGeneralPage(general);
  Dpv1 = new SlaveDpv1Page(dpv1);
  Dpv1->setObjectName(QStringLiteral("Dpv1"));
  Dpv1->setGeometry(TwipsToPixels(QRect(0, 0, 8985, 4800)));
  Dpv1->SetSlave(&slave_);
  Picture7 = MakeControl<QWidget>(parameters, "Picture7", QRect(0, 0, 8985, 4800));
  UserPrm = new UserPrmEditor(UserPrmEditor::Setup{}, Picture7);
  UserPrm->setGeometry(TwipsToPixels(QRect(60, 60, 8865, 4680)));
  UserPrm->SetSlave(&slave_);
  // The parameter bytes carry the DP-V1 status: the page follows them.
  connect(UserPrm, &UserPrmEditor::BytesRebuilt, this, [this] {
    if (isDpv1Slave_) Dpv1->GetDPV1DataFromDll();
  });
  connect(UserPrm, &UserPrmEditor::ButtonsMayEnable, this, [this] {
    for (QPushButton* b : {cmdOK, cmdHelp, cmdCancel}) b->setEnabled(true);
  });

  frame_->MakeButtons(6660, 7920);
  cmdOK = frame_->Ok();
  cmdCancel = frame_->Cancel();
  cmdHelp = frame_->Help();

  connect(cmdOK, &QPushButton::clicked, this, &PropertyDPSlave::cmdOK_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &PropertyDPSlave::cmdCancel_Click);
  connect(cmdHelp, &QPushButton::clicked, this, &PropertyDPSlave::cmdHelp_Click);
  connect(cmdGroupAssignment, &QPushButton::clicked, this, &PropertyDPSlave::cmdGroupAssignment_Click);
  connect(lstSlaveAddr, &QListWidget::currentRowChanged, this, [this] { lstSlaveAddr_Click(); });
  connect(txtBusAddr, &QLineEdit::editingFinished, this, &PropertyDPSlave::txtBusAddr_Validate);
  frame_->OnPageChange([this](int previous) { PropertyDPSlaveTab_Click(previous); });
}

void PropertyDPSlave::BuildGeneralPage(QWidget* page) {
  frmModule = MakeControl<QGroupBox>(page, "frmModule", QRect(120, 60, 8760, 4680));
  frmModule->setTitle(QStringLiteral("Module"));
  Picture1 = MakeControl<QWidget>(frmModule, "Picture1", QRect(60, 240, 8640, 2940));
  QWidget* p = Picture1;
  lblDesignation = MakeLabel(p, "lblDesignation", "Designation: ", QRect(60, 60, 1500, 255));
  txtDesignation = MakeControl<QLineEdit>(p, "txtDesignation", QRect(1620, 0, 2940, 315));
  // The designation and the comment take as much as a text of the project
  // holds.
  BoundTextBox(txtDesignation, PBCORE_TEXT_BOUND);
  lblProfibusAddressSlave = MakeLabel(p, "lblProfibusAddressSlave", "Profibusaddress:", QRect(60, 480, 1500, 255));
  txtBusAddr = MakeControl<QLineEdit>(p, "txtBusAddr", QRect(1620, 420, 1020, 315));
  txtBusAddr->setMaxLength(3);
  // An address copied with blanks, a tab or its line end fits the box's
  // three characters, as in the master's address box.
  TrimsPastedBlanks(txtBusAddr);
  lstSlaveAddr = MakeControl<QListWidget>(p, "lstSlaveAddr", QRect(1620, 780, 1020, 1380));
  lstSlaveAddr->setSelectionMode(QAbstractItemView::SingleSelection);
  lstSlaveAddr->setSortingEnabled(true);
  chkActivateSlave = MakeControl<QCheckBox>(p, "chkActivateSlave", QRect(60, 2280, 2880, 255));
  chkActivateSlave->setText(QStringLiteral("Activate Slave"));
  chkWatchdog = MakeControl<QCheckBox>(p, "chkWatchdog", QRect(60, 2640, 2880, 255));
  chkWatchdog->setText(QStringLiteral("Watchdog: "));

  LineV1 = MakeControl<QFrame>(p, "LineV1", QRect(4740, 0, 30, 2880));
  LineV1->setFrameShape(QFrame::VLine);
  LineV1->setFrameShadow(QFrame::Sunken);
  lblVendor = MakeLabel(p, "lblVendor", "Vendor Name:", QRect(4920, 60, 1500, 255));
  lblVendorNameVal = MakeLabel(p, "lblVendorNameVal", "", QRect(6480, 60, 2100, 255));
  lblFamilie = MakeLabel(p, "lblFamilie", "Family:", QRect(4920, 420, 1500, 255));
  lblFamilieVal = MakeLabel(p, "lblFamilieVal", "", QRect(6480, 420, 2100, 255));
  lblDpSlaveName = MakeLabel(p, "lblDpSlaveName", "Module name:", QRect(4920, 780, 1500, 255));
  lblDpSlaveNameVal = MakeLabel(p, "lblDpSlaveNameVal", "", QRect(6480, 780, 2100, 255));
  lblMaxBaudrate = MakeLabel(p, "lblMaxBaudrate", "Max Baudrate:", QRect(4920, 1140, 1500, 255));
  lblMaxBaudrateValue = MakeLabel(p, "lblMaxBaudrateValue", "", QRect(6480, 1140, 2100, 255));

  frmSyncFreeze = MakeControl<QGroupBox>(p, "frmSyncFreeze", QRect(4920, 1560, 3660, 1320));
  frmSyncFreeze->setTitle(QStringLiteral("SYNC/ FREEZE Capabilities"));
  chkSync = MakeControl<QCheckBox>(frmSyncFreeze, "chkSync", QRect(180, 360, 255, 255));
  chkSyncLabel = MakeLabel(frmSyncFreeze, "chkSyncLabel", "SYNC", QRect(480, 360, 900, 255));
  chkFreeze = MakeControl<QCheckBox>(frmSyncFreeze, "chkFreeze", QRect(1560, 360, 255, 255));
  chkFreezeLabel = MakeLabel(frmSyncFreeze, "chkFreezeLabel", "FREEZE", QRect(1860, 360, 1200, 255));
  cmdGroupAssignment = MakeControl<QPushButton>(frmSyncFreeze, "cmdGroupAssignment", QRect(180, 780, 3300, 375));
  cmdGroupAssignment->setText(QStringLiteral("Group assignment"));
  cmdGroupAssignment->setAutoDefault(false);

  lblGsdFile = MakeLabel(frmModule, "lblGsdFile", "GSD file(type file): ", QRect(120, 3240, 1560, 255));
  lblGsdFileVal = MakeLabel(frmModule, "lblGsdFileVal", "", QRect(1680, 3240, 6900, 255));
  lblComment = MakeLabel(frmModule, "lblComment", "Comment:", QRect(120, 3600, 1500, 255));
  txtComentVal = MakeControl<QPlainTextEdit>(frmModule, "txtComentVal", QRect(1680, 3600, 6900, 960));
  txtComentVal->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  txtComentVal->setTabChangesFocus(true);
  BoundTextBox(txtComentVal, PBCORE_TEXT_BOUND, LineEnds::CrLf);
}

void PropertyDPSlave::Form_Load() {
  if (const TreLLAN* main = TreLLAN::Instance()) {
    const QPixmap logo(main->LogoPath);
    if (!logo.isNull()) setWindowIcon(QIcon(logo));
  }
  AddHelp();
}

bool PropertyDPSlave::WritesAllowed() const {
  return !readOnlyMode_;
}

void PropertyDPSlave::EnableControls() {
  chkSync->setEnabled(false);
  chkFreeze->setEnabled(false);
  const bool e = !readOnlyMode_;
  for (QWidget* w :
       std::initializer_list<QWidget*>{txtDesignation, cmdGroupAssignment, chkActivateSlave, chkWatchdog, txtComentVal})
    w->setEnabled(e);
  for (QWidget* w : std::initializer_list<QWidget*>{txtDesignation, txtComentVal, lstSlaveAddr, txtBusAddr})
    SetEditBackground(w, readOnlyMode_);
  // The address box stays enabled like the list beside it, so that its
  // address reads well, but takes no typing where no address may be chosen.
  txtBusAddr->setReadOnly(readOnlyMode_);
  UserPrm->SetReadOnly(readOnlyMode_);
  Dpv1->SetReadOnly(readOnlyMode_);
}

void PropertyDPSlave::AddHelp() {
  for (QObject* o : std::initializer_list<QObject*>{this, PropertyDPSlaveTab, cmdOK, cmdHelp, cmdCancel})
    HelpService::SetHelpContextID(o, kDialogHelp);
  for (QObject* o : std::initializer_list<QObject*>{txtDesignation, lstSlaveAddr, chkActivateSlave, chkWatchdog,
                                                    chkSync, chkFreeze, cmdGroupAssignment, txtComentVal})
    HelpService::SetHelpContextID(o, kGeneralHelp);
  for (QObject* o : std::initializer_list<QObject*>{UserPrm->SlavePropertyLV, UserPrm->UserPrmLV, UserPrm->LVText,
                                                    UserPrm->LVCombo, UserPrm->UserPrmLVText})
    HelpService::SetHelpContextID(o, kParameterHelp);
  QList<QObject*> dpv1{Dpv1->txtMaxChannelDataLength, Dpv1->txtDiagnosticUpdateDelay, Dpv1->cmbMaximumActiveAlarm,
                       Dpv1->optMasterAlarmSAP50,     Dpv1->optMasterAlarmSAP51,      Dpv1->optConfigurationData50170,
                       Dpv1->optConfigurationDataDPV1};
  for (QCheckBox* alarm : Dpv1->Alarm) dpv1 << alarm;
  for (QObject* o : dpv1) HelpService::SetHelpContextID(o, kDpv1Help);
  HelpService::InstallContextHelp(this);
}

void PropertyDPSlave::SetLanguagePropertyDPSlave() {
  frame_->CaptionPages({"/SlaveProperty/Tab0", "/SlaveProperty/Tab1", "/SlaveProperty/Tab2"});
  SetCaption(cmdOK, "/CmdOk");
  SetCaption(cmdCancel, "/CmdCancel");
  SetCaption(cmdHelp, "/CmdHelp");
  SetCaption(lblGsdFile, "/SlaveProperty/LblGsdFile");
  SetCaption(frmModule, "/SlaveProperty/FrmModule");
  SetCaption(lblVendor, "/SlaveProperty/LblVendor");
  SetCaption(lblFamilie, "/SlaveProperty/LblFamilie");
  SetCaption(lblDpSlaveName, "/SlaveProperty/LblDpSlaveName");
  SetCaption(lblDesignation, "/SlaveProperty/LblDesignation");
  SetCaption(lblComment, "/SlaveProperty/LblComment");
  SetCaption(lblProfibusAddressSlave, "/SlaveProperty/LblProfibusAddressSlave");
  SetCaption(chkActivateSlave, "/SlaveProperty/ChkActivateSlave");
  SetCaption(chkWatchdog, "/SlaveProperty/ChkWatchdog");
  SetCaption(frmSyncFreeze, "/SlaveProperty/FrmSyncFreeze");
  SetCaption(chkSyncLabel, "/SlaveProperty/Sync");
  SetCaption(chkFreezeLabel, "/SlaveProperty/Freeze");
  SetCaption(cmdGroupAssignment, "/SlaveProperty/LblProfibusGroup");
  SetCaption(lblMaxBaudrate, "/SlaveProperty/LblMaxBaudrate");
  SetCaption(UserPrm->lblModuleData, "/SlaveProperty/LblModuleData");
  SetCaption(UserPrm->lblUserPrmData, "/SlaveProperty/LblUserPrmData");
  UserPrm->SetColumnHeaders(Lng(QStringLiteral("/SlaveProperty/Parameter")).value_or(QStringLiteral("Parameter")),
                            Lng(QStringLiteral("/SlaveProperty/Value")).value_or(QStringLiteral("Value")));
  if (const auto text = Lng(QStringLiteral("/SlaveProperty/Undefined"))) undefinedText_ = *text;
  if (const auto text = Lng(QStringLiteral("/SlaveProperty/InputOutOfRange"))) inputOutOfRangeText_ = *text;
  if (const auto text = Lng(QStringLiteral("/SlaveProperty/Input"))) inputText_ = *text;
  UserPrm->SetTexts(undefinedText_, inputOutOfRangeText_, inputText_);
  Dpv1->SetLanguage();
}

void PropertyDPSlave::GetDataFromMainForm(const QString& GSD_file, int16_t BusAddress, int16_t PBN, int16_t Index,
                                          SlaveDialogHost* ParentForm, bool Changeable) {
  dataLoaded_ = false;
  lastCheckedAddress_ = -1;
  isDpv1Slave_ = false;
  noDpv1SlaveByFile_ = false;
  // The mode is fixed before anything is loaded: what the loading does (the
  // parameter pages rebuild their data) already follows it. Monitor mode
  // makes the dialog read-only like a slave that may not be changed.
  readOnlyMode_ = !Changeable || MonitorModeOn();
  oldGroupIdent_.clear();
  oldSlaveName_.clear();
  openedName_.Clear();
  openedComment_.Clear();
  groupsMayHaveChanged_ = false;
  SetLanguagePropertyDPSlave();
  EnableControls();
  slavePicIndex_ = Index;
  newBusAddress_ = BusAddress;
  oldBusAddress_ = BusAddress;
  masterSystemNo_ = PBN;
  slave_ = DialogSlave(PBN, BusAddress);
  parentForm_ = ParentForm;
  parentWindow_ = ParentForm != nullptr ? ParentForm->HostWindow() : nullptr;
  PropertyDPSlaveTab_Click(0);
  SetPlainText(lblGsdFileVal, GSD_file);

  PbCore& core = PbCore::Instance();
  if (!readOnlyMode_ && slave_.Select()) core.PBCORE_SaveUserPrmDataProperties(0);

  const int16_t own = FillSlaveAddressList(BusAddress);
  addressListIndex_ = own;
  ownAddressListIndex_ = own;
  ShowChosenAddress();

  LoadGeneralPage(GSD_file);

  // A message box of the loading lets the monitor cycle move the engine on.
  if (slave_.Select()) {
    if (const auto groups = ReadSlaveProperty(SLAVE_GROUP_IDENT)) oldGroupIdent_ = *groups;
  }
  // The slave's own parameters.
  UserPrm->SetModuleNumber(0);
  UserPrm->Fill();

  frame_->PlaceOver(parentWindow_);
  QApplication::restoreOverrideCursor();
  dataLoaded_ = true;
}

void PropertyDPSlave::LoadGeneralPage(const QString& GSD_file) {
  std::array<QString, 126> families;
  for (size_t i = 0; i < kFamilyKeys.size(); ++i) families[i] = LngText(kFamilyKeys[i]);

  // A station whose GSD file is missing (or names a master module's) is
  // marked for it already: what only the file tells is left unknown here
  // without a word.
  const bool fileInstalled = SetCurrentStationGsd(StationKind::Slave, GSD_file) >= 0;
  slave_.Select();

  if (const auto comment = ReadSlaveProperty(SLAVE_COMMENT)) {
    // Only what the box can show goes to it: a comment beyond the bound (a
    // file from before it) may be megabytes long. The comment keeps its line
    // breaks as stored; new ones are CR LF, as a slave's comment was always
    // stored, unless the comment has line breaks of another kind.
    ShowWhole(txtComentVal, comment->left(PBCORE_TEXT_BOUND), PBCORE_TEXT_BOUND, LineEnds::CrLf);
    openedComment_.Fill(*comment, txtComentVal->toPlainText());
  } else {
    txtComentVal->clear();
  }

  if (const auto vendor = ReadGsdProperty(kVendorName)) {
    ShowCutText(lblVendorNameVal, vendor->size() < 22 ? *vendor : vendor->left(19) + QStringLiteral("..."), *vendor);
  } else {
    lblVendorNameVal->clear();
  }

  if (const auto family = ReadGsdProperty(kSlaveFamily)) {
    const double number = LeadingNumber(*family);
    if (number >= 0 && number < static_cast<double>(families.size()))
      lblFamilieVal->setText(families[static_cast<size_t>(number)]);
  } else {
    lblFamilieVal->clear();
  }

  if (const auto model = ReadGsdProperty(kModelName)) {
    ShowCutText(lblDpSlaveNameVal, model->size() > 23 ? model->left(23) + QStringLiteral("..") : *model, *model);
  } else {
    lblDpSlaveNameVal->clear();
    if (const auto title = Lng(QStringLiteral("/SlaveProperty/SlaveProperties"))) setWindowTitle(*title);
  }

  if (const auto name = ReadSlaveProperty(SLAVE_NAME)) {
    ShowWhole(txtDesignation, *name, PBCORE_TEXT_BOUND);
    openedName_.Fill(*name, txtDesignation->text());
    oldSlaveName_ = *name;
    setWindowTitle(LngText("/SlaveProperty/SlaveProperties") + QLatin1Char(' ') + ReadableBeginning(oldSlaveName_));
  } else {
    txtDesignation->clear();
  }

  if (const auto active = ReadSlaveProperty(SLAVE_ACTIVATE)) chkActivateSlave->setChecked(LeadingNumber(*active) != 0);
  if (const auto watchdog = ReadSlaveProperty(SLAVE_WDOGBIT)) chkWatchdog->setChecked(LeadingNumber(*watchdog) != 0);

  if (slavePicIndex_ == 0) return;
  if (fileInstalled) {
    ReadSyncFreezeSupport();
  } else {
    // Its groups are offered as the group overview offers them, without the
    // support its file would tell.
    cmdGroupAssignment->setEnabled(true);
  }
  // The boxes above let the monitor cycle run: the slave's GSD file again.
  slave_.Select();

  if (const auto rate = ReadGsdProperty(kMaxBaudrateText))
    SetPlainText(lblMaxBaudrateValue, *rate);
  else
    lblMaxBaudrateValue->clear();

  LoadDpv1Page(fileInstalled);
  FitIdentityColumn();
  for (int i = 0; i < 3; ++i) PropertyDPSlaveTab->setTabVisible(i, true);
  PropertyDPSlaveTab->setCurrentIndex(0);
}

void PropertyDPSlave::LoadDpv1Page(bool fileInstalled) {
  if (!fileInstalled) {
    // The DP-V1 settings show as the project holds them; without the file
    // the page takes no change, and OK writes none.
    PropertyDPSlaveTab->setTabEnabled(2, true);
    Dpv1->ShowWithoutFile();
    return;
  }
  const auto dpv1 = ReadGsdProperty(kDpv1Slave);
  if (!dpv1) return;
  isDpv1Slave_ = LeadingNumber(*dpv1) == 1;
  noDpv1SlaveByFile_ = !isDpv1Slave_;
  PropertyDPSlaveTab->setTabEnabled(2, isDpv1Slave_);
  if (!isDpv1Slave_) return;
  Dpv1->GetDPV1DataFromGSD();
  if (const auto data = ReadSlaveProperty(SLAVE_DPV1_DATA)) Dpv1->ShowDpv1Data(*data);
}

void PropertyDPSlave::ReadSyncFreezeSupport() {
  PbCore& core = PbCore::Instance();
  const int32_t freezeRc = core.PBCORE_GetGSDProperty(kFreezeModeSupp, TransferRoom());
  if (const auto freeze = AnswerOf(freezeRc)) {
    freezeSupported_ = static_cast<int16_t>(LeadingNumber(*freeze));
    chkFreeze->setChecked(freezeSupported_ != 0);
  } else if (freezeRc != PBCORE_ERR_ENGINE_EXCEPTION) {
    ShowEngineMessage("/Error/ErrGetFreezeFromGSD");
  }
  const int32_t syncRc = core.PBCORE_GetGSDProperty(kSyncModeSupp, TransferRoom());
  if (const auto sync = AnswerOf(syncRc)) {
    syncSupported_ = LeadingNumber(*sync);
    chkSync->setChecked(static_cast<int16_t>(RoundHalfEven(syncSupported_)) != 0);
  } else if (syncRc != PBCORE_ERR_ENGINE_EXCEPTION) {
    ShowEngineMessage("/Error/ErrGetSyncFromGSD");
  }
  cmdGroupAssignment->setEnabled(chkSync->isChecked() || chkFreeze->isChecked());
}

void PropertyDPSlave::FitIdentityColumn() {
  const std::array<QLabel*, 4> captions{lblVendor, lblFamilie, lblDpSlaveName, lblMaxBaudrate};
  const std::array<QLabel*, 4> values{lblVendorNameVal, lblFamilieVal, lblDpSlaveNameVal, lblMaxBaudrateValue};
  const int gap = TwipsToPixels(60);
  const int right = Picture1->width();
  const auto captionEnd = [gap](const QLabel* caption) { return caption->x() + caption->sizeHint().width() + gap; };
  int column = TwipsToPixels(6480);
  int captionsEnd = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    column = std::min(column, right - values[i]->sizeHint().width());
    captionsEnd = std::max(captionsEnd, captionEnd(captions[i]));
  }
  column = std::max(column, captionsEnd);
  // A value still too long for the column starts right after its own caption.
  for (size_t i = 0; i < values.size(); ++i) {
    QLabel* value = values[i];
    const int needed = value->sizeHint().width();
    const int left = column + needed <= right ? column : std::max(right - needed, captionEnd(captions[i]));
    value->setGeometry(left, value->y(), std::max(right - left, needed), value->height());
  }
}

int16_t PropertyDPSlave::FillSlaveAddressList(int32_t BusAddress) {
  PbCore& core = PbCore::Instance();
  const int32_t rc = core.PBCORE_GetPBAddresses(masterSystemNo_, TransferRoom());
  lstSlaveAddr->clear();
  if (const auto answer = AnswerOf(rc)) {
    int16_t hotStandby = parentForm_ != nullptr ? parentForm_->HotStandbyActive() : 0;
    const AppGlobals& g = Globals();
    if (!answer->isEmpty() && g.HotStandbyEnabled) {
      if (g.CmdHotStandby > 0) {
        hotStandby = 1;
      } else if (g.CmdHotStandby == 0) {
        hotStandby = 0;
      } else if (const auto setting = ReadMasterProperty(masterSystemNo_, PBMASTER_HOT_STANDBY)) {
        hotStandby = static_cast<int16_t>(LeadingNumber(*setting));
      }
      if (parentForm_ != nullptr) parentForm_->SetHotStandbyActive(hotStandby);
    }
    // Without the hot-standby functions the master's partner address is
    // not kept free, whatever the view last knew.
    const bool partnerTaken = g.HotStandbyEnabled && hotStandby == 1;
    for (int32_t address : FreeSlaveAddresses(*answer, partnerTaken)) lstSlaveAddr->addItem(AddressListText(address));
  }
  const QString own = AddressListText(BusAddress);
  lstSlaveAddr->addItem(own);
  lstSlaveAddr->sortItems();
  int16_t selected = 0;
  for (int i = 0; i < lstSlaveAddr->count(); ++i) {
    if (lstSlaveAddr->item(i)->text() == own) {
      SelectRow(lstSlaveAddr, i);
      selected = static_cast<int16_t>(i);
    }
  }
  return selected;
}

void PropertyDPSlave::lstSlaveAddr_Click() {
  if (!dataLoaded_ || addressClickBusy_) return;
  addressClickBusy_ = true;
  const int row = lstSlaveAddr->currentRow();
  if (readOnlyMode_) {
    const int back = ownAddressListIndex_ < lstSlaveAddr->count() ? ownAddressListIndex_ : lstSlaveAddr->count() - 1;
    PutBackChoice(lstSlaveAddr, back);
  } else if (row >= 0) {
    newBusAddress_ = static_cast<int16_t>(AddressOfItem(lstSlaveAddr->item(row)->text()));
    bool accepted = true;
    if (newBusAddress_ != lastCheckedAddress_) {
      lastCheckedAddress_ = newBusAddress_;
      const int32_t rc = PbCore::Instance().PBCORE_ChkNewAddr(masterSystemNo_, newBusAddress_);
      // Another master system of the shared bus holds the address: the
      // engine takes no second station there, so the choice goes back.
      if (rc == PBCORE_ERR_ADDRESS_USED) {
        // The bus view names the station and master system that hold it.
        const QString held = parentForm_ != nullptr ? parentForm_->HeldAddressText(newBusAddress_) : QString();
        MsgBox(held.isEmpty() ? LngText("/Error/ErrMultipleNodeAddress2") : held, MsgInformation | MsgOkOnly,
               LngText("/Error/Information"));
        accepted = false;
        PutBackChoice(lstSlaveAddr, addressListIndex_);
        const QListWidgetItem* previous = lstSlaveAddr->item(addressListIndex_);
        newBusAddress_ = previous != nullptr ? static_cast<int16_t>(AddressOfItem(previous->text())) : oldBusAddress_;
        lastCheckedAddress_ = newBusAddress_;
        update();
      }
    }
    if (accepted) addressListIndex_ = static_cast<int16_t>(row);
  }
  ShowChosenAddress();
  addressClickBusy_ = false;
}

void PropertyDPSlave::ShowChosenAddress() {
  txtBusAddr->setText(QString::number(newBusAddress_));
}

void PropertyDPSlave::txtBusAddr_Validate() {
  if (addressEntryBusy_) return;
  addressEntryBusy_ = true;
  const QString typed = txtBusAddr->text();
  for (int i = 0; i < lstSlaveAddr->count(); ++i) {
    if (QString::number(AddressOfItem(lstSlaveAddr->item(i)->text())) == typed) {
      SelectRow(lstSlaveAddr, i);
      break;
    }
  }
  // An address that is not offered leaves the choice as it was, and the box
  // says which one that is.
  ShowChosenAddress();
  addressEntryBusy_ = false;
}

void PropertyDPSlave::cmdGroupAssignment_Click() {
  const auto sync = static_cast<int16_t>(RoundHalfEven(syncSupported_));
  const bool changeable = !readOnlyMode_;
  if (changeable) groupsMayHaveChanged_ = true;
  if (GroupOpener()) {
    GroupOpener()(static_cast<int16_t>(masterSystemNo_), oldSlaveName_, sync, freezeSupported_, changeable);
    return;
  }
  SlaveGroupForm groups(this);
  groups.GetDataFromMainForm(static_cast<int16_t>(masterSystemNo_), oldBusAddress_, oldSlaveName_, sync,
                             freezeSupported_, changeable);
}

void PropertyDPSlave::PropertyDPSlaveTab_Click(int PreviousTab) {
  const int page = PropertyDPSlaveTab->currentIndex();
  // Leaving the DP-V1 page hands its settings to the engine, which brings the
  // DP-V1 status bytes of the parameter data in line: the byte list follows.
  if (PreviousTab == 2 && isDpv1Slave_ && WritesAllowed() && !MonitorModeOn()) {
    if (Dpv1->CommitDpv1Settings(PropertyDPSlaveTab->isTabEnabled(2))) UserPrm->RecalculateUserPrm();
  }
  if (page == 2 && isDpv1Slave_) Dpv1->GetDPV1DataFromDll();
  SetTabStops(page);
}

void PropertyDPSlave::SetTabStops(int page) {
  QList<QWidget*> stops;
  if (page == 0)
    stops << txtDesignation << txtBusAddr << lstSlaveAddr << chkActivateSlave << chkWatchdog << cmdGroupAssignment
          << txtComentVal;
  if (page == 2) {
    stops << Dpv1->chkActivateDPV1 << Dpv1->cmbMaximumActiveAlarm << Dpv1->optMasterAlarmSAP50
          << Dpv1->optMasterAlarmSAP51 << Dpv1->optConfigurationData50170 << Dpv1->optConfigurationDataDPV1;
    for (QCheckBox* alarm : Dpv1->Alarm) stops << alarm;
  }
  if (page == 1)
    stops << UserPrm->SlavePropertyLV << UserPrm->UserPrmLV << UserPrm->LVText << UserPrm->LVCombo
          << UserPrm->UserPrmLVText;
  frame_->SetTabStops(stops);
}

void PropertyDPSlave::cmdOK_Click() {
  UserPrm->HideByteEditor();
  if (!WritesAllowed() || MonitorModeOn() || !slave_.Select()) {
    Close();
    return;
  }
  PbCore& core = PbCore::Instance();
  WriteSlaveProperty(SLAVE_ACTIVATE, QString::number(chkActivateSlave->isChecked() ? 1 : 0));
  if (WriteSlaveProperty(SLAVE_WDOGBIT, QString::number(chkWatchdog->isChecked() ? 1 : 0)) < 0)
    ShowEngineMessage("/Error/ErrSetWatchdog");
  const QString name = openedName_.ToWrite(txtDesignation->text(), txtDesignation->text());
  if (WriteSlaveProperty(SLAVE_NAME, name) < 0) ShowEngineMessage("/Error/ErrSetSlaveName");
  if (newBusAddress_ != oldBusAddress_) {
    if (core.PBCORE_MoveSlave(masterSystemNo_, newBusAddress_) < 0) {
      ShowEngineMessage("/Error/ErrChangeSlaveAddr");
      newBusAddress_ = oldBusAddress_;
    } else {
      slave_ = DialogSlave(masterSystemNo_, newBusAddress_);
    }
  }
  const int32_t a = newBusAddress_;
  if (parentForm_ != nullptr) {
    if (slavePicIndex_ > 0) parentForm_->RenameStation(slavePicIndex_, a, name);
    const QString label = QStringLiteral("(%1) ").arg(a) + name;
    parentForm_->ShowStationName(label.size() <= 25 ? label : label.left(25) + QStringLiteral(".."), label);
    if (a != oldBusAddress_) parentForm_->MoveStationRow(oldBusAddress_, a);
    parentForm_->SetStationRowName(a, name);
  }
  const QString commentBox = txtComentVal->toPlainText();
  const QString comment = openedComment_.ToWrite(commentBox, StoredText(txtComentVal));
  // The view's refresh above makes its own selected station current.
  if (!slave_.Select() || WriteSlaveProperty(SLAVE_COMMENT, comment) < 0)
    ShowEngineMessage("/Error/ErrSetSlaveComment");
  else if (parentForm_ != nullptr)
    parentForm_->SetStationRowComment(a, comment);

  if (isDpv1Slave_)
    Dpv1->CommitDpv1Settings(PropertyDPSlaveTab->isTabEnabled(2));
  else if (noDpv1SlaveByFile_)
    GiveMarkedStationItsFilesDpv1Data();
  UserPrm->Clear();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const int32_t changed = core.PBCORE_Project_Changed();
  QApplication::restoreOverrideCursor();
  if (changed > 0) WriteStatus(StatusEvent::Edited);
  Close();
}

// A station that is no DP-V1 slave has no DP-V1 page, yet a project file may
// give it DP-V1 data its GSD file does not allow (an alarm switch on, an alarm
// count, a diagnosis update delay past its field), and the station stays
// marked for them. OK gives a marked station the file's own: every switch
// off, the file's alarm mode and delay (the engine keeps the parameter bytes
// of such a station as they are). An unmarked station is left alone, so that
// OK without an edit changes nothing.
void PropertyDPSlave::GiveMarkedStationItsFilesDpv1Data() {
  const int32_t address = newBusAddress_;
  const std::vector<EngineMark> marks = MasterSystemMarks(PbCore::Instance(), masterSystemNo_);
  if (std::none_of(marks.begin(), marks.end(), [address](const EngineMark& mark) { return mark.station == address; }))
    return;
  if (!slave_.Select() || WriteSlaveProperty(SLAVE_DPV1_DATA, QStringLiteral("0@0@0@0@0@0@0@0@0")) < 0)
    ShowEngineMessage("/Error/ErrSetDpv1Data");
}

void PropertyDPSlave::cmdCancel_Click() {
  UserPrm->HideByteEditor();
  if (WritesAllowed() && !MonitorModeOn()) {
    if (PbCore::Instance().PBCORE_UndoUserPrmDataModifications() < 0) ShowEngineMessage("/Error/ErrCancelSlaveProp");
  }
  if (groupsMayHaveChanged_ && !oldGroupIdent_.isEmpty() && slave_.Select()) {
    const int32_t rc = WriteSlaveProperty(SLAVE_GROUP_IDENT, oldGroupIdent_);
    if (rc < 0 && rc != PBCORE_ERR_ENGINE_EXCEPTION)
      ErrorDef_RefusalMessage(rc, QStringLiteral("PBCORE_GetSetSlaveProperty"));
  }
  QDialog::done(QDialog::Rejected);
}

void PropertyDPSlave::Close() {
  if (parentWindow_ != nullptr) parentWindow_->update();
  parentForm_ = nullptr;
  QDialog::done(QDialog::Accepted);
}

void PropertyDPSlave::reject() {
  cmdCancel_Click();
}

void PropertyDPSlave::cmdHelp_Click() {
  UserPrm->HideByteEditor();
  static constexpr std::array<int, 3> kPageTopics = {kGeneralHelp, kParameterHelp, kDpv1Help};
  const int page = PropertyDPSlaveTab->currentIndex();
  if (page >= 0 && page < 3) HelpService::Show(this, kPageTopics[static_cast<size_t>(page)]);
}

QPoint PropertyDPSlave::Placement(const QRect& host, const QSize& dialog, int screenWidth) {
  return PropertyDialogFrame::Placement(host, dialog, screenWidth);
}

void PropertyDPSlave::showEvent(QShowEvent* event) {
  WindowRegistry::Instance().Add(this);
  QDialog::showEvent(event);
}
