/*
 * Runs the modal properties dialog of one DP master: builds its four tab pages, fills them from
 * the engine and passes the user's changes on. OpenFor takes the single instance, and
 * GetDataFromMainForm rebuilds the controls, sets their texts, reads the master through Engine and
 * ends in FinishOpening, which sets DataLoaded. The order matters, as the captions need built
 * controls and the reading needs the translated words. Helper objects constructed with the dialog
 * handle the bus parameters, the Profibus page, hot standby and the OK and Cancel work.
 */
#include "dialogs/master/PropertyDPMaster.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

#include "dialogs/DialogControls.h"
#include "dialogs/master/MasterAccept.h"
#include "dialogs/master/MasterBusParameters.h"
#include "dialogs/master/MasterDialogHost.h"
#include "dialogs/master/MasterDialogRules.h"
#include "dialogs/master/MasterHotStandby.h"
#include "dialogs/master/MasterProfibusPage.h"
#include "mainwindow/TreLLAN.h"
#include "pbcore.h"
#include "services/AppGlobals.h"
#include "services/Conversions.h"
#include "services/Help.h"
#include "services/InPlaceEditor.h"
#include "services/MessageBoxes.h"
#include "services/OutsideText.h"
#include "services/RowSelection.h"
#include "services/TrellanXml.h"
#include "services/ValidatingLineEdit.h"
#include "services/WindowHelpers.h"
#include "services/WindowRegistry.h"
#include "services/WindowTeardown.h"

namespace {

// The comment box takes 920 characters as it is typed; a longer comment of
// the project is shown whole.
constexpr int kCommentLimit = 920;

// Topic numbers for HelpService, used in two ways: AddHelp ties them to single controls, and
// cmdHelp_Click picks one by the shown page. A changed number therefore affects both.
constexpr int kHelpDialog = 212;
constexpr int kHelpCommon = 213;
constexpr int kHelpGroups = 214;
constexpr int kHelpProfibus = 215;
constexpr int kHelpBusParameters = 217;

// Sets a control's text from a language key; a missing key keeps the design
// caption.
template <class W>
void Caption(W* control, const char* key) {
  if (const auto text = Lng(QString::fromLatin1(key))) control->setText(*text);
}
// A button's caption: "@" marks its access key in the language documents.
void Caption(QPushButton* button, const char* key) {
  // This overload is not a template, so it wins over the one above for a QPushButton pointer.
  // Check boxes and labels go through the template and get their text without the access key
  // conversion.
  if (const auto text = Lng(QString::fromLatin1(key))) button->setText(GetMenuWithAlt(*text));
}
// A group box has a title and no setText, so the template could not compile for it.
void Caption(QGroupBox* frame, const char* key) {
  if (const auto text = Lng(QString::fromLatin1(key))) frame->setTitle(*text);
}
// Stores a translated word for later use instead of showing it at once. With a missing key the
// variable keeps what it held, which may be the word of an earlier opening, since the dialog
// object lives on between openings.
void Keep(QString& variable, const char* key) {
  if (const auto text = Lng(QString::fromLatin1(key))) variable = *text;
}

// The frame a window's window manager draws around it; none while the
// window has not been shown.
QMargins FrameMargins(const QWidget& window) {
  // Each margin is the distance between the outer and the inner rectangle on that side. With a
  // frame top at 100 and an inner top at 130 the top margin is 30; before the first showing both
  // rectangles are equal and all four margins are 0.
  const QRect outer = window.frameGeometry();
  const QRect inner = window.geometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

}  // namespace

// The helpers are made here while no control exists yet; Form_Load builds the controls and only
// then calls their Connect methods. A helper's constructor must therefore not touch a control of
// the dialog.
PropertyDPMaster::PropertyDPMaster(QWidget* parent)
    : QDialog(parent),
      bp_(std::make_unique<MasterBusParameters>(*this)),
      pb_(std::make_unique<MasterProfibusPage>(*this)),
      hs_(std::make_unique<MasterHotStandby>(*this)),
      ac_(std::make_unique<MasterAccept>(*this)) {
  setObjectName(QStringLiteral("PropertyDPMaster"));
  setWindowTitle(QStringLiteral("Properties DP-Master"));
  setModal(true);
  // This outer layout stays for the life of the dialog and holds the content widget, which each
  // opening replaces. BuildControls relies on its being a QVBoxLayout.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  HelpService::InstallContextHelp(this);
}

PropertyDPMaster::~PropertyDPMaster() {
  // Detaching comes first, while the dialog's members and controls still exist. The registry entry
  // is normally gone by then through hideEvent; removing it here covers a dialog destroyed while
  // shown.
  DetachWindow(this);
  WindowRegistry::Instance().Remove(this);
}

// The QPointer turns null when the dialog is destroyed, for instance together with the main window
// that owns it, and the next call then makes a new one. At the end of the application the dialog
// is deleted through the event loop.
PropertyDPMaster& PropertyDPMaster::Instance() {
  static QPointer<PropertyDPMaster> instance;
  if (instance.isNull()) {
    instance = new PropertyDPMaster();
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, instance.data(), &QObject::deleteLater);
  }
  return *instance;
}

void PropertyDPMaster::OpenFor(MasterDialogHost& host, int16_t PBN, int16_t Index, int32_t MasterAddress,
                               const QString& gsd, int16_t Changeable) {
  // A guarded pointer, because filling the dialog can show message boxes, whose event loops may
  // let the dialog be destroyed; exec then must not run on it. Passing the present window flags to
  // setParent keeps the dialog a window of its own, as setParent without flags would make it a
  // child embedded in the main window.
  QPointer<PropertyDPMaster> dialog = &Instance();
  // It works over the disabled main window: owned by it, it stays above it
  // and goes and comes back with it.
  if (QWidget* owner = MainWindow(); owner != nullptr && dialog->parentWidget() != owner)
    dialog->setParent(owner, dialog->windowFlags());
  // The dialog is filled completely before it is shown. exec then returns only when the dialog has
  // closed, and its result is not used: OK and Cancel have done their work by that time.
  dialog->GetDataFromMainForm(PBN, Index, &host, MasterAddress, gsd, Changeable);
  if (dialog) dialog->exec();
}

// ---- Load, help and captions ----

void PropertyDPMaster::Form_Load() {
  // The old controls go while the dialog lives on: as they go, their focus
  // and signals reach neither its filter nor its slots.
  if (content_ != nullptr) DetachWindowPart(content_, this);
  // Deleting the content widget destroys all pages and buttons with it, so each opening starts
  // from the design values and no text, tick or enabling of the master opened before remains.
  // Pointers to the old controls are invalid until BuildControls has set them again.
  delete content_;
  content_ = nullptr;
  BuildControls();
  if (TreLLAN* main = TreLLAN::Instance()) {
    const QIcon icon(main->LogoPath);
    if (!icon.isNull()) setWindowIcon(icon);
  }
  AddHelp();
  // The rows follow the order of the rate table, and the dialog works with row numbers from here
  // on, as in KBitOfListIndex and ListIndexOfBaudCode.
  for (const BaudRateEntry& rate : BaudRateTable()) lstBaudrate->addItem(QString::fromLatin1(rate.listText));
  lstBaudrate->scrollToItem(lstBaudrate->item(5), QAbstractItemView::PositionAtTop);
  // No profile has been handled yet; -1 is no row of the profile list.
  CurrentProfile = -1;
  // These limits count characters, not values: a box of three characters still takes 999. The
  // range of a number has to be checked elsewhere.
  txtTslot->setMaxLength(5);
  txtTsdrMin->setMaxLength(5);
  txtTsdrMax->setMaxLength(5);
  txtTset->setMaxLength(3);
  txtTqui->setMaxLength(3);
  txtDeltaTtr->setMaxLength(8);
  txtGap->setMaxLength(3);
  txtRetryLimit->setMaxLength(2);
  txtHSA->setMaxLength(3);
  // The handlers are connected last, so that filling the rate list and setting the limits above
  // reaches none of them. Whatever changes a control after this point runs its handler unless the
  // signals are blocked.
  bp_->Connect();
  pb_->Connect();
  hs_->Connect();
}

