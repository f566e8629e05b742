/*
 * Builds and runs the modal face of one module's properties: I/O type and addresses, user
 * parameters and tags, each on its own tab. The constructor creates the controls once;
 * GetDataFromMainForm then fills them for a module, and the helper objects share the opening_
 * record it sets. Changes reach the engine while the dialog is open, so a changeable opening first
 * has the engine keep the user parameters and tags. OK settles a pending tag and reports whether
 * the project changed, while Cancel takes the changes back. Both paths end in Unload, which drops
 * the host and closes the dialog.
 */
#include "dialogs/module/PropertySlaveModule.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

#include "dialogs/DialogControls.h"
#include "dialogs/DialogEngine.h"
#include "dialogs/PropertyDialogFrame.h"
#include "dialogs/module/ModuleDialogHost.h"
#include "dialogs/module/ModuleStartAddresses.h"
#include "dialogs/module/ModuleTagPage.h"
#include "dialogs/userprm/InPlaceListView.h"
#include "dialogs/userprm/UserPrmEditor.h"
#include "mainwindow/TreLLAN.h"
#include "pbcore.h"
#include "services/Conversions.h"
#include "services/ErrorDef.h"
#include "services/Help.h"
#include "services/MessageBoxes.h"
#include "services/OutsideText.h"
#include "services/PbCore.h"
#include "services/Registry.h"
#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"
#include "services/WindowRegistry.h"

namespace {

// Help topics by context. The three page topics serve twice: as context help of the controls on a
// page and as the Help button's choice for the current page.
constexpr int kDialogHelp = 179;
constexpr int kModuleDataHelp = 180;
constexpr int kParameterHelp = 181;
constexpr int kTagHelp = 182;
constexpr int kAddTagHelp = 194;
constexpr int kAddBitTagHelp = 195;

// A box that only shows a value: it has the button-face background in every
// mode, Tab passes it by, and a click on it gives the focus to OK (see
// PassFocusOn), so that it never keeps the focus.
QLineEdit* MakeDisplayBox(QWidget* parent, const char* name, const QRect& twips) {
  QLineEdit* box = MakeControl<QLineEdit>(parent, name, twips);
  box->setReadOnly(true);
  // Click focus leaves the box out of the Tab order but still lets a click produce the FocusIn
  // event that PassFocusOn waits for; with no focus at all the filter would never act.
  box->setFocusPolicy(Qt::ClickFocus);
  SetEditBackground(box, true);
  return box;
}

// Passes the focus a box gets on to another control (one that can take it).
class PassFocusOn : public QObject {
 public:
  // The box becomes the filter's parent, so the filter lives as long as the box and the caller may
  // drop the pointer that new returns.
  PassFocusOn(QWidget* box, QWidget* to) : QObject(box), to_(to) { box->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A target that is disabled or not yet visible is left alone, and the box then keeps the focus
    // it was given.
    if (event->type() == QEvent::FocusIn && to_ != nullptr && to_->isEnabled() && to_->isVisible())
      to_->setFocus(Qt::OtherFocusReason);
    // The base filter answers false, so the box still handles its own FocusIn; only the focus
    // moves on, no event is swallowed.
    return QObject::eventFilter(watched, event);
  }

 private:
  // Turns null by itself when the target is destroyed first, which the check in eventFilter relies
  // on.
  QPointer<QWidget> to_;
};

// After a write the engine refused: the program's words, then the engine's
// reason (a rule of the GSD file or of the bus names the station and value).
void ShowEngineMessage(const char* key) {
  MsgBox(ErrorDef_WithEngineReason(LngText(key)), MsgInformation, LngText("/Error/ErrorGeneral"));
}

}  // namespace

