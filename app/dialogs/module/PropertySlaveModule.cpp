#include "dialogs/module/PropertySlaveModule.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>

#include "dialogs/DialogEngine.h"
#include "dialogs/module/ModuleDialogHost.h"
#include "dialogs/module/ModuleStartAddresses.h"
#include "dialogs/module/ModuleTagPage.h"
#include "dialogs/slave/PropertyDPSlave.h"
#include "dialogs/userprm/InPlaceListView.h"
#include "dialogs/userprm/UserPrmEditor.h"
#include "mainwindow/TreLLAN.h"
#include "pbcore.h"
#include "services/Conversions.h"
#include "services/Help.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/Registry.h"
#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"
#include "services/WindowRegistry.h"

namespace {

constexpr int kDialogHelp = 179;
constexpr int kModuleDataHelp = 180;
constexpr int kParameterHelp = 181;
constexpr int kTagHelp = 182;
constexpr int kAddTagHelp = 194;
constexpr int kAddBitTagHelp = 195;

template <class W>
W* Make(QWidget* parent, const char* name, const QRect& twips) {
  auto* w = new W(parent);
  w->setObjectName(QString::fromLatin1(name));
  w->setGeometry(TwipsToPixels(twips));
  return w;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, const QRect& twips) {
  QLabel* label = Make<QLabel>(parent, name, twips);
  label->setText(QString::fromLatin1(text));
  return label;
}

// A box that only shows a value: it never keeps the focus and has the
// button-face background in every mode.
QLineEdit* MakeDisplayBox(QWidget* parent, const char* name, const QRect& twips) {
  QLineEdit* box = Make<QLineEdit>(parent, name, twips);
  box->setReadOnly(true);
  box->setFocusPolicy(Qt::NoFocus);
  QPalette palette = box->palette();
  palette.setColor(QPalette::Base, DesignColor(0x8000000F));
  box->setPalette(palette);
  return box;
}

void SetBackground(QWidget* w, bool readOnly) {
  QPalette palette = w->palette();
  palette.setColor(QPalette::Base, DesignColor(readOnly ? 0x8000000F : 0x80000005));
  w->setPalette(palette);
}

void ShowEngineMessage(const char* key) {
  MsgBox(LngText(key), MsgInformation, LngText("/Error/ErrorGeneral"));
}

}  // namespace

PropertySlaveModule::PropertySlaveModule(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("PropertySlaveModule"));
  setWindowTitle(QStringLiteral("Module Properties"));
  setFixedSize(TwipsToPixels(QSize(9090, 5970)));
  BuildControls();
  addresses_ = std::make_unique<ModuleStartAddresses>(*this);
  AddHelp();
  Form_Load();
}

PropertySlaveModule::~PropertySlaveModule() = default;