void PropertyDPMaster::AddHelp() {
  HelpService::SetHelpContextID(this, kHelpDialog);
  // The tab widget and the buttons carry the topic of the whole dialog; the boxes below carry the
  // topic of the page they stand on.
  for (QWidget* w : std::initializer_list<QWidget*>{cmdOK, cmdHelp, cmdCancel, PropertiesDPMasterTab})
    HelpService::SetHelpContextID(w, kHelpDialog);
  for (QWidget* w : std::initializer_list<QWidget*>{txtTitelBusViewValue, txtName, txtComment})
    HelpService::SetHelpContextID(w, kHelpCommon);
  for (QCheckBox* box : chkSync) HelpService::SetHelpContextID(box, kHelpGroups);
  for (QCheckBox* box : chkFreeze) HelpService::SetHelpContextID(box, kHelpGroups);
  for (QWidget* w : std::initializer_list<QWidget*>{lstMasterAddr, lstBaudrate, lstProfile})
    HelpService::SetHelpContextID(w, kHelpProfibus);
  for (QWidget* w : std::initializer_list<QWidget*>{txtTslot, txtTsdrMin, txtTsdrMax, txtTset, txtTqui, txtGap,
                                                    txtRetryLimit, txtHSA, chkRepeater, cmdRecalculate})
    HelpService::SetHelpContextID(w, kHelpBusParameters);
}

// Writes the texts onto the controls and keeps the words that are shown later as values. It has to
// run after Form_Load, which makes the controls, and before ReadMemoryLayout, which shows
// ByteText, WordText, IntelText or MotorolaText. The language comes from what Lng finds, not from
// the parameter.
void PropertyDPMaster::SetLanguagePropertyDPMaster(const QString& /*languageName*/) {
  for (int page = 0; page < 4; ++page) {
    if (const auto text = Lng(QStringLiteral("/MasterProperty/Tab%1").arg(page)))
      PropertiesDPMasterTab->setTabText(page, *text);
  }
  Caption(cmdOK, "/CmdOk");
  Caption(cmdCancel, "/CmdCancel");
  Caption(cmdHelp, "/CmdHelp");
  Caption(lblBusViewCaption, "/MasterProperty/LblBusViewCaption");
  Caption(lblName, "/MasterProperty/LblName");
  Caption(lblComment, "/MasterProperty/LblComment");
  Caption(frmDPR, "/MasterProperty/FrmDPR");
  Caption(lblLengthInput, "/MasterProperty/LblLength");
  Caption(lblLengthOutput, "/MasterProperty/LblLength");
  Caption(lblDPR_AdressingMode, "/MasterProperty/LblDPR_AdressingMode");
  Caption(lblStorageFormat, "/MasterProperty/LblStorageFormat");
  Caption(lblDPROffsetInput, "/MasterProperty/LblDPROffsetInput");
  Caption(lblDPROffsetOutput, "/MasterProperty/LblDPROffsetOutput");
  Keep(ByteText, "/MasterProperty/ChkDPR_Byte");
  Keep(WordText, "/MasterProperty/ChkDPR_Word");
  Keep(MotorolaText, "/MasterProperty/ChkDPR_Motorola");
  Keep(IntelText, "/MasterProperty/ChkDPR_Intel");
  // One language entry serves all eight labels: with the text "Group" the first becomes "Group 1:"
  // and the last "Group 8:".
  if (const auto group = Lng(QStringLiteral("/MasterProperty/LblGroup"))) {
    for (int i = 0; i < 8; ++i) lblGroup[static_cast<size_t>(i)]->setText(*group + QStringLiteral(" %1:").arg(i + 1));
  }
  for (QCheckBox* box : chkSync) Caption(box, "/Sync");
  for (QCheckBox* box : chkFreeze) Caption(box, "/Freeze");
  Caption(frmInterface, "/MasterProperty/FraInterface");
  Caption(lblAddress, "/MasterProperty/LblAddress");
  Caption(lblBaudrate, "/MasterProperty/LblBaudrate");
  Caption(lblProfile, "/MasterProperty/LblProfile");
  Keep(UserDefinedText, "/MasterProperty/UserDefined");
  Caption(HSBYLabel, "/MasterProperty/LblHostDelayTime");
  Keep(SingleMasterText, "/MasterProperty/SingleMaster");
  Keep(DPFMSMasterText, "/MasterProperty/DPFMSMaster");
  Keep(MultiMasterDPText, "/MasterProperty/MultiMasterDP");
  {
    // The profile handlers are connected already. Without the blocker, clearing and filling the
    // list could run them before the master's profile has been read.
    const QSignalBlocker quiet(lstProfile);
    lstProfile->clear();
    // The row order is the numbering of the profiles: GetSelectedProfile returns the row itself
    // while all four are listed. Reordering the entries would change which profile is chosen.
    lstProfile->addItems({SingleMasterText, DPFMSMasterText, MultiMasterDPText, UserDefinedText});
  }
  Caption(frmBusParameter, "/MasterProperty/FraBusParameter");
  for (QLabel* label : lblBitTime) Caption(label, "/MasterProperty/LblBitTime");
  Caption(lblMs1, "/MasterProperty/LblMs");
  Caption(lblMs3, "/MasterProperty/LblMs");
  Caption(lblTslot, "/MasterProperty/LblTslot");
  Caption(lblTsdrMin, "/MasterProperty/LblTsdrMin");
  Caption(lblTsdrMax, "/MasterProperty/LblTsdrMax");
  Caption(lblTset, "/MasterProperty/LblTset");
  Caption(lblTqui, "/MasterProperty/LblTqui");
  Caption(lblGap, "/MasterProperty/LblGap");
  Caption(lblDeltaTtr, "/MasterProperty/LblDeltaTtr");
  Caption(lblRetrylimit, "/MasterProperty/LblRetrylimit");
  Caption(lblHSA, "/MasterProperty/LblHSA");
  Caption(chkRepeater, "/MasterProperty/LblRepeater");
  Caption(CheckHotStandby, "/MasterProperty/LblHotStandby");
  Caption(lblTid1, "/MasterProperty/LblTid1");
  Caption(lblTid2, "/MasterProperty/LblTid2");
  Caption(lblTrdy, "/MasterProperty/LblTrdy");
  Caption(lblTtr, "/MasterProperty/LblTtr");
  Caption(lblResult1, "/MasterProperty/LblResult");
  Caption(lblWatchdog, "/MasterProperty/LblWatchdog");
  Caption(cmdRecalculate, "/MasterProperty/CmdRecalculate");
}

// ---- Opening ----

void PropertyDPMaster::GetDataFromMainForm(int16_t PBN_, int16_t Index, MasterDialogHost* ParentForm_,
                                           int32_t MasterAddress_, const QString& /*gsd*/, int16_t Changeable) {
  // Stays false until FinishOpening has filled everything, so that code called in between can tell
  // the opening from a change by the user.
  DataLoaded = false;
  // Only -1 allows changes; any other value, 0 and 1 included, opens the dialog read-only.
  ReadOnlyMode = Changeable != -1;
  hs_->ReadSettings();
  LastRequestedAddress = -1;
  PictureIndex = Index;
  ParentForm = ParentForm_;
  PBN = PBN_;
  OpenedMasterAddress = MasterAddress_;
  MasterAddress = MasterAddress_;
  // Engine gets the bus number and the read-only state before its first use below, as the calls
  // that follow name only the property they want.
  Engine.PBN = PBN;
  Engine.ReadOnly = ReadOnlyMode;

  Form_Load();
  // The profile list is still empty here, so the selected profile is -1 and none of the profile
  // branches applies. On the first page the call sets the tab stops and the enabling of the Delta
  // Ttr box.
  PropertiesDPMasterTab_Click(0);
  SetLanguagePropertyDPMaster(Globals().LanguageName);
  // Held only for a dialog that can change the master, from here until Unload resets it.
  if (!ReadOnlyMode) notesHeld_.emplace();
  // Runs before the first read and before the steps that settle profile, rate and hot standby, so
  // it meets the master as it was when the dialog was opened.
  Engine.SaveMasterProp();
  pb_->ReArrangeProfibusAddressSelector();

  ReadMemoryLayout();
  ReadGroupFlags(PBMASTER_GROUP_SYNC, chkSync, "/Error/ErrGetSyncGroup");
  ReadGroupFlags(PBMASTER_GROUP_FREEZE, chkFreeze, "/Error/ErrGetFreezeGroup");

  ReadNamesAndComment();
  ReadProfileAndBaudrate();
  bp_->GetMasterBuspar(true);

  // A read has three results here: a reply with text, a failure, or neither. Without a reply the
  // box keeps its unticked state.
  const MasterEngine::Read repeater = Engine.Get(REPEATER);
  if (repeater.IsReply()) chkRepeater->setChecked(LeadingNumber(repeater.text) != 0);

  // Finds the list row that carries the opened address. The row is kept twice: MasterAddrListIndex
  // for the current choice and OpenedMasterAddrIndex for the one the dialog opened with.
  for (int row = 0; row < lstMasterAddr->count(); ++row) {
    if (pb_->AddressAt(row) == MasterAddress) {
      MasterAddrListIndex = static_cast<int16_t>(row);
      SelectRow(lstMasterAddr, row);
      OpenedMasterAddrIndex = static_cast<int16_t>(row);
    }
  }

  FinishOpening();
}