// The order matters: the address helper takes pointers to boxes and to cmdOK that BuildControls
// creates, and AddHelp and Form_Load reach into the parameter editor and the tag page built there.
PropertySlaveModule::PropertySlaveModule(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("PropertySlaveModule"));
  setWindowTitle(QStringLiteral("Module Properties"));
  // Sizes and positions are in twips, 1440 to the inch. At 15 twips to the pixel, for example,
  // 9090 by 5970 comes to 606 by 398 pixels.
  setFixedSize(TwipsToPixels(QSize(9090, 5970)));
  BuildControls();
  addresses_ = std::make_unique<ModuleStartAddresses>(
      ModuleAddressBoxes{{txtStart, txtStartOut}, {txtLength, txtLengthOut}, {txtEnd, txtEndOut}, cmdOK}, opening_);
  AddHelp();
  Form_Load();
}

// Defaulted here rather than in a header because the unique_ptr members need the complete types of
// the frame and the address helper to delete them.
PropertySlaveModule::~PropertySlaveModule() = default;

void PropertySlaveModule::BuildControls() {
  // The order of these pages fixes the indexes 0, 1 and 2 that the tab stops, the help topics, the
  // focus rule of the tag page and cmdOK_Click use. A page put in between means changing all of
  // them.
  frame_ = std::make_unique<PropertyDialogFrame>(
      *this, "PropertySlaveModuleTab", QRect(60, 60, 8970, 5220),
      std::initializer_list<PropertyDialogFrame::Page>{
          {"ModuleDataPage", "Tab 0"}, {"ParameterPage", "Tab 1"}, {"TagPage", "Tag(s)"}});
  PropertySlaveModuleTab = frame_->Tabs();
  QWidget* data = frame_->PageAt(0);
  QWidget* parameters = frame_->PageAt(1);
  QWidget* tags = frame_->PageAt(2);
  BuildModuleDataPage(data);
  Tags = new ModuleTagPage(tags);
  Tags->setGeometry(TwipsToPixels(QRect(0, 0, 8910, 4800)));
  // The page gets the address of the slave inside opening_, so a later opening that assigns a new
  // slave there needs no second call. The parameter editor below is tied to it in the same way.
  Tags->SetSlave(&opening_.slave);

  Picture4 = MakeControl<QWidget>(parameters, "Picture4", QRect(0, 0, 8910, 4800));
  UserPrmEditor::Setup setup;
  // The labels take the lists' width: their texts are longer than the
  // editor's default room in some languages.
  setup.parameterLabel = QRect(60, 60, 8640, 255);
  setup.byteLabel = QRect(60, 3060, 8640, 255);
  setup.parameterList = QRect(60, 360, 8640, 2580);
  setup.byteList = QRect(60, 3360, 8640, 810);
  // Three characters: a value above a byte gets the range message, not a cut.
  setup.byteEditorLength = 3;
  // Enter in the module's parameter list does nothing; only the slave
  // dialog's list opens the byte editor with it.
  setup.enterOpensByteEditor = false;
  setup.editsEndAtOk = true;
  UserPrm = new UserPrmEditor(setup, Picture4);
  UserPrm->setObjectName(QStringLiteral("UserPrm"));
  UserPrm->setGeometry(TwipsToPixels(QRect(60, 60, 8790, 4680)));
  UserPrm->SetSlave(&opening_.slave);
  SlaveModulePropertyLV = UserPrm->SlavePropertyLV;
  UserPrmLV = UserPrm->UserPrmLV;
  // Connected before the buttons exist. That works because the lambda captures the dialog and
  // reads cmdOK, cmdHelp and cmdCancel only when the signal arrives.
  connect(UserPrm, &UserPrmEditor::ButtonsMayEnable, this, [this] {
    for (QPushButton* b : {cmdOK, cmdHelp, cmdCancel}) b->setEnabled(true);
  });

  frame_->MakeButtons(6600, 7860);
  cmdOK = frame_->Ok();
  cmdCancel = frame_->Cancel();
  cmdHelp = frame_->Help();
  connect(UserPrm, &UserPrmEditor::OkTakesFocus, this, [this] { cmdOK->setFocus(); });
  // Has to follow the assignment of cmdOK, since each filter stores the pointer it is given here.
  // The two start boxes are not in the list because the user types in them.
  for (QLineEdit* box : {txtIOTyp, txtLength, txtLengthOut, txtEnd, txtEndOut}) new PassFocusOn(box, cmdOK);
  // Entering the tag page gives OK the focus, also when a click on the tab
  // turned to it.
  PageEntryKeepsFocus(PropertySlaveModuleTab->tabBar(), 2, cmdOK);
  // Enter presses OK, or the button that has the focus; the lists, the
  // start boxes and the in-place editors keep Enter for themselves.
  for (QPushButton* b : {cmdOK, cmdCancel, cmdHelp}) b->setAutoDefault(true);
  cmdOK->setDefault(true);

  connect(cmdOK, &QPushButton::clicked, this, &PropertySlaveModule::cmdOK_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &PropertySlaveModule::cmdCancel_Click);
  connect(cmdHelp, &QPushButton::clicked, this, &PropertySlaveModule::cmdHelp_Click);
  frame_->OnPageChange([this](int previous) { PropertySlaveModuleTab_Click(previous); });
}