void PropertySlaveModule::BuildControls() {
  PropertySlaveModuleTab = Make<QTabWidget>(this, "PropertySlaveModuleTab", QRect(60, 60, 8970, 5220));
  auto* data = new QWidget;
  data->setObjectName(QStringLiteral("ModuleDataPage"));
  auto* parameters = new QWidget;
  parameters->setObjectName(QStringLiteral("ParameterPage"));
  auto* tags = new QWidget;
  tags->setObjectName(QStringLiteral("TagPage"));
  PropertySlaveModuleTab->addTab(data, QStringLiteral("Tab 0"));
  PropertySlaveModuleTab->addTab(parameters, QStringLiteral("Tab 1"));
  PropertySlaveModuleTab->addTab(tags, QStringLiteral("Tag(s)"));
  BuildModuleDataPage(data);
  Tags = new ModuleTagPage(tags);
  Tags->setGeometry(TwipsToPixels(QRect(0, 0, 8910, 4800)));

  Picture4 = Make<QWidget>(parameters, "Picture4", QRect(0, 0, 8910, 4800));
  UserPrmEditor::Setup setup;
  // The labels take the lists' width: their texts are longer than the
  // editor's default room in some languages.
  setup.parameterLabel = QRect(60, 60, 8640, 255);
  setup.byteLabel = QRect(60, 3060, 8640, 255);
  setup.parameterList = QRect(60, 360, 8640, 2580);
  setup.byteList = QRect(60, 3360, 8640, 810);
  UserPrm = new UserPrmEditor(setup, Picture4);
  UserPrm->setObjectName(QStringLiteral("UserPrm"));
  UserPrm->setGeometry(TwipsToPixels(QRect(60, 60, 8790, 4680)));
  SlaveModulePropertyLV = UserPrm->SlavePropertyLV;
  UserPrmLV = UserPrm->UserPrmLV;
  connect(UserPrm, &UserPrmEditor::ButtonsMayEnable, this, [this] {
    for (QPushButton* b : {cmdOK, cmdHelp, cmdCancel}) b->setEnabled(true);
  });

  cmdOK = Make<QPushButton>(this, "cmdOK", QRect(120, 5460, 1095, 375));
  cmdOK->setText(QStringLiteral("OK"));
  cmdCancel = Make<QPushButton>(this, "cmdCancel", QRect(6600, 5460, 1095, 375));
  cmdCancel->setText(QStringLiteral("Cancel"));
  cmdHelp = Make<QPushButton>(this, "cmdHelp", QRect(7860, 5460, 1095, 375));
  cmdHelp->setText(QStringLiteral("Help"));
  for (QPushButton* b : {cmdOK, cmdCancel, cmdHelp}) b->setAutoDefault(false);

  connect(cmdOK, &QPushButton::clicked, this, &PropertySlaveModule::cmdOK_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &PropertySlaveModule::cmdCancel_Click);
  connect(cmdHelp, &QPushButton::clicked, this, &PropertySlaveModule::cmdHelp_Click);
  connect(PropertySlaveModuleTab, &QTabWidget::currentChanged, this, [this](int) {
    const int previous = currentTab_;
    currentTab_ = PropertySlaveModuleTab->currentIndex();
    PropertySlaveModuleTab_Click(previous);
  });
  PropertySlaveModuleTab->tabBar()->installEventFilter(this);
}

void PropertySlaveModule::BuildModuleDataPage(QWidget* page) {
  lblIOType = MakeLabel(page, "lblIOType", "I/O-Type:", QRect(240, 300, 1320, 255));
  txtIOTyp = MakeDisplayBox(page, "txtIOTyp", QRect(1620, 240, 3000, 315));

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
  for (const Side& s : sides) {
    QGroupBox* frame = Make<QGroupBox>(page, s.names[0], QRect(s.left, 840, 4140, 2940));
    frame->setTitle(QString::fromLatin1(s.title));
    *s.frame = frame;
    QWidget* panel = Make<QWidget>(frame, s.names[1], QRect(60, 300, 4020, 1740));
    *s.panel = panel;
    *s.address = MakeLabel(panel, s.names[2], "Address:", QRect(60, 60, 1500, 255));
    *s.start = MakeLabel(panel, s.names[3], "Start:", QRect(240, 480, 1200, 255));
    *s.startBox = Make<QLineEdit>(panel, s.names[4], QRect(1500, 420, 1200, 315));
    (*s.startBox)->setMaxLength(6);
    *s.length = MakeLabel(panel, s.names[5], "Length:", QRect(240, 900, 1200, 255));
    *s.lengthBox = MakeDisplayBox(panel, s.names[6], QRect(1500, 840, 1200, 315));
    *s.end = MakeLabel(panel, s.names[7], "End:", QRect(240, 1320, 1200, 255));
    *s.endBox = MakeDisplayBox(panel, s.names[8], QRect(1500, 1260, 1200, 315));
    *s.consistency = MakeLabel(frame, s.names[9], "Consistence:", QRect(300, 2220, 1320, 255));
    *s.consistencyValue = MakeLabel(frame, s.names[10], "", QRect(1560, 2220, 2460, 255));
  }
}