void PropertyDPMaster::ReadMemoryLayout() {
  // A failed read leaves the value blank. In the other cases only the text "0" shows the byte word
  // and everything else the word one; the storage format below works the same way, with "1" for
  // Intel.
  const MasterEngine::Read mode = Engine.Get(PBMASTER_DPR_ADDRESSING_MODE);
  if (mode.outcome == MasterEngine::Outcome::Failure)
    lblDPR_AdressingModeValue->clear();
  else
    lblDPR_AdressingModeValue->setText(mode.text == QLatin1String("0") ? ByteText : WordText);
  const MasterEngine::Read format = Engine.Get(PBMASTER_DPR_STORAGE_FORMAT);
  if (format.outcome == MasterEngine::Outcome::Failure)
    lblStorageFormatValue->clear();
  else
    lblStorageFormatValue->setText(format.text == QLatin1String("1") ? IntelText : MotorolaText);
  const std::pair<int32_t, QLabel*> layout[] = {{PBMASTER_DPR_OFFSET_INPUT, lblDPROffsetInputValue},
                                                {PBMASTER_DPR_LENGTH_INPUT, lblLengthInputValue},
                                                {PBMASTER_DPR_OFFSET_OUTPUT, lblDPROffsetOutputValue},
                                                {PBMASTER_DPR_LENGTH_OUTPUT, lblLengthOutputValue}};
  for (const auto& [id, label] : layout) {
    // A read that is neither reply nor failure leaves the label as built, which is empty.
    const MasterEngine::Read read = Engine.Get(id);
    if (read.IsReply()) label->setText(read.text);
    if (read.outcome == MasterEngine::Outcome::Failure) label->clear();
  }
}

void PropertyDPMaster::ReadNamesAndComment() {
  // The boxes show the texts whole, however long the project file holds them.
  OpenedTitle.Clear();
  // The Opened records are emptied first, because the reads below fill them only on a reply.
  // Otherwise a failed read would leave the texts of the master opened before.
  OpenedName.Clear();
  OpenedComment.Clear();
  BoundTextBox(txtComment, kCommentLimit, LineEnds::CrLf);
  const MasterEngine::Read title = Engine.Get(PBTITEL);
  if (title.IsReply()) {
    ShowWhole(txtTitelBusViewValue, title.text, kTypedNameLength);
    // Fill gets the stored text and the text the box now shows, since the two can differ once a
    // control has taken the text in.
    OpenedTitle.Fill(title.text, txtTitelBusViewValue->text());
  }
  if (title.outcome == MasterEngine::Outcome::Failure)
    txtTitelBusViewValue->clear();
  else
    BusViewTitle = txtTitelBusViewValue->text();

  const MasterEngine::Read name = Engine.Get(PBMASTER_NAME);
  if (name.IsReply()) {
    ShowWhole(txtName, name.text, kTypedNameLength);
    OpenedName.Fill(name.text, txtName->text());
    // The name is kept as the engine gave it, not as the box shows it. The window title below uses
    // only a readable beginning of it, and after a failed read the title stays as it was.
    MasterName = name.text;
  }
  if (name.outcome == MasterEngine::Outcome::Failure) {
    MasterName.clear();
  } else if (const auto caption = Lng(QStringLiteral("/MasterProperty/MasterProperties"))) {
    setWindowTitle(*caption + QLatin1Char(' ') + ReadableBeginning(MasterName));
  }

  const MasterEngine::Read comment = Engine.Get(PBMASTER_COMMENT);
  if (comment.IsReply()) {
    // The comment keeps its line breaks as stored; new ones are CR LF unless
    // the comment has line breaks of another kind. Only what the box can
    // show goes to it: a comment beyond the bound (a file from before it)
    // may be megabytes long.
    ShowWhole(txtComment, comment.text.left(PBCORE_TEXT_BOUND), kCommentLimit, LineEnds::CrLf);
    // The whole stored comment is recorded beside the box's version, which may be cut at
    // PBCORE_TEXT_BOUND and has its line ends handled by the control. MasterComment also takes the
    // uncut text.
    OpenedComment.Fill(comment.text, txtComment->toPlainText());
    MasterComment = comment.text;
  } else {
    txtComment->clear();
    if (comment.outcome == MasterEngine::Outcome::Failure) MasterComment.clear();
  }
}

void PropertyDPMaster::ReadProfileAndBaudrate() {
  const MasterEngine::Read profile = Engine.Get(PBMASTER_PROFILE);
  if (profile.IsReply()) {
    // A number that does not fit into 16 bits counts as profile 0, the first row of the list.
    // SetSelectedProfile then puts the list on the profile.
    OpenedProfile = ToInt16(LeadingNumber(profile.text)).value_or(0);
    pb_->SetSelectedProfile(OpenedProfile);
  }

  const MasterEngine::Read baud = Engine.Get(PBMASTER_BAUD);
  if (baud.outcome != MasterEngine::Outcome::Failure) {
    // Three cases meet here: a reply gives its number, a reply whose number does not fit into 16
    // bits gives -1, and a read without reply or failure gives code 0. The code is then looked up
    // in the rate table; a code without a row becomes position -1, which means no selection.
    const int code = baud.IsReply() ? ToInt16(LeadingNumber(baud.text)).value_or(-1) : 0;
    // A rate the list cannot show stays unselected and is never written.
    const int position = ListIndexOfBaudCode(code).value_or(-1);
    BaudrateListIndex = static_cast<int16_t>(position);
    // Both indexes start equal; BaudrateListIndex stands for the current choice, while this one
    // remembers the rate of the opening.
    OpenedBaudrateIndex = static_cast<int16_t>(position);
    SelectRow(lstBaudrate, position);
    lstBaudrate->update();
  }
}

// Enables the pages for the opened profile and shows the computed times.
void PropertyDPMaster::FinishOpening() {
  // Hot standby comes first because it can replace the list of four profiles by the list of two,
  // which changes what GetSelectedProfile makes of a row. The enabling and the computed times
  // below depend on that profile.
  hs_->ApplyAtOpening();
  pb_->EnableControls();
  cmdRecalculate->setEnabled(false);
  PlaceOverBusView();
  QApplication::restoreOverrideCursor();

  // The predefined profiles have their times recalculated. For a user-defined profile the stored
  // values stand, so only the watchdog display and the time in ms are brought up to date.
  if (GetSelectedProfile() != UserDefined) {
    bp_->RecalculateTtr(true);
  } else {
    bp_->txtWatchdogValue_LostFocus();
    // Bit times divided by kbit/s give milliseconds: 15000 bit times at 1500 kbit/s show as 10 ms
    // with two decimals. Without a valid rate the divisor would be 0, so the label is left alone.
    if (GetBaudrateKBit() > 0)
      lblTotalTtrValueMs->setText(RegionalTwoDecimals(LeadingNumber(lblTotalTtrValue->text()) / GetBaudrateKBit()));
  }
  DataLoaded = true;
  // Tid1 is 2 * Tset + 35 + Tqui, in bit times. With Tset 1 and Tqui 0 it is 2 + 35 + 0 = 37. The
  // boxes must have been filled before this, and Tid2 is simply the max Tsdr.
  lblTid1Value->setText(
      QString::number(static_cast<int64_t>(2 * LeadingNumber(txtTset->text()) + 35 + LeadingNumber(txtTqui->text()))));
  lblTid2Value->setText(txtTsdrMax->text());
  // isHidden is asked because the dialog is not on the screen yet, where isVisible would be false
  // for every control. isHidden is true only for a box that was hidden explicitly.
  if (!CheckHotStandby->isHidden()) {
    CheckHotStandby->setEnabled(HotStandbyBoxOpen(GetSelectedProfile(), CheckHotStandby->isChecked()) &&
                                !ReadOnlyMode && Globals().CmdHotStandby < 0);
  }
  // The check runs for what it does to the display; nothing is being left at this point, so its
  // answer in cancel is not used.
  bool cancel = false;
  bp_->txtWatchdogValue_Validate(cancel);
  // Leaving the host-delay box or the rate list checks only what the user
  // changes from here on.
  hs_->TakeAsChecked();
}