void PropertySlaveModule::BuildModuleDataPage(QWidget* page) {
  lblIOType = MakeLabel(page, "lblIOType", "I/O-Type:", QRect(240, 300, 1320, 255));
  txtIOTyp = MakeDisplayBox(page, "txtIOTyp", QRect(1620, 240, 3000, 315));

  // Holds the addresses of the dialog's member pointers for one direction, so that a single loop
  // can create both halves and store each control in its own member.
  struct Side {
    QGroupBox** frame;
    QWidget** panel;
    QLabel** address;
    QLabel** start;
    QLineEdit** startBox;
    QLabel** length;
    QLineEdit** lengthBox;
    QLabel** end;
    QLineEdit** endBox;
    QLabel** consistency;
    QLabel** consistencyValue;
    // Object names in the order of the pointers above, from the frame at 0 to the consistency
    // value at 10. The loop picks them by number, so a changed order would give controls wrong
    // names.
    const char* names[11];
    const char* title;
    int left;
  };
  const Side sides[2] = {
      {&frmInput,
       &Picture2,
       &lblAddress,
       &lblStart,
       &txtStart,
       &lblLength,
       &txtLength,
       &lblEnd,
       &txtEnd,
       &lblConsistence,
       &lblConsistanceValue,
       {"frmInput", "Picture2", "lblAddress", "lblStart", "txtStart", "lblLength", "txtLength", "lblEnd", "txtEnd",
        "lblConsistence", "lblConsistanceValue"},
       "Input",
       240},
      {&frmOutput,
       &Picture3,
       &lblAddressOut,
       &lblStartOut,
       &txtStartOut,
       &lblLengthOut,
       &txtLengthOut,
       &lblEndOut,
       &txtEndOut,
       &lblConsistenceOut,
       &lblConsistanceOutValue,
       {"frmOutput", "Picture3", "lblAddressOut", "lblStartOut", "txtStartOut", "lblLengthOut", "txtLengthOut",
        "lblEndOut", "txtEndOut", "lblConsistenceOut", "lblConsistanceOutValue"},
       "Output",
       4560},
  };
  // Both frames are 4140 wide: the input frame runs from 240 to 4380 and the output frame from
  // 4560 to 8700, leaving 180 twips between them. The consistency labels sit on the frame itself,
  // below the inner panel that ends at 2040.
  for (const Side& s : sides) {
    QGroupBox* frame = MakeControl<QGroupBox>(page, s.names[0], QRect(s.left, 840, 4140, 2940));
    frame->setTitle(QString::fromLatin1(s.title));
    *s.frame = frame;
    QWidget* panel = MakeControl<QWidget>(frame, s.names[1], QRect(60, 300, 4020, 1740));
    *s.panel = panel;
    *s.address = MakeLabel(panel, s.names[2], "Address:", QRect(60, 60, 1500, 255));
    *s.start = MakeLabel(panel, s.names[3], "Start:", QRect(240, 480, 1200, 255));
    *s.startBox = MakeControl<QLineEdit>(panel, s.names[4], QRect(1500, 420, 1200, 315));
    (*s.startBox)->setMaxLength(6);
    *s.length = MakeLabel(panel, s.names[5], "Length:", QRect(240, 900, 1200, 255));
    *s.lengthBox = MakeDisplayBox(panel, s.names[6], QRect(1500, 840, 1200, 315));
    *s.end = MakeLabel(panel, s.names[7], "End:", QRect(240, 1320, 1200, 255));
    *s.endBox = MakeDisplayBox(panel, s.names[8], QRect(1500, 1260, 1200, 315));
    *s.consistency = MakeLabel(frame, s.names[9], "Consistence:", QRect(300, 2220, 1320, 255));
    *s.consistencyValue = MakeLabel(frame, s.names[10], "", QRect(1560, 2220, 2460, 255));
  }
}