void PropertySlaveModule::Form_Load() {
  if (const TreLLAN* main = TreLLAN::Instance()) {
    const QPixmap logo(main->LogoPath);
    if (!logo.isNull()) setWindowIcon(QIcon(logo));
  }
  UserPrm->HideValueEditors();
  UserPrm->HideByteEditor();
  UserPrm->SetColumnHeaders(Lng(QStringLiteral("/ModuleProperty/Parameter")).value_or(QStringLiteral("Parameter")),
                            Lng(QStringLiteral("/ModuleProperty/Value")).value_or(QStringLiteral("Value")));
  Tags->Reset();
  UserPrm->SetModuleNumber(ModuleNo());
  // Only an opening knows its module: the list stays empty before.
  if (itemId_ > 0)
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
  HelpService::SetHelpContextID(Tags->cmdAddTag, kAddTagHelp);
  HelpService::SetHelpContextID(Tags->cmdAddBitTag, kAddBitTagHelp);
  HelpService::InstallContextHelp(this);
}

void PropertySlaveModule::EnableControls() {
  const bool e = !readOnlyMode_;
  for (QWidget* w : std::initializer_list<QWidget*>{txtStart, txtStartOut}) {
    w->setEnabled(e);
    SetBackground(w, readOnlyMode_);
  }
  UserPrm->SetReadOnly(readOnlyMode_);
}

void PropertySlaveModule::SetLanguagePropertySlaveModule() {
  auto tab = [this](int page, const char* key) {
    if (const auto text = Lng(QString::fromLatin1(key))) PropertySlaveModuleTab->setTabText(page, *text);
  };
  auto caption = [](QWidget* w, const char* key) {
    const auto text = Lng(QString::fromLatin1(key));
    if (!text) return;
    if (auto* label = qobject_cast<QLabel*>(w))
      label->setText(*text);
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
      button->setText(GetMenuWithAlt(*text));
    else if (auto* box = qobject_cast<QGroupBox*>(w))
      box->setTitle(*text);
  };
  auto keep = [](QString& stored, const char* key) {
    if (const auto text = Lng(QString::fromLatin1(key))) stored = *text;
  };
  tab(0, "/ModuleProperty/Tab0");
  tab(1, "/ModuleProperty/Tab1");
  tab(2, "/ModuleProperty/Tab2");
  caption(cmdOK, "/CmdOk");
  caption(cmdCancel, "/CmdCancel");
  caption(cmdHelp, "/CmdHelp");
  caption(lblIOType, "/ModuleProperty/LblIOType");
  caption(frmInput, "/ModuleProperty/FrmInput");
  caption(lblAddress, "/ModuleProperty/LblAddress");
  caption(lblLength, "/ModuleProperty/LblLength");
  caption(lblStart, "/ModuleProperty/LblStart");
  caption(lblEnd, "/ModuleProperty/LblEnd");
  caption(frmOutput, "/ModuleProperty/FrmOutput");
  caption(lblStartOut, "/ModuleProperty/LblStart");
  caption(lblAddressOut, "/ModuleProperty/LblAddress");
  caption(lblLengthOut, "/ModuleProperty/LblLength");
  caption(lblEndOut, "/ModuleProperty/LblEnd");
  caption(UserPrm->lblModuleData, "/ModuleProperty/LblModulData");
  caption(UserPrm->lblUserPrmData, "/ModuleProperty/LblUserPrmData");
  caption(lblConsistence, "/ModuleProperty/Consistency");
  caption(lblConsistenceOut, "/ModuleProperty/Consistency");
  keep(consistencyTexts_[1], "/ModuleProperty/ConsistencyByte");
  keep(consistencyTexts_[2], "/ModuleProperty/ConsistencyWord");
  keep(consistencyTexts_[3], "/ModuleProperty/ConsistencyModule");
  keep(consistencyTexts_[0], "/ModuleProperty/NoConsistency");
  keep(tagNameText_, "/ModuleProperty/TagName");
  keep(ioTypeTexts_[0], "/ModuleProperty/Empty");
  keep(ioTypeTexts_[1], "/ModuleProperty/Input");
  keep(ioTypeTexts_[2], "/ModuleProperty/Output");
  keep(ioTypeTexts_[3], "/ModuleProperty/InOutput");
  keep(undefinedText_, "/ModuleProperty/Undefined");
  keep(inputOutOfRangeText_, "/ModuleProperty/InputOutOfRange");
  inputText_ = ioTypeTexts_[1];
  UserPrm->SetTexts(undefinedText_, inputOutOfRangeText_, inputText_);
  Tags->SetLanguage();
}