void PropertyDPMaster::ReadGroupFlags(int32_t id, const std::array<QCheckBox*, 8>& boxes, const char* errorKey) {
  // The engine holds the eight flags in one text separated by "@": "1@0@1@0@0@0@0@0" ticks groups
  // 1 and 3. A failure is told in a box; a missing reply or fewer than eight fields leaves the
  // boxes as built, and further fields are ignored.
  const MasterEngine::Read read = Engine.Get(id);
  if (read.outcome == MasterEngine::Outcome::Failure) {
    Box(errorKey, "/Error/ErrorGeneral", MsgInformation);
    return;
  }
  if (!read.IsReply()) return;
  const QStringList fields = read.text.split(QLatin1Char('@'));
  if (fields.size() < 8) return;
  // Filling the boxes writes nothing: the engine holds these flags already.
  for (size_t i = 0; i < boxes.size(); ++i) {
    // The toggled signal of each box writes all eight flags to the engine. Unblocked, the first
    // box set would write a half-filled row of flags over the stored ones.
    const QSignalBlocker quiet(boxes[i]);
    boxes[i]->setChecked(LeadingNumber(fields[static_cast<int>(i)]) != 0);
  }
}

void PropertyDPMaster::PlaceOverBusView() {
  // Positions and sizes are gathered in twips, the unit MasterDialogPosition works in, and its
  // result is turned back into pixels for move. What does not exist counts as zero: no main
  // window, no visible catalog, no parent view or no screen.
  QPoint mainTopLeft;
  int catalogLeft = 0;
  int catalogWidth = 0;
  if (TreLLAN* main = TreLLAN::Instance()) {
    mainTopLeft = QPoint(PixelsToTwips(main->geometry().left()), PixelsToTwips(main->geometry().top()));
    if (main->GSDPicture && main->GSDPicture->isVisible()) {
      catalogLeft = PixelsToTwips(main->GSDPicture->x());
      catalogWidth = PixelsToTwips(main->GSDPicture->width());
    }
  }
  const QRect view = ParentForm ? ParentForm->ViewTwips() : QRect();
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int screenWidth = screen ? PixelsToTwips(screen->size().width()) : 0;
  // The final size is needed before the place can be computed, so this has to follow the filling
  // of the controls.
  adjustSize();
  // The dialog is centred with its frame. Before its first showing the
  // window system has not told the frame (the frame geometry is the inner
  // one, half a title bar lower); the main window's frame, drawn by the same
  // window manager, stands for it then and on every later opening, so that
  // each opening over the same view stands at the same place.
  const QWidget* framed = TreLLAN::Instance() ? static_cast<const QWidget*>(TreLLAN::Instance()) : this;
  // Adds the frame to the content size. With side margins of 8 and 8, a dialog 600 pixels wide
  // counts as 616.
  const QSize outer = size().grownBy(FrameMargins(*framed));
  const QPoint place =
      MasterDialogPosition(mainTopLeft, catalogLeft, catalogWidth, view,
                           QSize(PixelsToTwips(outer.width()), PixelsToTwips(outer.height())), screenWidth);
  move(TwipsToPixels(place));
}

// ---- Selection helpers ----

int16_t PropertyDPMaster::GetSelectedProfile() const {
  // The list does not exist before the first Form_Load; -1 then means no profile, as it does for a
  // full list without a selection.
  if (lstProfile == nullptr) return -1;
  const int row = lstProfile->currentRow();
  if (!ShowsHotStandbyProfiles()) return static_cast<int16_t>(row);
  // The short list of a hot-standby master holds only the first and the last profile. Row 1
  // therefore stands for profile 1 + 2 = 3, and a row not above 0 gives profile 0.
  return static_cast<int16_t>(row > 0 ? row + 2 : 0);
}

bool PropertyDPMaster::ShowsHotStandbyProfiles() const {
  // The number of rows is the only sign of which list is shown. An entry added to or taken from
  // either list needs a change here and in GetSelectedProfile.
  return lstProfile != nullptr && lstProfile->count() == 2;
}

bool PropertyDPMaster::HotStandbyProfileClash() const {
  // True when the hot-standby box is ticked under one of the two profiles that the short list
  // leaves out. A box not built yet counts as unticked.
  if (CheckHotStandby == nullptr || !CheckHotStandby->isChecked()) return false;
  const int16_t profile = GetSelectedProfile();
  return profile == DPFMSMaster || profile == MultiMasterDP;
}

double PropertyDPMaster::GetBaudrateKBit() const {
  // The rate comes from the selected row, not from the engine, so it follows a new choice at once.
  // It is 0 without a list, and callers that divide by it must check for that.
  return lstBaudrate ? KBitOfListIndex(lstBaudrate->currentRow()) : 0.0;
}

// ---- Shared helpers ----

int PropertyDPMaster::Box(const char* promptKey, const QString& promptSuffix, const char* titleKey,
                          const QString& titleSuffix, int style) {
  // The prompt and the title are each a language text followed by a suffix, and a null key leaves
  // the suffix alone. If a given key has no text, no box appears and the result is 0, so a caller
  // that waits for a certain button must take 0 as no answer.
  QString prompt = promptSuffix;
  if (promptKey != nullptr) {
    const auto text = Lng(QString::fromLatin1(promptKey));
    if (!text) return 0;
    prompt = *text + promptSuffix;
  }
  QString title = titleSuffix;
  if (titleKey != nullptr) {
    const auto text = Lng(QString::fromLatin1(titleKey));
    if (!text) return 0;
    title = *text + titleSuffix;
  }
  return MsgBox(prompt, style, title);
}

QString PropertyDPMaster::RegionalTwoDecimals(double value) {
  return QLocale().toString(value, 'f', 2);
}

QString PropertyDPMaster::PictureTitle(int32_t address, const QString& name, int maxNameLength) {
  // Address 5 and the name "Master" give "(5) Master"; with a maximum of 3 the name is cut to "(5)
  // Mas". A negative maximum means the whole name.
  return QStringLiteral("(%1) ").arg(address) + (maxNameLength < 0 ? name : name.left(maxNameLength));
}

// ---- Tab pages, keyboard order and help ----