// Runs twice for the first opening: once from the constructor, before a module is known, and again
// from GetDataFromMainForm. It therefore has to bring the pages back to an empty start each time.
void PropertySlaveModule::Form_Load() {
  if (const TreLLAN* main = TreLLAN::Instance()) {
    const QPixmap logo(main->LogoPath);
    // An empty path or an unreadable picture gives a null pixmap, and the window then keeps the
    // icon it has.
    if (!logo.isNull()) setWindowIcon(QIcon(logo));
  }
  UserPrm->HideValueEditors();
  UserPrm->HideByteEditor();
  UserPrm->SetColumnHeaders(Lng(QStringLiteral("/ModuleProperty/Parameter")).value_or(QStringLiteral("Parameter")),
                            Lng(QStringLiteral("/ModuleProperty/Value")).value_or(QStringLiteral("Value")));
  Tags->Reset();
  // The number is set before the fill below, so that the editor's list is filled for the module of
  // this opening and not for the previous one.
  UserPrm->SetModuleNumber(ModuleNo());
  // Only an opening knows its module: the list stays empty before.
  if (opening_.itemId > 0)
    UserPrm->Fill();
  else
    UserPrm->Clear();
}

void PropertySlaveModule::AddHelp() {
  for (QObject* o : std::initializer_list<QObject*>{this, PropertySlaveModuleTab, cmdOK, cmdCancel, cmdHelp,
                                                    UserPrm->LVText, UserPrm->LVCombo, UserPrm->UserPrmLVText})
    HelpService::SetHelpContextID(o, kDialogHelp);
  for (QObject* o : std::initializer_list<QObject*>{txtIOTyp, frmInput, txtStart, txtLength, txtEnd, frmOutput})
    HelpService::SetHelpContextID(o, kModuleDataHelp);
  for (QObject* o : std::initializer_list<QObject*>{SlaveModulePropertyLV, UserPrmLV})
    HelpService::SetHelpContextID(o, kParameterHelp);
  for (QObject* o : std::initializer_list<QObject*>{
           Tags->frmTagList, Tags->TagListView,         Tags->cmdDeleteTag,   Tags->cmdNew,     Tags->frmTagDefinition,
           Tags->txtTagName, Tags->frmObjectType,       Tags->cmbObjectType,  Tags->frmTagTyp,  Tags->optInput,
           Tags->optOutput,  Tags->frmFormatConvention, Tags->optFormat0,     Tags->optFormat1, Tags->optFormat2,
           Tags->optFormat3, Tags->frmTagBits,          Tags->TagBitListView, Tags->cmdSave,    Tags->cmdCancelTag})
    HelpService::SetHelpContextID(o, kTagHelp);
  // The two buttons that add tags have topics of their own and are therefore left out of the list
  // above.
  HelpService::SetHelpContextID(Tags->cmdAddTag, kAddTagHelp);
  HelpService::SetHelpContextID(Tags->cmdAddBitTag, kAddBitTagHelp);
  HelpService::InstallContextHelp(this);
}