void PropertySlaveModule::GetDataFromMainForm(const QString& ModuleDescription, int16_t ItemId,
                                              ModuleDialogHost* ParentForm, bool Changeable) {
  readOnlyMode_ = !Changeable;
  tagArraySetting_ = Setting(QStringLiteral("TagArray")).value_or(QString());
  EnableControls();
  itemId_ = ItemId;
  parentForm_ = ParentForm;
  const QString slot = ParentForm != nullptr ? ParentForm->ModuleRowSlot(ItemId) : QString();
  moduleIndex_ = ToInt16(RoundHalfEven(LeadingNumber(slot))).value_or(0);

  PbCore& core = PbCore::Instance();
  if (Changeable) {
    core.PBCORE_SaveUserPrmDataProperties(ModuleNo());
    core.PBCORE_SaveTagDef(ModuleNo());
  }
  setWindowTitle(LngText("/ModuleProperty/ModuleProperties") + QLatin1Char(' ') + ModuleDescription);
  SetLanguagePropertySlaveModule();
  Form_Load();

  addresses_->Load();
  const int32_t inputLength = addresses_->Of(ModuleStartAddresses::Input).length;
  const int32_t outputLength = addresses_->Of(ModuleStartAddresses::Output).length;
  Tags->SetContext(ModuleNo(), readOnlyMode_, tagArraySetting_, inputLength, outputLength);
  // A module with both directions starts on its outputs.
  if (inputLength != 0) Tags->ShowDirection(true);
  if (outputLength != 0) Tags->ShowDirection(false);
  ShowIOTypeAndConsistency();
  if (!readOnlyMode_) {
    EnableDirection(ModuleStartAddresses::Input, addresses_->Of(ModuleStartAddresses::Input).length != 0);
    EnableDirection(ModuleStartAddresses::Output, addresses_->Of(ModuleStartAddresses::Output).length != 0);
  }

  QWidget* host = ParentForm != nullptr ? ParentForm->HostWindow() : nullptr;
  if (host != nullptr) {
    const QRect frame(host->mapToGlobal(QPoint(0, 0)), host->size());
    const QRect hostTwips(PixelsToTwips(frame.left()), PixelsToTwips(frame.top()), PixelsToTwips(frame.width()),
                          PixelsToTwips(frame.height()));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenWidth = screen ? PixelsToTwips(screen->size().width()) : 1 << 20;
    move(TwipsToPixels(PropertyDPSlave::Placement(
        hostTwips, QSize(PixelsToTwips(frameGeometry().width()), PixelsToTwips(frameGeometry().height())),
        screenWidth)));
  }
  PropertySlaveModuleTab->setCurrentIndex(0);
  SetTabStops(0);
  QApplication::restoreOverrideCursor();
}

void PropertySlaveModule::ShowIOTypeAndConsistency() {
  const bool input = addresses_->Of(ModuleStartAddresses::Input).length != 0;
  const bool output = addresses_->Of(ModuleStartAddresses::Output).length != 0;
  // The input text also closes the range message, with its leading blank.
  txtIOTyp->setText(ioTypeTexts_[(input ? 1 : 0) + (output ? 2 : 0)].trimmed());

  const int32_t rc = PbCore::Instance().PBCORE_GetModuleConsistency(ModuleNo(), TransferRoom());
  const std::optional<QString> answer = AnswerOf(rc);
  if (!answer) {
    lblConsistanceOutValue->clear();
    return;
  }
  auto text = [this](const QString& code) {
    const int value = code.trimmed().size() == 1 ? code.trimmed().toInt() : -1;
    return value >= 0 && value <= 3 ? consistencyTexts_[static_cast<size_t>(value)] : QString();
  };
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
  SetBackground(in ? txtStart : txtStartOut, !enabled);
}

void PropertySlaveModule::LvwScrollToRow(int row) {
  SlaveModulePropertyLV->ScrollToRow(row);
}