void PropertyDPMaster::PropertiesDPMasterTab_Click(int /*PreviousTab*/) {
  // The page is read from the tab widget, so the argument does not matter and the method can also
  // be called to refresh the present page. It sets the tab stops first, then the enabling that
  // depends on profile and read-only mode.
  const int page = PropertiesDPMasterTab->currentIndex();
  // No tab stops but those of the shown page; a control keeps taking the
  // focus by click.
  for (QWidget* w : content_->findChildren<QWidget*>()) {
    // Controls without any focus, such as labels, stay that way. All others lose their tab stop
    // here and get it back below if they belong to the shown page.
    if (w->focusPolicy() != Qt::NoFocus) w->setFocusPolicy(Qt::ClickFocus);
  }
  const auto stop = [](QWidget* w) { w->setFocusPolicy(Qt::StrongFocus); };
  for (QWidget* w : std::initializer_list<QWidget*>{cmdOK, cmdCancel, cmdHelp, PropertiesDPMasterTab->tabBar()})
    stop(w);
  const int16_t profile = GetSelectedProfile();
  const AppGlobals& g = Globals();
  if (page == 0) {
    for (QWidget* w : std::initializer_list<QWidget*>{txtTitelBusViewValue, txtName, txtComment}) stop(w);
  } else if (page == 1) {
    for (size_t i = 0; i < 8; ++i) {
      stop(chkSync[i]);
      stop(chkFreeze[i]);
    }
  } else if (page == 2) {
    for (QWidget* w : std::initializer_list<QWidget*>{txtBusAddr, lstMasterAddr, lstBaudrate, lstProfile}) stop(w);
    // The user may change hot standby only when CmdHotStandby is negative, the profile and the
    // present tick allow it, and the dialog is not read-only. FinishOpening applies the same
    // conditions.
    if (g.HotStandbyEnabled) {
      if (g.CmdHotStandby < 0)
        CheckHotStandby->setEnabled(HotStandbyBoxOpen(profile, CheckHotStandby->isChecked()) && !ReadOnlyMode);
      else
        CheckHotStandby->setEnabled(false);
    }
  } else if (page == 3) {
    // A single master has no button for recalculating, so the button must not become a tab stop
    // either.
    cmdRecalculate->setVisible(profile != SingleMaster);
    if (profile != SingleMaster) stop(cmdRecalculate);
    for (QWidget* w : std::initializer_list<QWidget*>{txtTslot, txtTsdrMin, txtTsdrMax, txtTset, txtTqui, txtDeltaTtr,
                                                      txtGap, txtRetryLimit, txtHSA, chkRepeater, txtWatchdogValue})
      stop(w);
  }
  // Read-only mode ends here, before anything is opened for editing or the bus parameters are
  // handled by the code below.
  if (ReadOnlyMode) {
    txtDeltaTtr->setEnabled(false);
    return;
  }
  txtDeltaTtr->setEnabled(true);
  if (page == 3) {
    cmdRecalculate->setEnabled(true);
    txtWatchdogValue->setEnabled(false);
    switch (profile) {
      case SingleMaster:
        BusParEditable = 0;
        // A single master gets a Delta Ttr of 0 that cannot be edited. The box was enabled just
        // above, so it has to be closed again in this case.
        txtDeltaTtr->setText(QStringLiteral("0"));
        txtDeltaTtr->setEnabled(false);
        break;
      case DPFMSMaster:
        BusParEditable = 0;
        break;
      case MultiMasterDP:
        BusParEditable = 0;
        txtHSA->setEnabled(true);
        break;
      case UserDefined:
        BusParEditable = 1;
        txtWatchdogValue->setEnabled(true);
        break;
      default:
        break;
    }
    for (QWidget* w :
         std::initializer_list<QWidget*>{txtTslot, txtTsdrMin, txtTsdrMax, txtTset, txtTqui, txtGap, txtRetryLimit})
      w->setEnabled(BusParEditable == 1);
    // Taken together with the switch above and the line below, the HSA box is closed for a single
    // master only among the four profiles. In the two multi-master ones it is open although the
    // other parameters are locked, and for a user-defined profile everything is open.
    if (profile != MultiMasterDP) txtHSA->setEnabled(BusParEditable == 1);
    if (profile == DPFMSMaster) txtHSA->setEnabled(true);
  } else if (profile == DPFMSMaster || profile == UserDefined) {
    // Runs on each change to another page than the bus parameters while one of these two profiles
    // is selected. During the first call at the opening the profile is still -1, so this is not
    // reached.
    bp_->SetMasterBuspar(true);
  }
}

void PropertyDPMaster::PropertiesDPMasterTab_KeyDown(int KeyCode) {
  if (KeyCode == Qt::Key_Left || KeyCode == Qt::Key_Right) ChangeTab(this, KeyCode, PropertiesDPMasterTab->tabBar());
}

void PropertyDPMaster::cmdHelp_Click() {
  // Indexed by page number, so the topics must stand in the order in which BuildControls adds the
  // pages.
  static constexpr int kPageTopics[] = {kHelpCommon, kHelpGroups, kHelpProfibus, kHelpBusParameters};
  const int page = PropertiesDPMasterTab->currentIndex();
  if (page >= 0 && page < 4) HelpService::Show(this, kPageTopics[page]);
}

// ---- Sync and freeze groups ----

void PropertyDPMaster::SetGroupFlags(int32_t id, const std::array<QCheckBox*, 8>& boxes, QCheckBox* changed,
                                     const char* errorKey) {
  // Nothing is written in read-only mode, whatever the boxes show.
  if (ReadOnlyMode) return;
  QStringList flags;
  // The flags go out as one text in group order, the form ReadGroupFlags takes apart: ticks on
  // groups 1 and 3 give "1@0@1@0@0@0@0@0". All eight are sent even if one box changed.
  for (QCheckBox* box : boxes) flags.append(box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
  const int32_t rc = Engine.Set(id, flags.join(QLatin1Char('@')));
  if (rc != PBCORE_ERR_GROUP_NOT_SUPPORTED) return;
  Box(errorKey, "/Error/ErrGroupSyncFreeze", MsgExclamation);
  // Unticking writes the flags again without that group.
  if (changed->isChecked()) changed->setChecked(false);
}

void PropertyDPMaster::SetMasterGroupSync(QCheckBox* box) {
  SetGroupFlags(PBMASTER_GROUP_SYNC, chkSync, box, "/Error/ErrSyncGroup");
}

void PropertyDPMaster::SetMasterGroupFreeze(QCheckBox* box) {
  SetGroupFlags(PBMASTER_GROUP_FREEZE, chkFreeze, box, "/Error/ErrFreezeGroup");
}

// ---- OK, Cancel and closing ----

void PropertyDPMaster::cmdOK_Click() {
  ac_->cmdOK_Click();
}

void PropertyDPMaster::cmdCancel_Click() {
  ac_->cmdCancel_Click();
}

void PropertyDPMaster::Unload() {
  // Releases what GetDataFromMainForm set up for a dialog that can change the master.
  notesHeld_.reset();
  // The flag is raised around done, so that a close event arising from it is not taken for a
  // Cancel by closeEvent. The dialog object itself stays for the next opening.
  unloading_ = true;
  done(QDialog::Accepted);
  unloading_ = false;
}

void PropertyDPMaster::reject() {
  // QDialog calls this on Escape, which thus works like the Cancel button. The base version is not
  // called; closing is left to the Cancel handling. A dialog that is not shown has nothing to
  // cancel.
  if (isVisible()) cmdCancel_Click();
}

void PropertyDPMaster::closeEvent(QCloseEvent* event) {
  // Every close but OK's and Cancel's own restores the master.
  if (!unloading_ && isVisible()) cmdCancel_Click();
  // The event is accepted in every case, so the Cancel handling cannot keep the window open.
  event->accept();
}

void PropertyDPMaster::showEvent(QShowEvent* event) {
  // The registry lists the dialog only while it is shown, as hideEvent takes it out again.
  WindowRegistry::Instance().Add(this);
  QDialog::showEvent(event);
}

void PropertyDPMaster::hideEvent(QHideEvent* event) {
  WindowRegistry::Instance().Remove(this);
  QDialog::hideEvent(event);
}

bool PropertyDPMaster::eventFilter(QObject* watched, QEvent* event) {
  // Watches the keys of the tab bar, on which BuildButtons installs this filter. The key is not
  // swallowed here: the event goes on to the base filter, whose answer is returned.
  if (PropertiesDPMasterTab && watched == PropertiesDPMasterTab->tabBar() && event->type() == QEvent::KeyPress)
    PropertiesDPMasterTab_KeyDown(static_cast<QKeyEvent*>(event)->key());
  return QDialog::eventFilter(watched, event);
}

// ---- Controls ----

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(QString::fromLatin1(name));
  return label;
}