// Sets only what depends on the right to change. EnableDirection later narrows this for a
// changeable module by switching off a direction without bytes.
void PropertySlaveModule::EnableControls() {
  const bool e = !opening_.readOnly;
  for (QWidget* w : std::initializer_list<QWidget*>{txtStart, txtStartOut}) {
    w->setEnabled(e);
    SetEditBackground(w, opening_.readOnly);
  }
  UserPrm->SetReadOnly(opening_.readOnly);
}

void PropertySlaveModule::SetLanguagePropertySlaveModule() {
  // Overwrites a stored text only when the language has an entry for the key, so a missing
  // translation leaves the earlier text in place instead of blanking it.
  auto keep = [](QString& stored, const char* key) {
    if (const auto text = Lng(QString::fromLatin1(key))) stored = *text;
  };
  frame_->CaptionPages({"/ModuleProperty/Tab0", "/ModuleProperty/Tab1", "/ModuleProperty/Tab2"});
  SetCaption(cmdOK, "/CmdOk");
  SetCaption(cmdCancel, "/CmdCancel");
  SetCaption(cmdHelp, "/CmdHelp");
  SetCaption(lblIOType, "/ModuleProperty/LblIOType");
  SetCaption(frmInput, "/ModuleProperty/FrmInput");
  SetCaption(lblAddress, "/ModuleProperty/LblAddress");
  SetCaption(lblLength, "/ModuleProperty/LblLength");
  SetCaption(lblStart, "/ModuleProperty/LblStart");
  SetCaption(lblEnd, "/ModuleProperty/LblEnd");
  SetCaption(frmOutput, "/ModuleProperty/FrmOutput");
  SetCaption(lblStartOut, "/ModuleProperty/LblStart");
  SetCaption(lblAddressOut, "/ModuleProperty/LblAddress");
  SetCaption(lblLengthOut, "/ModuleProperty/LblLength");
  SetCaption(lblEndOut, "/ModuleProperty/LblEnd");
  SetCaption(UserPrm->lblModuleData, "/ModuleProperty/LblModulData");
  SetCaption(UserPrm->lblUserPrmData, "/ModuleProperty/LblUserPrmData");
  SetCaption(lblConsistence, "/ModuleProperty/Consistency");
  SetCaption(lblConsistenceOut, "/ModuleProperty/Consistency");
  // The index is the consistency code the engine answers with: 0 for none, 1 for byte, 2 for word
  // and 3 for module. ShowIOTypeAndConsistency looks the texts up by it.
  keep(consistencyTexts_[1], "/ModuleProperty/ConsistencyByte");
  keep(consistencyTexts_[2], "/ModuleProperty/ConsistencyWord");
  keep(consistencyTexts_[3], "/ModuleProperty/ConsistencyModule");
  keep(consistencyTexts_[0], "/ModuleProperty/NoConsistency");
  keep(tagNameText_, "/ModuleProperty/TagName");
  // The index is a sum of 1 for inputs and 2 for outputs, so 3 stands for a module with both and 0
  // for one with neither.
  keep(ioTypeTexts_[0], "/ModuleProperty/Empty");
  keep(ioTypeTexts_[1], "/ModuleProperty/Input");
  keep(ioTypeTexts_[2], "/ModuleProperty/Output");
  keep(ioTypeTexts_[3], "/ModuleProperty/InOutput");
  keep(undefinedText_, "/ModuleProperty/Undefined");
  keep(inputOutOfRangeText_, "/ModuleProperty/InputOutOfRange");
  inputText_ = ioTypeTexts_[1];
  // The texts go in untrimmed and after they were all loaded; the editor has them before Form_Load
  // fills its list.
  UserPrm->SetTexts(undefinedText_, inputOutOfRangeText_, inputText_);
  Tags->SetLanguage();
}