void PropertySlaveModule::PropertySlaveModuleTab_Click(int /*PreviousTab*/) {
  const int page = PropertySlaveModuleTab->currentIndex();
  SetTabStops(page);
  if (page == 2) {
    cmdOK->setFocus();
    Tags->Enter();
  }
}

void PropertySlaveModule::SetTabStops(int page) {
  for (QWidget* w : findChildren<QWidget*>()) {
    if (w->focusPolicy() & Qt::TabFocus) w->setFocusPolicy(Qt::ClickFocus);
  }
  QList<QWidget*> stops{cmdOK, cmdCancel, cmdHelp, PropertySlaveModuleTab->tabBar()};
  if (page == 0) stops << txtStart << txtStartOut;
  if (page == 1)
    stops << SlaveModulePropertyLV << UserPrmLV << UserPrm->LVText << UserPrm->LVCombo << UserPrm->UserPrmLVText;
  if (page == 2)
    stops << Tags->TagListView << Tags->cmdDeleteTag << Tags->cmdNew << Tags->TagBitListView << Tags->txtTagName
          << Tags->cmbObjectType << Tags->optInput << Tags->optOutput << Tags->optFormat0 << Tags->optFormat1
          << Tags->optFormat2 << Tags->optFormat3 << Tags->chkAsArray << Tags->cmdSave << Tags->cmdAddTag
          << Tags->cmdEdit << Tags->cmdCancelTag << Tags->cmdAddBitTag;
  for (QWidget* w : stops) w->setFocusPolicy(Qt::StrongFocus);
}

void PropertySlaveModule::cmdOK_Click() {
  UserPrm->HideByteEditor();
  if (readOnlyMode_) {
    Unload();
    return;
  }
  if (parentForm_ != nullptr) parentForm_->RefreshModuleList();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const int32_t changed = PbCore::Instance().PBCORE_Project_Changed();
  QApplication::restoreOverrideCursor();
  if (changed > 0) WriteStatus(StatusEvent::Edited);
  Unload();
}

void PropertySlaveModule::cmdCancel_Click() {
  if (unloading_) return;
  UserPrm->HideByteEditor();
  if (!readOnlyMode_) {
    PbCore& core = PbCore::Instance();
    core.PBCORE_UndoTagMod(ModuleNo());
    // Every restore is tried, whatever the one before it answered: a range
    // left where the dialog moved it is reported, not silently kept.
    addresses_->Restore(ModuleStartAddresses::Input);
    addresses_->Restore(ModuleStartAddresses::Output);
    if (parentForm_ != nullptr) parentForm_->RefreshModuleList();
    if (core.PBCORE_UndoUserPrmDataModifications() < 0) ShowEngineMessage("/Error/ErrCancelSlaveProp");
  }
  Unload();
}

void PropertySlaveModule::Unload() {
  unloading_ = true;
  UserPrm->HideValueEditors();
  UserPrm->HideByteEditor();
  if (parentForm_ != nullptr && parentForm_->HostWindow() != nullptr) parentForm_->HostWindow()->update();
  parentForm_ = nullptr;
  QDialog::done(QDialog::Accepted);
  unloading_ = false;
}

void PropertySlaveModule::reject() {
  cmdCancel_Click();
}

void PropertySlaveModule::cmdHelp_Click() {
  UserPrm->HideByteEditor();
  static constexpr std::array<int, 3> kPageTopics = {kModuleDataHelp, kParameterHelp, kTagHelp};
  const int page = PropertySlaveModuleTab->currentIndex();
  if (page >= 0 && page < 3) HelpService::Show(this, kPageTopics[static_cast<size_t>(page)]);
}

void PropertySlaveModule::showEvent(QShowEvent* event) {
  WindowRegistry::Instance().Add(this);
  QDialog::showEvent(event);
}

bool PropertySlaveModule::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PropertySlaveModuleTab->tabBar() && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Left || key == Qt::Key_Right) PropertySlaveModuleTab->tabBar()->setFocus();
  }
  return QDialog::eventFilter(watched, event);
}