ValidatingLineEdit* MakeBox(QWidget* parent, const char* name, const QString& text = {}) {
  auto* box = new ValidatingLineEdit(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setText(text);
  box->setAlignment(Qt::AlignRight);
  return box;
}

// A computed value of the bus parameter page: it takes the width of the
// longest value it shows within the page's limits whatever it shows now, so
// that the page's columns, and the boxes beside them, stay put as the values
// change, at any width of the dialog.
class ValueLabel : public QLabel {
 public:
  ValueLabel(QWidget* parent, const char* name, QString longest) : QLabel(parent), longest_(std::move(longest)) {
    setObjectName(QString::fromLatin1(name));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  QSize sizeHint() const override { return Reserved(QLabel::sizeHint()); }
  QSize minimumSizeHint() const override { return Reserved(QLabel::minimumSizeHint()); }

 private:
  // Widens a size hint to the longest value and never narrows it, so a longer text than expected
  // still gets its room. The contents margins and the label's own margin on both sides are added
  // to the text width.
  QSize Reserved(QSize size) const {
    // Measured as the label measures its own text.
    const int text = fontMetrics().boundingRect(QRect(0, 0, 2000, 2000), int(alignment()), longest_).width();
    const QMargins m = contentsMargins();
    size.setWidth(std::max(size.width(), text + m.left() + m.right() + 2 * margin()));
    return size;
  }
  QString longest_;
};

QFrame* MakeLine(QWidget* parent, const char* name) {
  auto* line = new QFrame(parent);
  line->setObjectName(QString::fromLatin1(name));
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

}  // namespace

void PropertyDPMaster::BuildControls() {
  content_ = new QWidget(this);
  // The cast holds because the constructor gave the dialog a QVBoxLayout.
  static_cast<QVBoxLayout*>(layout())->addWidget(content_);
  auto* root = new QVBoxLayout(content_);
  PropertiesDPMasterTab = new QTabWidget(content_);
  PropertiesDPMasterTab->setObjectName(QStringLiteral("PropertiesDPMasterTab"));
  root->addWidget(PropertiesDPMasterTab);
  BuildCommonPage();
  BuildGroupPage();
  BuildProfibusPage();
  BuildBusParameterPage();
  // The buttons come after the four pages because BuildButtons connects the page change, which
  // adding the first page would otherwise trigger on half-built controls. The keyboard order
  // follows last, since it names controls of all pages.
  BuildButtons(root);
  SetKeyboardOrder();
  // The boxes keep room for the largest value each takes: squeezed to its
  // smallest (a scaled or small screen), the dialog cuts no digit off.
  const std::pair<QLineEdit*, const char*> widest[] = {{txtBusAddr, "126"},  {HSBYTimeText, "2147483647"},
                                                       {txtTslot, "16383"},  {txtTsdrMin, "255"},
                                                       {txtTsdrMax, "1023"}, {txtTset, "255"},
                                                       {txtTqui, "31"},      {txtDeltaTtr, "16776960"},
                                                       {txtGap, "100"},      {txtRetryLimit, "15"},
                                                       {txtHSA, "126"},      {txtWatchdogValue, "2147483647"}};
  // The texts are the widest values by digits, so a box whose range grows needs a longer text
  // here. The character limits set in Form_Load are separate from this.
  for (const auto& [box, text] : widest) FitBoxToText(box, QString::fromLatin1(text));
  TurnPagesWithCtrlTab(this, PropertiesDPMasterTab);
}

void PropertyDPMaster::BuildCommonPage() {
  auto* page0 = new QWidget;
  auto* grid0 = new QGridLayout(page0);
  lblBusViewCaption = MakeLabel(page0, "lblBusViewCaption", QStringLiteral("Bus view title:"));
  txtTitelBusViewValue = new QLineEdit(page0);
  txtTitelBusViewValue->setObjectName(QStringLiteral("txtTitelBusViewValue"));
  BoundTextBox(txtTitelBusViewValue, kTypedNameLength);
  lblName = MakeLabel(page0, "lblName", QStringLiteral("Name:"));
  txtName = new QLineEdit(QStringLiteral("Master"), page0);
  txtName->setObjectName(QStringLiteral("txtName"));
  BoundTextBox(txtName, kTypedNameLength);
  lblComment = MakeLabel(page0, "lblComment", QStringLiteral("Comment:"));
  txtComment = new QPlainTextEdit(page0);
  txtComment->setObjectName(QStringLiteral("txtComment"));
  // Tab leaves the comment box for the next control instead of putting a tab character into the
  // comment.
  txtComment->setTabChangesFocus(true);
  BoundTextBox(txtComment, kCommentLimit, LineEnds::CrLf);
  grid0->addWidget(lblBusViewCaption, 0, 0);
  grid0->addWidget(txtTitelBusViewValue, 0, 1);
  grid0->addWidget(lblName, 1, 0);
  grid0->addWidget(txtName, 1, 1);
  grid0->addWidget(lblComment, 2, 0, Qt::AlignTop);
  grid0->addWidget(txtComment, 2, 1);
  grid0->addWidget(MakeLine(page0, "Line2"), 3, 0, 1, 2);
  BuildMemoryLayoutFrame(page0);
  grid0->addWidget(frmDPR, 4, 0, 1, 2);
  PropertiesDPMasterTab->addTab(page0, QStringLiteral("Common"));
}

void PropertyDPMaster::BuildMemoryLayoutFrame(QWidget* page0) {
  frmDPR = new QGroupBox(QStringLiteral("Dual-port memory"), page0);
  frmDPR->setObjectName(QStringLiteral("frmDPR"));
  auto* dpr = new QGridLayout(frmDPR);
  lblDPR_AdressingMode = MakeLabel(frmDPR, "lblDPR_AdressingMode", QStringLiteral("Addressing mode:"));
  lblDPR_AdressingModeValue = MakeLabel(frmDPR, "lblDPR_AdressingModeValue", {});
  lblStorageFormat = MakeLabel(frmDPR, "lblStorageFormat", QStringLiteral("Storage format:"));
  lblStorageFormatValue = MakeLabel(frmDPR, "lblStorageFormatValue", {});
  lblDPROffsetInput = MakeLabel(frmDPR, "lblDPROffsetInput", QStringLiteral("Input offset:"));
  lblDPROffsetInputValue = MakeLabel(frmDPR, "lblDPROffsetInputValue", {});
  lblLengthInput = MakeLabel(frmDPR, "lblLengthInput", QStringLiteral("Length:"));
  lblLengthInputValue = MakeLabel(frmDPR, "lblLengthInputValue", {});
  lblDPROffsetOutput = MakeLabel(frmDPR, "lblDPROffsetOutput", QStringLiteral("Output offset:"));
  lblDPROffsetOutputValue = MakeLabel(frmDPR, "lblDPROffsetOutputValue", {});
  lblLengthOutput = MakeLabel(frmDPR, "lblLengthOutput", QStringLiteral("Length:"));
  lblLengthOutputValue = MakeLabel(frmDPR, "lblLengthOutputValue", {});
  dpr->addWidget(lblDPR_AdressingMode, 0, 0);
  dpr->addWidget(lblDPR_AdressingModeValue, 0, 1);
  dpr->addWidget(lblStorageFormat, 0, 2);
  dpr->addWidget(lblStorageFormatValue, 0, 3);
  dpr->addWidget(lblDPROffsetInput, 1, 0);
  dpr->addWidget(lblDPROffsetInputValue, 1, 1);
  dpr->addWidget(lblLengthInput, 1, 2);
  dpr->addWidget(lblLengthInputValue, 1, 3);
  dpr->addWidget(lblDPROffsetOutput, 2, 0);
  dpr->addWidget(lblDPROffsetOutputValue, 2, 1);
  dpr->addWidget(lblLengthOutput, 2, 2);
  dpr->addWidget(lblLengthOutputValue, 2, 3);
  static_cast<QGridLayout*>(page0->layout())->addWidget(frmDPR, 4, 0, 1, 2);
}

void PropertyDPMaster::BuildGroupPage() {
  auto* page1 = new QWidget;
  auto* grid1 = new QGridLayout(page1);
  for (int i = 0; i < 8; ++i) {
    const size_t n = static_cast<size_t>(i);
    lblGroup[n] = MakeLabel(page1, "lblGroup", QStringLiteral("Group %1:").arg(i + 1));
    lblGroup[n]->setObjectName(QStringLiteral("lblGroup%1").arg(i + 1));
    chkSync[n] = new QCheckBox(QStringLiteral("Sync"), page1);
    chkSync[n]->setObjectName(QStringLiteral("chkSync%1").arg(i + 1));
    chkFreeze[n] = new QCheckBox(QStringLiteral("Freeze"), page1);
    chkFreeze[n]->setObjectName(QStringLiteral("chkFreeze%1").arg(i + 1));
    grid1->addWidget(lblGroup[n], i, 0);
    grid1->addWidget(chkSync[n], i, 1);
    grid1->addWidget(chkFreeze[n], i, 2);
    // The index is captured by value, since the loop variable is gone when the signal comes. Each
    // tick writes at once to the engine, which is why ReadGroupFlags blocks the signals while
    // filling.
    connect(chkSync[n], &QCheckBox::toggled, this, [this, n] { SetMasterGroupSync(chkSync[n]); });
    connect(chkFreeze[n], &QCheckBox::toggled, this, [this, n] { SetMasterGroupFreeze(chkFreeze[n]); });
  }
  grid1->setRowStretch(8, 1);
  PropertiesDPMasterTab->addTab(page1, QStringLiteral("Group properties"));
}

void PropertyDPMaster::BuildProfibusPage() {
  auto* page2 = new QWidget;
  auto* box2 = new QVBoxLayout(page2);
  frmInterface = new QGroupBox(QStringLiteral("Interface"), page2);
  frmInterface->setObjectName(QStringLiteral("frmInterface"));
  box2->addWidget(frmInterface);
  auto* grid2 = new QGridLayout(frmInterface);
  CheckHotStandby = new QCheckBox(QStringLiteral("Hot standby"), frmInterface);
  CheckHotStandby->setObjectName(QStringLiteral("CheckHotStandby"));
  CheckHotStandby->setFocusPolicy(Qt::ClickFocus);
  lblAddress = MakeLabel(frmInterface, "lblAddress", QStringLiteral("Address:"));
  txtBusAddr = MakeBox(frmInterface, "txtBusAddr");
  txtBusAddr->setMaxLength(3);
  txtBusAddr->setAlignment(Qt::AlignCenter);
  lstMasterAddr = new QListWidget(frmInterface);
  lstMasterAddr->setObjectName(QStringLiteral("lstMasterAddr"));
  lblBaudrate = MakeLabel(frmInterface, "lblBaudrate", QStringLiteral("Baud rate:"));
  lstBaudrate = new QListWidget(frmInterface);
  lstBaudrate->setObjectName(QStringLiteral("lstBaudrate"));
  // The entries are padded with blanks to line up their units.
  lstBaudrate->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // Leaving the list checks the host delay against the chosen rate.
  auto* baudrateField = new InPlaceEditor(lstBaudrate, this);
  // The editor object serves only to notice that the list is left: it starts with the focus, has
  // no commit keys, and its Commit passes the work to the Profibus page. Returning true reports
  // that the leaving is accepted.
  baudrateField->SetOpensOnFocus(true);
  baudrateField->SetEscapeDrops(false);
  baudrateField->SetCommitKeys({});
  baudrateField->Commit = [this](const InPlaceEditor::Exit&) {
    pb_->lstBaudrate_LostFocus();
    return true;
  };
  lblProfile = MakeLabel(frmInterface, "lblProfile", QStringLiteral("Profile:"));
  lstProfile = new QListWidget(frmInterface);
  lstProfile->setObjectName(QStringLiteral("lstProfile"));
  HSBYLabel = MakeLabel(frmInterface, "HSBYLabel", QStringLiteral("Host delay:"));
  HSBYTimeText = MakeBox(frmInterface, "HSBYTimeText");
  HSBYTimeText->setMaxLength(11);
  // The hot-standby controls take the focus by click; SetKeyboardOrder does not list them.
  HSBYTimeText->setFocusPolicy(Qt::ClickFocus);
  HSBYScale = MakeLabel(frmInterface, "HSBYScale", QStringLiteral("ms"));
  HSBYDefault = new QPushButton(QStringLiteral("Default"), frmInterface);
  HSBYDefault->setObjectName(QStringLiteral("HSBYDefault"));
  HSBYDefault->setFocusPolicy(Qt::ClickFocus);
  HSBYDefault->setAutoDefault(false);
  grid2->addWidget(CheckHotStandby, 0, 0, 1, 3);
  grid2->addWidget(lblAddress, 1, 0);
  grid2->addWidget(lblBaudrate, 1, 1);
  grid2->addWidget(lblProfile, 1, 2);
  grid2->addWidget(txtBusAddr, 2, 0);
  grid2->addWidget(lstMasterAddr, 3, 0);
  grid2->addWidget(lstBaudrate, 2, 1, 2, 1);
  grid2->addWidget(lstProfile, 2, 2, 2, 1);
  auto* delay = new QHBoxLayout;
  delay->addWidget(HSBYLabel);
  delay->addWidget(HSBYTimeText);
  delay->addWidget(HSBYScale);
  delay->addWidget(HSBYDefault);
  delay->addStretch(1);
  grid2->addLayout(delay, 4, 0, 1, 3);
  // A warning icon with a wrapped text, hidden until there is something to
  // say.
  const auto makeNote = [this](const char* name, QLabel*& text) {
    // Returns the box to show or hide and hands the text label back through the reference, so that
    // the caller can set both members in one call.
    auto* box = new QWidget(frmInterface);
    box->setObjectName(QString::fromLatin1(name));
    auto* note = new QHBoxLayout(box);
    note->setContentsMargins(0, 0, 0, 0);
    auto* noteIcon = new QLabel(box);
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize);
    noteIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(iconSize, iconSize));
    noteIcon->setAlignment(Qt::AlignTop);
    text = new QLabel(box);
    text->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(name));
    // Plain text keeps a "<" or "&" in the message from being read as markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    note->addWidget(noteIcon, 0, Qt::AlignTop);
    note->addWidget(text, 1);
    // An explicit hide is needed, as a child widget otherwise appears together with its page.
    box->hide();
    return box;
  };
  BaudrateNote = makeNote("BaudrateNote", lblBaudrateNote);
  grid2->addWidget(BaudrateNote, 5, 0, 1, 3);
  ProfileNote = makeNote("ProfileNote", lblProfileNote);
  grid2->addWidget(ProfileNote, 6, 0, 1, 3);
  PropertiesDPMasterTab->addTab(page2, QStringLiteral("Profibus"));
}