// Prepares the dialog for one module, in an order that later steps depend on: the right to change,
// the module and its slave, the engine's copies for Cancel, the texts, the lists, and last the
// addresses, whose lengths decide what the tag page and the two frames show.
void PropertySlaveModule::GetDataFromMainForm(const QString& ModuleDescription, int16_t ItemId,
                                              ModuleDialogHost* ParentForm, bool Changeable) {
  opening_.readOnly = !Changeable;
  tagArraySetting_ = Setting(QStringLiteral("TagArray")).value_or(QString());
  EnableControls();
  opening_.itemId = ItemId;
  opening_.host = ParentForm;
  // Without a host the slave is a default one and the slot text is empty, so nothing of an earlier
  // opening stays behind.
  opening_.slave = ParentForm != nullptr ? ParentForm->ListedSlave() : DialogSlave();
  const QString slot = ParentForm != nullptr ? ParentForm->ModuleRowSlot(ItemId) : QString();
  // The slot comes as the text of a list row. Its leading number is rounded and brought to 16
  // bits; where that gives no value the index is 0.
  opening_.moduleIndex = ToInt16(RoundHalfEven(LeadingNumber(slot))).value_or(0);

  PbCore& core = PbCore::Instance();
  // The engine's copies are taken before any control can change a value, as they are what Cancel
  // goes back to. The slave is selected first because the engine looks for the module among those
  // of its current slave.
  if (Changeable && opening_.slave.Select()) {
    core.PBCORE_SaveUserPrmDataProperties(ModuleNo());
    core.PBCORE_SaveTagDef(ModuleNo());
  }
  setWindowTitle(LngText("/ModuleProperty/ModuleProperties") + QLatin1Char(' ') + ReadableBeginning(ModuleDescription));
  SetLanguagePropertySlaveModule();
  // Comes after the language step and after opening_ is set: the fill needs both the module and
  // the texts.
  Form_Load();

  // The lengths exist only from here on; the tag page, the I/O type and the enabling of the frames
  // below all read them.
  addresses_->Load();
  const int32_t inputLength = addresses_->Of(ModuleStartAddresses::Input).length;
  const int32_t outputLength = addresses_->Of(ModuleStartAddresses::Output).length;
  Tags->SetContext(ModuleNo(), opening_.readOnly, tagArraySetting_, inputLength, outputLength);
  // A module with both directions starts on its outputs.
  if (inputLength != 0) Tags->ShowDirection(true);
  // For a module with 2 input and 4 output bytes both calls run and this second one decides.
  if (outputLength != 0) Tags->ShowDirection(false);
  ShowIOTypeAndConsistency();
  // Skipped when read-only, because enabling a direction that has bytes would also enable its
  // start box, which EnableControls has just switched off.
  if (!opening_.readOnly) {
    EnableDirection(ModuleStartAddresses::Input, addresses_->Of(ModuleStartAddresses::Input).length != 0);
    EnableDirection(ModuleStartAddresses::Output, addresses_->Of(ModuleStartAddresses::Output).length != 0);
  }

  frame_->PlaceOver(ParentForm != nullptr ? ParentForm->HostWindow() : nullptr);
  PropertySlaveModuleTab->setCurrentIndex(0);
  // Called directly because the tab widget signals no change when the first page is already the
  // current one.
  SetTabStops(0);
  // Takes one override cursor off the stack, which this method does not set itself; Qt does
  // nothing if there is none.
  QApplication::restoreOverrideCursor();
}