void PropertyDPMaster::BuildBusParameterPage() {
  auto* page3 = new QWidget;
  auto* box3 = new QVBoxLayout(page3);
  frmBusParameter = new QGroupBox(QStringLiteral("Bus parameters"), page3);
  frmBusParameter->setObjectName(QStringLiteral("frmBusParameter"));
  box3->addWidget(frmBusParameter);
  auto* grid3 = new QGridLayout(frmBusParameter);
  // One array holds all unit labels: 0 to 5 for the first six boxes on the left, 6 to 9 for Tid1,
  // Tid2, Trdy and Ttr, 10 for the total Ttr and 11 for the watchdog. All get the same caption in
  // SetLanguagePropertyDPMaster.
  for (int i = 0; i < 12; ++i) {
    lblBitTime[static_cast<size_t>(i)] = MakeLabel(frmBusParameter, "lblBitTime", QStringLiteral("t_bit"));
    lblBitTime[static_cast<size_t>(i)]->setObjectName(QStringLiteral("lblBitTime%1").arg(i + 1));
  }
  QWidget* f = frmBusParameter;
  lblTslot = MakeLabel(f, "lblTslot", QStringLiteral("Tslot:"));
  txtTslot = MakeBox(f, "txtTslot");
  lblTsdrMin = MakeLabel(f, "lblTsdrMin", QStringLiteral("min Tsdr:"));
  txtTsdrMin = MakeBox(f, "txtTsdrMin");
  lblTsdrMax = MakeLabel(f, "lblTsdrMax", QStringLiteral("max Tsdr:"));
  txtTsdrMax = MakeBox(f, "txtTsdrMax");
  lblTset = MakeLabel(f, "lblTset", QStringLiteral("Tset:"));
  txtTset = MakeBox(f, "txtTset");
  lblTqui = MakeLabel(f, "lblTqui", QStringLiteral("Tqui:"));
  txtTqui = MakeBox(f, "txtTqui");
  lblDeltaTtr = MakeLabel(f, "lblDeltaTtr", QStringLiteral("Delta Ttr:"));
  txtDeltaTtr = MakeBox(f, "txtDeltaTtr", QStringLiteral("0"));
  lblGap = MakeLabel(f, "lblGap", QStringLiteral("Gap factor:"));
  txtGap = MakeBox(f, "txtGap");
  lblRetrylimit = MakeLabel(f, "lblRetrylimit", QStringLiteral("Retry limit:"));
  txtRetryLimit = MakeBox(f, "txtRetryLimit");
  lblHSA = MakeLabel(f, "lblHSA", QStringLiteral("HSA:"));
  txtHSA = MakeBox(f, "txtHSA", QStringLiteral("126"));
  chkRepeater = new QCheckBox(QStringLiteral("Repeater"), f);
  chkRepeater->setObjectName(QStringLiteral("chkRepeater"));
  cmdRecalculate = new QPushButton(QStringLiteral("Recalculate"), f);
  cmdRecalculate->setObjectName(QStringLiteral("cmdRecalculate"));
  cmdRecalculate->setAutoDefault(false);
  const std::pair<QLabel*, ValidatingLineEdit*> leftRows[] = {
      {lblTslot, txtTslot}, {lblTsdrMin, txtTsdrMin},   {lblTsdrMax, txtTsdrMax}, {lblTset, txtTset},
      {lblTqui, txtTqui},   {lblDeltaTtr, txtDeltaTtr}, {lblGap, txtGap},         {lblRetrylimit, txtRetryLimit},
      {lblHSA, txtHSA}};
  int row = 0;
  for (const auto& [label, box] : leftRows) {
    grid3->addWidget(label, row, 0);
    grid3->addWidget(box, row, 1);
    // Only the first six rows, Tslot to Delta Ttr, are times. Gap factor, retry limit and HSA have
    // no unit, so a new row must respect this boundary.
    if (row < 6) grid3->addWidget(lblBitTime[static_cast<size_t>(row)], row, 2);
    ++row;
  }
  grid3->addWidget(chkRepeater, row, 0, 1, 2);
  grid3->addWidget(cmdRecalculate, row + 1, 0, 1, 2);
  // After nine rows the repeater box stands in row 9 and the button in row 10. The 11 passed here
  // is the number of rows the separating line has to span.
  BuildBusResultColumn(grid3, row + 2);

  PropertiesDPMasterTab->addTab(page3, QStringLiteral("Busparameter"));
}

// The computed times and the watchdog, right of the bus parameter boxes.
void PropertyDPMaster::BuildBusResultColumn(QGridLayout* grid3, int leftRows) {
  QWidget* f = frmBusParameter;
  // The longest values: bit times up to the total Ttr's limit, its time at
  // the slowest rate, and the longest watchdog time in ms and its parts.
  const QString bitTimes(QString::number(kTotalTtrLimit).size(), QLatin1Char('8'));
  // Looks for the lowest rate because it gives the longest time: bit times divided by kbit/s are
  // ms, so the same total takes more room at a slower rate. The first row only gives the search a
  // value to start from.
  double slowest = KBitOfListIndex(0);
  for (const BaudRateEntry& rate : BaudRateTable()) slowest = std::min(slowest, rate.kbit);
  const QString totalMs = RegionalTwoDecimals(static_cast<double>(kTotalTtrLimit) / slowest);
  const QString watchdogMs = RegionalTwoDecimals(kWatchdogLongestMs);
  lblTid1 = MakeLabel(f, "lblTid1", QStringLiteral("Tid1:"));
  lblTid1Value = new ValueLabel(f, "lblTid1Value", bitTimes);
  lblTid2 = MakeLabel(f, "lblTid2", QStringLiteral("Tid2:"));
  lblTid2Value = new ValueLabel(f, "lblTid2Value", bitTimes);
  lblTrdy = MakeLabel(f, "lblTrdy", QStringLiteral("Trdy:"));
  lblTrdyValue = new ValueLabel(f, "lblTrdyValue", bitTimes);
  lblTtr = MakeLabel(f, "lblTtr", QStringLiteral("Ttr:"));
  lblTtrValue = new ValueLabel(f, "lblTtrValue", bitTimes);
  lblSum = MakeLabel(f, "lblSum", QStringLiteral("+"));
  lblTotalTtr = MakeLabel(f, "lblTotalTtr", QStringLiteral("Total Ttr:"));
  lblTotalTtrValue = new ValueLabel(f, "lblTotalTtrValue", bitTimes);
  lblTotalTtrValueMs = new ValueLabel(f, "lblTotalTtrValueMs", totalMs);
  lblMs1 = MakeLabel(f, "lblMs1", QStringLiteral("ms"));
  lblResult1 = MakeLabel(f, "lblResult1", QStringLiteral("="));
  lblWatchdog = MakeLabel(f, "lblWatchdog", QStringLiteral("Watchdog:"));
  txtWatchdogValue = MakeBox(f, "txtWatchdogValue");
  txtWatchdogValue->setMaxLength(11);
  lblWatchdogValueMS = new ValueLabel(f, "lblWatchdogValueMS", watchdogMs);
  lblMs3 = MakeLabel(f, "lblMs3", QStringLiteral("ms"));
  lblWatchdogValueMin = new ValueLabel(f, "lblWatchdogValueMin", QStringLiteral("88"));
  Label2 = MakeLabel(f, "Label2", QStringLiteral("min"));
  lblWatchdogValueSec = new ValueLabel(f, "lblWatchdogValueSec", QStringLiteral("88"));
  Label1 = MakeLabel(f, "Label1", QStringLiteral("sec"));
  lblWatchdogValueMsec = new ValueLabel(f, "lblWatchdogValueMsec", QStringLiteral("888"));
  grid3->addWidget(MakeLine(f, "Line1"), 0, 3, leftRows, 1);
  // These four fill rows 0 to 3 and use the unit labels 6 to 9, so adding a value here shifts the
  // indexes used for the total and the watchdog.
  const std::pair<QLabel*, QLabel*> rightRows[] = {
      {lblTid1, lblTid1Value}, {lblTid2, lblTid2Value}, {lblTrdy, lblTrdyValue}, {lblTtr, lblTtrValue}};
  int r = 0;
  for (const auto& [label, value] : rightRows) {
    grid3->addWidget(label, r, 4);
    grid3->addWidget(value, r, 5);
    grid3->addWidget(lblBitTime[static_cast<size_t>(6 + r)], r, 6);
    ++r;
  }
  // Total Ttr = Ttr + Delta Ttr.
  auto* total = new QHBoxLayout;
  total->addWidget(lblSum);
  total->addWidget(lblTotalTtr, 1);
  // The loop leaves r at 4 for the equals sign; the total follows in row 5, the line in row 6, the
  // watchdog in row 7 and its minutes, seconds and milliseconds in row 8.
  grid3->addWidget(lblResult1, r, 4);
  ++r;
  grid3->addLayout(total, r, 4);
  grid3->addWidget(lblTotalTtrValue, r, 5);
  grid3->addWidget(lblBitTime[10], r, 6);
  grid3->addWidget(lblTotalTtrValueMs, r, 7);
  grid3->addWidget(lblMs1, r, 8);
  ++r;
  grid3->addWidget(MakeLine(f, "Line3"), r, 4, 1, 5);
  ++r;
  grid3->addWidget(lblWatchdog, r, 4);
  grid3->addWidget(txtWatchdogValue, r, 5);
  grid3->addWidget(lblBitTime[11], r, 6);
  grid3->addWidget(lblWatchdogValueMS, r, 7);
  grid3->addWidget(lblMs3, r, 8);
  ++r;
  auto* split = new QHBoxLayout;
  for (QLabel* part : {lblWatchdogValueMin, Label2, lblWatchdogValueSec, Label1, lblWatchdogValueMsec})
    split->addWidget(part);
  auto* msLabel = MakeLabel(f, "lblWatchdogMsUnit", QStringLiteral("ms"));
  split->addWidget(msLabel);
  grid3->addLayout(split, r, 5, 1, 4);
}

void PropertyDPMaster::BuildButtons(QVBoxLayout* root) {
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cmdOK = new QPushButton(QStringLiteral("OK"), content_);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdCancel = new QPushButton(QStringLiteral("Cancel"), content_);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  cmdHelp = new QPushButton(QStringLiteral("Help"), content_);
  cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
  for (QPushButton* button : {cmdOK, cmdCancel, cmdHelp}) {
    // Keeps Enter in a box from pressing one of these buttons, which QDialog would otherwise do
    // with an auto-default button.
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  // Leaving a box for these buttons does not check the box first.
  ValidatingLineEdit::SetCausesValidation(cmdCancel, false);
  ValidatingLineEdit::SetCausesValidation(cmdHelp, false);
  root->addLayout(buttons);
  connect(cmdOK, &QPushButton::clicked, this, &PropertyDPMaster::cmdOK_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &PropertyDPMaster::cmdCancel_Click);
  connect(cmdHelp, &QPushButton::clicked, this, &PropertyDPMaster::cmdHelp_Click);
  // The handler reads the new page from the tab widget, so the constant passed to it carries no
  // meaning.
  connect(PropertiesDPMasterTab, &QTabWidget::currentChanged, this, [this] { PropertiesDPMasterTab_Click(0); });
  PropertiesDPMasterTab->tabBar()->installEventFilter(this);
}

void PropertyDPMaster::SetKeyboardOrder() {
  // The keyboard order of the design.
  QList<QWidget*> order{PropertiesDPMasterTab->tabBar(), txtTitelBusViewValue, txtName, txtComment};
  for (size_t i = 0; i < 8; ++i) order << chkSync[i] << chkFreeze[i];
  order << txtBusAddr << lstMasterAddr << lstBaudrate << lstProfile << txtTslot << txtTsdrMin << txtTsdrMax << txtTset
        << txtTqui << txtDeltaTtr << txtGap << txtRetryLimit << txtHSA << txtWatchdogValue << chkRepeater
        << cmdRecalculate << cmdOK << cmdCancel << cmdHelp;
  // Chains each control to the one before it. This settles only the order; whether a control is a
  // stop at all is decided page by page in PropertiesDPMasterTab_Click.
  for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}