void PropertySlaveModule::ShowIOTypeAndConsistency() {
  const bool input = addresses_->Of(ModuleStartAddresses::Input).length != 0;
  // With inputs only the index below is 1, with outputs only 2, with both 3 and with neither 0.
  const bool output = addresses_->Of(ModuleStartAddresses::Output).length != 0;
  // The input text also closes the range message, with its leading blank.
  txtIOTyp->setText(ioTypeTexts_[(input ? 1 : 0) + (output ? 2 : 0)].trimmed());

  // A slave that cannot be selected is treated like an engine error, so both end in the same
  // branch below.
  const int32_t rc = opening_.slave.Select()
                         ? PbCore::Instance().PBCORE_GetModuleConsistency(ModuleNo(), TransferRoom())
                         : PBCORE_ERR_NO_ELEMENT;
  const std::optional<QString> answer = AnswerOf(rc);
  if (!answer) {
    lblConsistanceOutValue->clear();
    return;
  }
  // Turns one code into its text. More than one character, or a digit above 3, gives an empty
  // text: "2" shows the word text, "12" and "7" show nothing.
  auto text = [this](const QString& code) {
    const int value = code.trimmed().size() == 1 ? code.trimmed().toInt() : -1;
    return value >= 0 && value <= 3 ? consistencyTexts_[static_cast<size_t>(value)] : QString();
  };
  // The answer holds the input code, then the output code after an @. From "1@3" the input side
  // shows byte and the output side module consistency.
  const QStringList fields = answer->split(QLatin1Char('@'));
  lblConsistanceValue->setText(text(fields.value(0)));
  if (fields.size() > 1) lblConsistanceOutValue->setText(text(fields[1]));
}

void PropertySlaveModule::EnableDirection(int direction, bool enabled) {
  const bool in = direction == ModuleStartAddresses::Input;
  const QList<QWidget*> controls =
      in ? QList<QWidget*>{txtStart, txtLength,  txtEnd,    frmInput,       lblStart,
                           lblEnd,   lblAddress, lblLength, lblConsistence, lblConsistanceValue}
         : QList<QWidget*>{txtStartOut, txtLengthOut,  txtEndOut,    frmOutput,         lblStartOut,
                           lblEndOut,   lblAddressOut, lblLengthOut, lblConsistenceOut, lblConsistanceOutValue};
  for (QWidget* w : controls) w->setEnabled(enabled);
  // Only the start box changes its background here, since the length and end boxes keep the
  // display look they were built with.
  SetEditBackground(in ? txtStart : txtStartOut, !enabled);
}

void PropertySlaveModule::LvwScrollToRow(int row) {
  SlaveModulePropertyLV->ScrollToRow(row);
}

void PropertySlaveModule::PropertySlaveModuleTab_Click(int /*PreviousTab*/) {
  // The page is read from the widget, so the previous page handed in plays no part.
  const int page = PropertySlaveModuleTab->currentIndex();
  SetTabStops(page);
  if (page == 2) {
    cmdOK->setFocus();
    // Rebuilds the tag list from the engine at each visit, but leaves a pending tag in the panel;
    // cmdOK_Click can therefore turn to this page without losing the tag it is about to ask for.
    Tags->Enter();
  }
}

// Hands the frame the current page's controls in the order Tab should visit them, which differs
// from the order in which they were created.
void PropertySlaveModule::SetTabStops(int page) {
  QList<QWidget*> stops;
  if (page == 0) stops << txtStart << txtStartOut;
  if (page == 1)
    stops << SlaveModulePropertyLV << UserPrmLV << UserPrm->LVText << UserPrm->LVCombo << UserPrm->UserPrmLVText;
  if (page == 2)
    stops << Tags->TagListView << Tags->cmdDeleteTag << Tags->cmdNew << Tags->TagBitListView << Tags->txtTagName
          << Tags->cmbObjectType << Tags->optInput << Tags->optOutput << Tags->optFormat0 << Tags->optFormat1
          << Tags->optFormat2 << Tags->optFormat3 << Tags->chkAsArray << Tags->cmdSave << Tags->cmdAddTag
          << Tags->cmdEdit << Tags->cmdCancelTag << Tags->cmdAddBitTag;
  frame_->SetTabStops(stops);
}

void PropertySlaveModule::cmdOK_Click() {
  UserPrm->HideByteEditor();
  // A read-only opening changed nothing, so there is no tag to settle, no list to refresh and no
  // change to report.
  if (opening_.readOnly) {
    Unload();
    return;
  }
  // A tag defined or changed but not added or saved is asked about, on the
  // tag page that shows it, never dropped in silence.
  if (Tags->TagPending()) {
    if (PropertySlaveModuleTab->currentIndex() != 2) PropertySlaveModuleTab->setCurrentIndex(2);
    // False means the tag is still open, because the user stayed or it could not be added; the
    // dialog then remains on the tag page with nothing closed.
    if (!Tags->SettlePendingTag()) return;
  }
  if (opening_.host != nullptr) opening_.host->RefreshModuleList();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The edits are already in the engine, so OK only asks whether the project now differs; a
  // positive answer sets the edited status, zero or an error code does not.
  const int32_t changed = PbCore::Instance().PBCORE_Project_Changed();
  QApplication::restoreOverrideCursor();
  if (changed > 0) WriteStatus(StatusEvent::Edited);
  Unload();
}

void PropertySlaveModule::cmdCancel_Click() {
  // Closing inside Unload can call reject and so come back here. The flag stops the undo from
  // running a second time.
  if (unloading_) return;
  UserPrm->HideByteEditor();
  if (!opening_.readOnly) {
    PbCore& core = PbCore::Instance();
    // The tags' undo finds its module among the current slave's.
    if (opening_.slave.Select()) core.PBCORE_UndoTagMod(ModuleNo());
    // Every restore is tried, whatever the one before it answered: a range
    // left where the dialog moved it is reported, not silently kept.
    addresses_->Restore(ModuleStartAddresses::Input);
    addresses_->Restore(ModuleStartAddresses::Output);
    // Only this undo's failure is reported here, and the dialog closes all the same.
    if (core.PBCORE_UndoUserPrmDataModifications() < 0) ShowEngineMessage("/Error/ErrCancelSlaveProp");
    // After every undo: the file's defaults taken back give the module its
    // bytes of before, which its row shows again.
    if (opening_.host != nullptr) opening_.host->RefreshModuleList();
  }
  Unload();
}

// The host is used for the repaint before it is cleared, so callers must finish their own work
// with it first, as the list refreshes in OK and Cancel do.
void PropertySlaveModule::Unload() {
  unloading_ = true;
  UserPrm->HideValueEditors();
  UserPrm->HideByteEditor();
  if (opening_.host != nullptr && opening_.host->HostWindow() != nullptr) opening_.host->HostWindow()->update();
  opening_.host = nullptr;
  // The result is Accepted after Cancel too, so a caller cannot tell from it which button closed
  // the dialog.
  QDialog::done(QDialog::Accepted);
  unloading_ = false;
}

// Qt sends Escape and the window's close box here. Passing them to Cancel makes them undo the
// changes as the button does; the base reject is not called because Unload ends the dialog.
void PropertySlaveModule::reject() {
  cmdCancel_Click();
}

void PropertySlaveModule::cmdHelp_Click() {
  UserPrm->HideByteEditor();
  static constexpr std::array<int, 3> kPageTopics = {kModuleDataHelp, kParameterHelp, kTagHelp};
  const int page = PropertySlaveModuleTab->currentIndex();
  // The range check covers the index -1, which the tab widget gives when it has no current page.
  if (page >= 0 && page < 3) HelpService::Show(this, kPageTopics[static_cast<size_t>(page)]);
}

// Runs each time Qt shows the dialog, so the registry can be handed the same window more than
// once.
void PropertySlaveModule::showEvent(QShowEvent* event) {
  WindowRegistry::Instance().Add(this);
  QDialog::showEvent(event);
}
