#include "dialogs/userprm/UserPrmEditor.h"

#include <algorithm>
#include <cmath>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QWheelEvent>

#include <cmath>

#include "busview/StationMarks.h"
#include "dialogs/DialogEngine.h"
#include "dialogs/userprm/ByteListString.h"
#include "dialogs/userprm/InPlaceListView.h"
#include "pbcore.h"
#include "services/Conversions.h"
#include "services/ErrorDef.h"
#include "services/InPlaceEditor.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/PbCoreMarks.h"
#include "services/RowSelection.h"
#include "services/TextInputFilter.h"
#include "services/TrellanXml.h"

namespace {

constexpr int kByteColumnTwips = 480;

int PixelsOf(double twips) {
  return static_cast<int>(RoundHalfEven(twips / kTwipsPerPixel));
}

double TwipsOf(const QFontMetrics& metrics, const QString& text) {
  return static_cast<double>(metrics.horizontalAdvance(text)) * kTwipsPerPixel;
}

QString RightTrimmed(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text[end - 1].isSpace()) --end;
  return text.left(end);
}

QString LeftTrimmed(const QString& text) {
  qsizetype start = 0;
  while (start < text.size() && text[start].isSpace()) ++start;
  return text.mid(start);
}

QString Field(const QString& text, int n) {
  const QStringList fields = text.split(QLatin1Char('@'));
  return n < fields.size() ? fields[n] : QString();
}

// A value as the engine writes it: whole numbers without a fraction, up to
// the unsigned 32-bit values of the parameters.
QString NumberText(double value) {
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e15)
    return QString::number(static_cast<qint64>(value));
  return QString::number(value, 'g', 15);
}

bool IsHexDigit(QChar c) {
  return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
         (c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('F'));
}

bool IsNumberChar(QChar c) {
  return c == QLatin1Char('-') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

const InPlaceEditor::Exit kEnter{InPlaceEditor::Exit::By::Key, Qt::Key_Return};

// A value or byte the engine refuses (one its GSD file does not allow) is told
// with the engine's reason; the lists then show what the engine holds.
void TellRefusal(int32_t rc) {
  if (rc >= 0 || rc == PBCORE_ERR_ENGINE_EXCEPTION) return;
  MsgBox(ErrorDef_WithEngineReason(LngText("/Error/ErrSetUserPrm")), MsgExclamation + MsgOkOnly,
         LngText("/Error/ErrorGeneral"));
}

}  // namespace

UserPrmEditor::UserPrmEditor(const Setup& setup, QWidget* parent) : QWidget(parent), setup_(setup) {
  lblModuleData = new QLabel(QStringLiteral("Module Data:"), this);
  lblModuleData->setObjectName(QStringLiteral("lblModuleData"));
  lblModuleData->setGeometry(TwipsToPixels(setup_.parameterLabel));
  SlavePropertyLV = new InPlaceListView(this);
  SlavePropertyLV->setObjectName(QStringLiteral("SlavePropertyLV"));
  SlavePropertyLV->setGeometry(TwipsToPixels(setup_.parameterList));
  SlavePropertyLV->setColumnCount(2);
  SlavePropertyLV->setHeaderLabels({QStringLiteral("Parameter"), QStringLiteral("Value")});
  lblUserPrmData = new QLabel(QStringLiteral("User Prm Data:"), this);
  lblUserPrmData->setObjectName(QStringLiteral("lblUserPrmData"));
  // The label may use the width of the list below it: translated texts are
  // longer than the designed label.
  lblUserPrmData->setGeometry(
      TwipsToPixels(QRect(setup_.byteLabel.topLeft(), QSize(std::max(setup_.byteLabel.width(), setup_.byteList.width()),
                                                            setup_.byteLabel.height()))));
  UserPrmLV = new InPlaceListView(this);
  UserPrmLV->setObjectName(QStringLiteral("UserPrmLV"));
  UserPrmLV->setGeometry(TwipsToPixels(setup_.byteList));
  UserPrmLV->setColumnCount(0);
  UserPrmLV->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  UserPrmLV->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  UserPrmLV->setSelectionMode(QAbstractItemView::NoSelection);

  // The editors live inside their lists and are hidden except while editing.
  LVText = new QLineEdit(SlavePropertyLV);
  LVText->setObjectName(QStringLiteral("LVText"));
  LVCombo = new QComboBox(SlavePropertyLV);
  LVCombo->setObjectName(QStringLiteral("LVCombo"));
  UserPrmLVText = new QLineEdit(UserPrmLV);
  UserPrmLVText->setObjectName(QStringLiteral("UserPrmLVText"));
  UserPrmLVText->setMaxLength(setup_.byteEditorLength);
  for (QWidget* editor : std::initializer_list<QWidget*>{LVText, LVCombo, UserPrmLVText}) editor->hide();
  MakeEditors();
  // Below the byte list, at its right end.
  constexpr int kDefaultsWidth = 2400;
  constexpr int kDefaultsHeight = 360;
  cmdDefaults = new QPushButton(LngText("/CmdPrmDefaults"), this);
  cmdDefaults->setObjectName(QStringLiteral("cmdDefaults"));
  cmdDefaults->setGeometry(TwipsToPixels(QRect(setup_.byteList.right() + 1 - kDefaultsWidth,
                                               setup_.byteList.bottom() + 61, kDefaultsWidth, kDefaultsHeight)));
  connect(cmdDefaults, &QPushButton::clicked, this, [this] { cmdDefaults_Click(); });
  lblDefaultsMend = new QLabel(SlavePropertyLV->viewport());
  lblDefaultsMend->setObjectName(QStringLiteral("lblDefaultsMend"));
  lblDefaultsMend->setTextFormat(Qt::PlainText);
  lblDefaultsMend->setWordWrap(true);
  lblDefaultsMend->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lblDefaultsMend->hide();
  // The list lays out its viewport when it is shown: the text follows it.
  SlavePropertyLV->viewport()->installEventFilter(this);

  SlavePropertyLV->SetEditorShownQuery([this] { return ValueEditorShown(); });
  SlavePropertyLV->SetScrollsByRowsOnly(true);
  UserPrmLV->SetEditorShownQuery([this] { return ByteEditorShown(); });
  connect(SlavePropertyLV, &InPlaceListView::Pressed, this,
          [this](const QPoint& p, Qt::MouseButton) { ParameterListPressed(p); });
  connect(SlavePropertyLV, &InPlaceListView::KeyPressed, this,
          [this](int key, Qt::KeyboardModifiers) { ParameterListKey(key); });
  connect(SlavePropertyLV, &InPlaceListView::NavigationKey, this, [this](int) { ParameterListNavigation(); });
  connect(SlavePropertyLV, &InPlaceListView::ColumnResizeEnded, this, [this] { ParameterListNavigation(); });
  connect(SlavePropertyLV, &InPlaceListView::Scrolled, this, [this] {
    // The editors would be left over the wrong cells: they go without writing.
    HideValueEditors();
    lastEditedRow_ = -1;
  });
  connect(SlavePropertyLV, &InPlaceListView::FocusIn, this, [this] {
    if (!LVText->isHidden())
      LVText->setFocus();
    else if (!LVCombo->isHidden())
      LVCombo->setFocus();
    else if (!UserPrmLVText->isHidden())
      UserPrmLVText->setFocus();
    else
      emit ButtonsMayEnable();
  });
  connect(UserPrmLV, &InPlaceListView::Pressed, this, [this](const QPoint& p, Qt::MouseButton) { ByteListPressed(p); });
  connect(UserPrmLV, &InPlaceListView::KeyPressed, this, [this](int key, Qt::KeyboardModifiers) { ByteListKey(key); });
  connect(UserPrmLV, &InPlaceListView::NavigationKey, this, [this](int) { ParameterListNavigation(); });
  connect(UserPrmLV, &InPlaceListView::Scrolled, this, [this] { HideByteEditor(); });
  connect(UserPrmLV, &InPlaceListView::FocusIn, this, [this] {
    if (!UserPrmLVText->isHidden())
      UserPrmLVText->setFocus();
    else
      emit ButtonsMayEnable();
  });
  connect(UserPrmLV->header(), &QHeaderView::sectionClicked, this, [this] {
    HideByteEditor();
    FocusOkAfterEdit();
  });
  connect(SlavePropertyLV->header(), &QHeaderView::sectionClicked, this, [this] { FocusOkAfterEdit(); });
  // A tree's header tells of no click unless its sections take clicks.
  for (InPlaceListView* list : {SlavePropertyLV, UserPrmLV}) list->header()->setSectionsClickable(true);
  connect(LVCombo, &QComboBox::activated, this, [this] { ComboActivated(); });
}

void UserPrmEditor::MakeEditors() {
  // The value box takes a number: digits and the minus sign.
  valueText_ = new InPlaceEditor(LVText, this);
  valueText_->RefuseChar = [](QChar ch) { return !IsNumberChar(ch); };
  // A number copied with its line end or blanks is taken as the number.
  TrimsPastedBlanks(LVText);
  valueText_->Commit = [this](const InPlaceEditor::Exit& how) {
    Refresh_DataListView();
    if (how.by != InPlaceEditor::Exit::By::Key) return true;
    SlavePropertyLV->viewport()->update();
    // The hidden box would hand the focus on to the next control, the byte
    // list: where the dialog wants it, the list of the value stays focused.
    if (setup_.editsEndAtOk) SlavePropertyLV->setFocus();
    return true;
  };
  valueText_->Drop = [this] {
    HideValueEditors();
    SlavePropertyLV->setFocus();
  };

  valueCombo_ = new InPlaceEditor(LVCombo, this);
  LVCombo->installEventFilter(this);
  LVCombo->view()->viewport()->installEventFilter(this);
  valueCombo_->KeyDown = [this](const QKeyEvent& key) { return ComboKey(key); };
  valueCombo_->Commit = [this](const InPlaceEditor::Exit& how) {
    if (how.by == InPlaceEditor::Exit::By::Click) {
      // A choice made with Up or Down and not confirmed is not written.
      LVCombo->hide();
      Refresh_DataListView();
      return true;
    }
    Refresh_DataListView();
    SlavePropertyLV->setFocus();
    return true;
  };
  valueCombo_->Drop = [this] {
    LVCombo->hide();
    SlavePropertyLV->setFocus();
  };

  // The byte box takes hexadecimal digits; Tab and Shift+Tab write the byte
  // and go on to the next or the previous one.
  byteText_ = new InPlaceEditor(UserPrmLVText, this);
  byteText_->SetCommitKeys({Qt::Key_Return, Qt::Key_Tab, Qt::Key_Backtab});
  byteText_->RefuseChar = [](QChar ch) { return !IsHexDigit(ch); };
  TrimsPastedBlanks(UserPrmLVText);
  byteText_->Commit = [this](const InPlaceEditor::Exit& how) {
    if (how.by == InPlaceEditor::Exit::By::Click)
      Refresh_UserPrmListView();
    else
      ByteTextCommitted(how.key);
    return true;
  };
  byteText_->Drop = [this] {
    // The typed text is dropped; the byte stays as it was.
    HideByteEditor();
    if (setup_.editsEndAtOk)
      FocusOkAfterEdit();
    else
      UserPrmLV->setFocus();
  };
}

void UserPrmEditor::SetTexts(const QString& undefinedText, const QString& inputOutOfRangeText,
                             const QString& inputText) {
  undefinedText_ = undefinedText;
  inputOutOfRangeText_ = inputOutOfRangeText;
  inputText_ = inputText;
}

void UserPrmEditor::SetColumnHeaders(const QString& parameter, const QString& value) {
  SlavePropertyLV->setHeaderLabels({parameter, value});
  cmdDefaults->setText(LngText("/CmdPrmDefaults"));
}

void UserPrmEditor::cmdDefaults_Click() {
  if (readOnly_ || !SelectSlave(slave_)) return;
  HideValueEditors();
  HideByteEditor();
  // No bytes: the file's parameters with their default values.
  const int32_t rc = PbCore::Instance().PBCORE_SetModuleUserPrmData(setup_.moduleNumber, QString());
  TellRefusal(rc);
  if (rc < 0) return;
  lastEditedRow_ = -1;
  FillParameters(false);
  RecalculateUserPrm();
}

void UserPrmEditor::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  // The lists stay enabled, so that their scroll bars show every value: no
  // editor opens on them while the page is read-only.
  cmdDefaults->setEnabled(!readOnly && (SlavePropertyLV->topLevelItemCount() > 0 || !ParameterDataMarks().empty()));
  const QColor back = DesignColor(readOnly ? 0x8000000F : 0x80000005);
  for (QWidget* list : std::initializer_list<QWidget*>{SlavePropertyLV, UserPrmLV}) {
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, back);
    list->setPalette(palette);
  }
}

bool UserPrmEditor::ValueEditorShown() const {
  return !LVText->isHidden() || !LVCombo->isHidden();
}

bool UserPrmEditor::ByteEditorShown() const {
  return !UserPrmLVText->isHidden();
}

void UserPrmEditor::HideValueEditors() {
  valueCombo_->Close();
  valueText_->Close();
}

void UserPrmEditor::HideByteEditor() {
  byteText_->Close();
}

void UserPrmEditor::Clear() {
  HideValueEditors();
  HideByteEditor();
  SlavePropertyLV->clear();
  lblDefaultsMend->hide();
}

void UserPrmEditor::Fill() {
  lastEditedRow_ = -1;
  FillParameters(false);
  RecalculateUserPrm();
}

int32_t UserPrmEditor::SelectParameter(int row, QString* answer) {
  if (!SelectSlave(slave_)) return PBCORE_ERR_NO_ELEMENT;
  PbCore& core = PbCore::Instance();
  core.PBCORE_GetFirstUserPrmDataRefText(setup_.moduleNumber, TransferRoom());
  const int32_t rc = core.PBCORE_GetUserPrmDataStructureDef(row + 1, TransferRoom());
  if (rc >= 0 && answer != nullptr) *answer = core.TransferText();
  return rc;
}

void UserPrmEditor::ShowValueText(int row, const QString& text) {
  if (QTreeWidgetItem* item = SlavePropertyLV->topLevelItem(row)) item->setText(1, RightTrimmed(text));
}

// A parameter whose value the station's GSD file no longer allows (the file
// was revised since the project was saved) carries its mark on its row, as
// the bus view's lists mark a station or a module: the mend icon, and the
// reason as the tool tip of its name and its value.
void UserPrmEditor::ShowParameterMarks() {
  if (slave_ == nullptr || !slave_->Known()) return;
  PbCore& core = PbCore::Instance();
  // The parameter list is read with the engine's answers in between.
  const std::string kept = core.TransferTextStd();
  const std::vector<EngineMark> marks = MasterSystemMarks(core, slave_->PBNo());
  core.SetTransferText(kept);
  for (int row = 0; row < SlavePropertyLV->topLevelItemCount(); ++row) {
    std::vector<EngineMark> ofRow;
    for (const EngineMark& mark : marks)
      if (mark.station == slave_->Address() && mark.moduleNo == setup_.moduleNumber && MarkedParameter(mark) == row + 1)
        ofRow.push_back(mark);
    StationMarks::ShowOnRow(SlavePropertyLV->topLevelItem(row), ofRow, {0, 1});
  }
}

std::vector<EngineMark> UserPrmEditor::ParameterDataMarks() const {
  std::vector<EngineMark> ofData;
  if (slave_ == nullptr || !slave_->Known()) return ofData;
  PbCore& core = PbCore::Instance();
  // The lists are read with the engine's answers in between.
  const std::string kept = core.TransferTextStd();
  const std::vector<EngineMark> marks = MasterSystemMarks(core, slave_->PBNo());
  core.SetTransferText(kept);
  // Each rule of the parameter data names the parameters or their bytes
  // after the place it names. The station's own configuration bytes are its
  // own element's too, which File defaults gives as the file does.
  static const QLatin1String parameter(": the parameter");
  static const QLatin1String parameterBytes(" parameter byte");
  static const QLatin1String ownConfiguration(": its own configuration bytes ");
  for (const EngineMark& mark : marks)
    if (mark.station == slave_->Address() && mark.moduleNo == setup_.moduleNumber &&
        (mark.reason.contains(parameter) || mark.reason.contains(parameterBytes) ||
         mark.reason.contains(ownConfiguration) || MarkedParameter(mark) > 0))
      ofData.push_back(mark);
  return ofData;
}

void UserPrmEditor::ShowDefaultsMend() {
  const bool parameters = SlavePropertyLV->topLevelItemCount() > 0;
  // Without parameters File defaults changes the bytes only where they
  // break the file's rules; the file's defaults are what the bytes hold
  // otherwise.
  const bool marked = !ParameterDataMarks().empty();
  cmdDefaults->setEnabled(!readOnly_ && (parameters || marked));
  const bool tell = !parameters && marked;
  if (tell) {
    lblDefaultsMend->setText(
        LngText("/Marks/NoParametersDefaultsMend").arg(LngText("/CmdPrmDefaults").remove(QLatin1Char('@'))));
    PlaceDefaultsMend();
  }
  lblDefaultsMend->setVisible(tell);
}

void UserPrmEditor::PlaceDefaultsMend() {
  const int margin = PixelsOf(60);
  lblDefaultsMend->setGeometry(SlavePropertyLV->viewport()->rect().adjusted(margin, margin, -margin, -margin));
}

void UserPrmEditor::FillParameters(bool valuesOnly) {
  if (!ValueEditorShown() && SelectSlave(slave_)) {
    PbCore& core = PbCore::Instance();
    if (!valuesOnly) SlavePropertyLV->clear();
    const int32_t n = core.PBCORE_GetFirstUserPrmDataRefText(setup_.moduleNumber, TransferRoom());
    if (n > 0) {
      QStringList names{core.TransferText()};
      for (int k = 2; k <= n; ++k) {
        core.PBCORE_GetNextUserPrmDataRefText(TransferRoom());
        names.append(core.TransferText());
      }
      if (!valuesOnly) {
        for (const QString& name : names) SlavePropertyLV->addTopLevelItem(new QTreeWidgetItem({RightTrimmed(name)}));
      }
      for (int k = 1; k <= n; ++k) {
        const int32_t rc = core.PBCORE_GetUserPrmDataStructureDef(k, TransferRoom());
        if (rc < 0) {
          ShowValueText(k - 1, undefinedText_);
          continue;
        }
        const QString answer = core.TransferText();
        if (answer.startsWith(QLatin1Char('~')))
          ShowValueText(k - 1, Field(answer.mid(1), 0));
        else if (answer.size() > 1)
          ShowValueText(k - 1, Field(answer.mid(1), 3));
      }
      ShowParameterMarks();
      if (!valuesOnly && SlavePropertyLV->topLevelItemCount() > 0)
        SlavePropertyLV->scrollToItem(SlavePropertyLV->topLevelItem(0));
    }
  }
  HideValueEditors();
  ResizeDataLVColl();
  // A change of the bytes may have mended them (or broken them).
  ShowDefaultsMend();
}

void UserPrmEditor::RecalculateUserPrm() {
  if (!SelectSlave(slave_)) return;
  const int horizontal = UserPrmLV->horizontalScrollBar()->value();
  UserPrmLV->setUpdatesEnabled(false);
  PbCore& core = PbCore::Instance();
  const int32_t count = core.PBCORE_GetModuleUserPrmData(setup_.moduleNumber, TransferRoom());
  UserPrmLV->clear();
  const bool haveBytes = count > 0 && core.TransferLength() > 0;
  if (haveBytes) {
    const QList<uint8_t> bytes = ParseByteListString(core.TransferText());
    QStringList headers;
    for (int k = 1; k <= bytes.size(); ++k) headers << QStringLiteral("%1").arg(k, 3, 10, QLatin1Char('0'));
    UserPrmLV->setColumnCount(static_cast<int>(bytes.size()));
    UserPrmLV->setHeaderLabels(headers);
    auto* row = new QTreeWidgetItem;
    for (int k = 0; k < bytes.size(); ++k) {
      UserPrmLV->setColumnWidth(k, PixelsOf(kByteColumnTwips));
      row->setText(k, ByteCellText(bytes[k]));
      row->setTextAlignment(k, Qt::AlignCenter);
    }
    UserPrmLV->addTopLevelItem(row);
  }
  UserPrmLV->horizontalScrollBar()->setValue(horizontal);
  UserPrmLV->setUpdatesEnabled(true);
  if (!haveBytes) return;
  emit BytesRebuilt();
  // The parameter values follow the bytes; the rebuild does not write them
  // back (the engine holds exactly what was just read).
  FillParameters(true);
}

void UserPrmEditor::ResizeDataLVColl() {
  const QFontMetrics metrics = SlavePropertyLV->fontMetrics();
  QTreeWidgetItem* header = SlavePropertyLV->headerItem();
  double first = RoundHalfEven(TwipsOf(metrics, header->text(0)) + 90);
  const int rows = SlavePropertyLV->topLevelItemCount();
  for (int i = 0; i < rows; ++i)
    first = std::max(first, RoundHalfEven(TwipsOf(metrics, SlavePropertyLV->topLevelItem(i)->text(0)) + 90));
  SlavePropertyLV->setColumnWidth(0, PixelsOf(1.6 * first));
  for (int j = 1; j < SlavePropertyLV->columnCount(); ++j) {
    double widest = TwipsOf(metrics, header->text(j)) + 90;
    for (int i = 0; i < rows; ++i)
      widest = std::max(widest, RoundHalfEven(TwipsOf(metrics, SlavePropertyLV->topLevelItem(i)->text(j)) + 180));
    SlavePropertyLV->setColumnWidth(j, PixelsOf(1.6 * widest));
  }
}

void UserPrmEditor::PlaceEditor(QWidget* editor, const QRect& cell, bool combo) {
  if (combo) {
    editor->setGeometry(cell.left(), cell.top() - 1, cell.width(), editor->sizeHint().height());
  } else {
    editor->setGeometry(cell.left() + 1, cell.top() + 1, cell.width() - 1, cell.height() - 1);
  }
  editor->raise();
}

void UserPrmEditor::OpenValueEditor(int row, bool byKey) {
  HideByteEditor();
  if (!LVText->isHidden()) Refresh_DataListView();
  editRow_ = row;
  QString answer;
  const int32_t rc = SelectParameter(row, &answer);
  if (rc < 0) {
    HideValueEditors();
    return;
  }
  // Opened by a key, the value comes into view before the editor is laid
  // over it: an editor right of the view would take keys the user cannot
  // see. A click opens it on the cell where the user clicked.
  if (byKey) SlavePropertyLV->ScrollColumnIntoView(1);
  const QRect cell = SlavePropertyLV->CellRect(row, 1);
  lastEditedRow_ = row;
  PbCore& core = PbCore::Instance();
  if (answer.startsWith(QLatin1Char('~'))) {
    valueText_->Close();
    LVCombo->clear();
    const int current = static_cast<int>(LeadingNumber(Field(answer, 2)));
    // One value leaves nothing to choose, unless the value held is none the
    // file allows: then the one allowed is its mend.
    if (rc < 1 || (rc == 1 && current >= 0)) {
      HideValueEditors();
      return;
    }
    for (int i = 1; i <= rc; ++i) {
      if (core.PBCORE_GetUserPrmDataStructureDefText(TransferRoom()) <= 0) break;
      const QString entry = core.TransferText();
      // Values are kept whole: unsigned 32-bit values above 2^31 stay as they are.
      LVCombo->addItem(Field(entry, 0), QVariant::fromValue<qlonglong>(Field(entry, 1).trimmed().toLongLong()));
    }
    if (readOnly_) return;
    // A value none of the entries stands for (its GSD file was revised since:
    // the engine offers only the values the file allows) is chosen by none
    // and shown in the closed box as the row shows it, until the user
    // chooses an allowed one; only the user's choice is written.
    const bool chosen = current >= 0 && current < LVCombo->count();
    LVCombo->setPlaceholderText(chosen ? QString() : RightTrimmed(Field(answer.mid(1), 0)));
    LVCombo->setCurrentIndex(chosen ? current : -1);
    openedChoice_ = LVCombo->currentIndex();
    comboKeyNavigation_ = false;
    PlaceEditor(LVCombo, cell, true);
    valueCombo_->Open();
    return;
  }
  valueCombo_->Close();
  const QString rest = answer.mid(1);
  if (readOnly_ || rest.isEmpty()) return;
  LVText->setText(Field(rest, 3).trimmed());
  openedValue_ = ParseNumber(LVText->text());
  minimum_ = LeadingNumber(Field(rest, 1));
  maximum_ = LeadingNumber(Field(rest, 2));
  QFont bold = LVText->font();
  bold.setBold(true);
  LVText->setFont(bold);
  PlaceEditor(LVText, cell, false);
  LVText->setCursorPosition(static_cast<int>(LVText->text().size()));
  valueText_->Open();
}

void UserPrmEditor::ShowRangeMessage(const QString& minimum, const QString& maximum) {
  MsgBox(inputOutOfRangeText_ + minimum + QStringLiteral(" <=") + inputText_ + QStringLiteral(" <= ") + maximum +
             QStringLiteral(")"),
         MsgInformation, LngText("/Error/ErrorGeneral"));
}

void UserPrmEditor::Refresh_DataListView() {
  if (dataCommitBusy_) return;
  dataCommitBusy_ = true;
  // The list stays where the user scrolled it: the value just set stays in
  // sight.
  const int sideways = SlavePropertyLV->horizontalScrollBar()->value();
  PbCore& core = PbCore::Instance();
  if (!LVCombo->isHidden()) {
    // Closed first: the focus changes the write brings along find no editor.
    valueCombo_->Close();
    // A choice taken as it was is no change.
    if (LVCombo->count() > 0 && LVCombo->currentIndex() >= 0 && LVCombo->currentIndex() != openedChoice_ &&
        !readOnly_) {
      const qlonglong value = LVCombo->currentData().toLongLong();
      ShowValueText(editRow_, LeftTrimmed(LVCombo->currentText()));
      ResizeDataLVColl();
      if (SelectParameter(editRow_, nullptr) >= 0)
        TellRefusal(core.PBCORE_SetUserPrmDataStructureValue(static_cast<double>(value)));
    }
    RecalculateUserPrm();
  } else if (!LVText->isHidden()) {
    valueText_->Close();
    const std::optional<double> value = ParseNumber(LVText->text());
    // A parameter holds whole numbers only: the engine refuses a fraction.
    if (!value || *value > maximum_ || *value < minimum_ || *value != std::trunc(*value)) {
      ShowRangeMessage(NumberText(minimum_), NumberText(maximum_));
    } else if (!readOnly_) {
      // A value taken as it was is no change.
      if (value != openedValue_ && SelectParameter(editRow_, nullptr) >= 0)
        TellRefusal(core.PBCORE_SetUserPrmDataStructureValue(*value));
      ShowValueText(editRow_, NumberText(*value));
    }
    RecalculateUserPrm();
  }
  dataCommitBusy_ = false;
  if (lastEditedRow_ >= 0 && lastEditedRow_ < SlavePropertyLV->topLevelItemCount()) {
    SelectRow(SlavePropertyLV, SlavePropertyLV->topLevelItem(lastEditedRow_));
    SlavePropertyLV->scrollToItem(SlavePropertyLV->topLevelItem(lastEditedRow_));
  }
  SlavePropertyLV->horizontalScrollBar()->setValue(sideways);
}

void UserPrmEditor::ParameterListPressed(const QPoint& viewportPoint) {
  HideByteEditor();
  const QModelIndex index = SlavePropertyLV->indexAt(viewportPoint);
  if (!index.isValid() || index.column() != 1) {
    HideValueEditors();
    return;
  }
  OpenValueEditor(index.row());
}

void UserPrmEditor::ParameterListKey(int key) {
  QTreeWidgetItem* current = SlavePropertyLV->currentItem();
  if (current == nullptr) return;
  if (key == Qt::Key_Right) {
    OpenValueEditor(SlavePropertyLV->indexOfTopLevelItem(current), true);
    editorOpenedByKey_ = true;
  } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && setup_.enterOpensByteEditor) {
    OpenByteEditor(0);
    editorOpenedByKey_ = true;
  }
}

// A navigation key or the end of a column resize: an editor that the key has
// just opened keeps the focus, any other open value editor is committed.
void UserPrmEditor::ParameterListNavigation() {
  if (editorOpenedByKey_) {
    editorOpenedByKey_ = false;
    if (!LVText->isHidden())
      LVText->setFocus();
    else if (!LVCombo->isHidden())
      LVCombo->setFocus();
    else if (!UserPrmLVText->isHidden())
      UserPrmLVText->setFocus();
    return;
  }
  Refresh_DataListView();
}

bool UserPrmEditor::ComboListHasFocus() const {
  // The dropped-down list is a window of its own: the focus moving into it
  // does not end the edit, the choice made there is still to come.
  const QWidget* focus = QApplication::focusWidget();
  const QWidget* list = LVCombo->view()->window();
  return focus != nullptr && list != LVCombo->window() && (focus == list || list->isAncestorOf(focus));
}

void UserPrmEditor::ComboActivated() {
  if (comboKeyNavigation_) {
    // Up and Down move the choice; only Enter or the mouse confirm it.
    comboKeyNavigation_ = false;
    return;
  }
  if (valueCombo_->CommitNow(kEnter)) return;
  Refresh_DataListView();
  SlavePropertyLV->setFocus();
}

bool UserPrmEditor::ComboKey(const QKeyEvent& event) {
  if (forwardingComboKey_) return false;
  switch (event.key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
      // As Escape: the list goes without writing.
      valueCombo_->DropNow();
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
      // On the closed list these keys move the choice and raise `activated`
      // at once; that choice waits for Enter. The flag covers only what this
      // key raises: Alt+Down drops the list down instead, where Enter or a
      // click takes the highlighted entry, and a key that moves nothing must
      // not leave the flag behind for that later choice.
      comboKeyNavigation_ = true;
      forwardingComboKey_ = true;
      QKeyEvent again(event.type(), event.key(), event.modifiers(), event.text(), event.isAutoRepeat());
      QCoreApplication::sendEvent(LVCombo, &again);
      forwardingComboKey_ = false;
      comboKeyNavigation_ = false;
      return true;
    }
    default:
      return false;
  }
}

void UserPrmEditor::StepCombo(Qt::Key key) {
  const QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  ComboKey(press);
}

bool UserPrmEditor::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && watched == SlavePropertyLV->viewport()) PlaceDefaultsMend();
  if (event->type() != QEvent::Wheel) return QWidget::eventFilter(watched, event);
  const int turn = static_cast<const QWheelEvent*>(event)->angleDelta().y();
  // The closed list would take the entry the wheel turns to as a choice and
  // write it at once. The wheel moves the choice as Up and Down do; it is
  // written with Enter or a click, like theirs.
  if (watched == LVCombo) {
    if (turn != 0 && valueCombo_->IsOpen()) StepCombo(turn > 0 ? Qt::Key_Up : Qt::Key_Down);
    event->accept();
    return true;
  }
  // Over the dropped-down list the wheel moves the highlighted entry as Up
  // and Down do there (the list would only scroll, leaving the choice where
  // it was); Enter or a click takes it.
  if (watched == LVCombo->view()->viewport() && LVCombo->view()->isVisible()) {
    if (turn != 0) {
      QKeyEvent step(QEvent::KeyPress, turn > 0 ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
      QCoreApplication::sendEvent(LVCombo->view(), &step);
    }
    event->accept();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

QList<uint8_t> UserPrmEditor::CellBytes() const {
  QList<uint8_t> bytes;
  const QTreeWidgetItem* row = UserPrmLV->topLevelItem(0);
  if (row == nullptr) return bytes;
  for (int c = 0; c < UserPrmLV->columnCount(); ++c) bytes.append(ParseByteCell(row->text(c)).value_or(0));
  return bytes;
}

bool UserPrmEditor::OpenByteEditor(int column) {
  HideValueEditors();
  QTreeWidgetItem* row = UserPrmLV->topLevelItem(0);
  if (readOnly_) return false;
  if (row == nullptr || column < 0 || column >= UserPrmLV->columnCount()) {
    HideByteEditor();
    byteColumn_ = -1;
    emit ButtonsMayEnable();
    // A step past the row's last byte ends the edit.
    if (row != nullptr && column >= UserPrmLV->columnCount()) FocusOkAfterEdit();
    return false;
  }
  HideByteEditor();
  byteColumn_ = column;
  // The column comes into view before the editor is laid over it.
  UserPrmLV->scrollToItem(row);
  UserPrmLV->scrollTo(UserPrmLV->model()->index(0, column));
  UserPrmLVText->setText(row->text(column));
  QFont bold = UserPrmLVText->font();
  bold.setBold(true);
  UserPrmLVText->setFont(bold);
  PlaceEditor(UserPrmLVText, UserPrmLV->CellRect(0, column), false);
  UserPrmLVText->setCursorPosition(2);
  UserPrmLVText->deselect();
  byteText_->Open();
  return true;
}

void UserPrmEditor::Refresh_UserPrmListView() {
  if (byteCommitBusy_ || UserPrmLVText->isHidden()) return;
  byteCommitBusy_ = true;
  const QString typed = UserPrmLVText->text();
  byteText_->Close();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const std::optional<uint8_t> value = ParseByteCell(typed);
  QTreeWidgetItem* row = UserPrmLV->topLevelItem(0);
  if (!value || row == nullptr || byteColumn_ < 0 || byteColumn_ >= UserPrmLV->columnCount()) {
    QApplication::restoreOverrideCursor();
    ShowRangeMessage(QStringLiteral("0"), QStringLiteral("255"));
  } else {
    // A byte taken as it was is no change.
    const bool changed = ParseByteCell(row->text(byteColumn_)) != value;
    row->setText(byteColumn_, typed);
    if (changed && !readOnly_ && SelectSlave(slave_))
      TellRefusal(PbCore::Instance().PBCORE_SetModuleUserPrmData(setup_.moduleNumber, ByteListString(CellBytes())));
    // One refresh: the bytes as the engine now holds them, then the values.
    RecalculateUserPrm();
    QApplication::restoreOverrideCursor();
  }
  byteCommitBusy_ = false;
}

void UserPrmEditor::StepByteEditor(int direction) {
  const int from = byteColumn_;
  Refresh_UserPrmListView();
  OpenByteEditor(from + direction);
}

void UserPrmEditor::ByteListPressed(const QPoint& viewportPoint) {
  const QModelIndex index = UserPrmLV->indexAt(viewportPoint);
  if (!index.isValid()) {
    HideByteEditor();
    emit ButtonsMayEnable();
    return;
  }
  OpenByteEditor(index.column());
}

void UserPrmEditor::ByteListKey(int key) {
  if (UserPrmLV->topLevelItem(0) == nullptr) return;
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    OpenByteEditor(0);
    editorOpenedByKey_ = true;
  } else if (key == Qt::Key_Right && UserPrmLV->columnCount() > 1) {
    OpenByteEditor(1);
    editorOpenedByKey_ = true;
  }
}

void UserPrmEditor::ByteTextCommitted(Qt::Key key) {
  if (key == Qt::Key_Tab) {
    StepByteEditor(+1);
  } else if (key == Qt::Key_Backtab) {
    StepByteEditor(-1);
  } else {
    const int top = SlavePropertyLV->FirstVisibleRow();
    Refresh_UserPrmListView();
    HideByteEditor();
    FocusOkAfterEdit();
    if (top > 0) SlavePropertyLV->ScrollToRow(top);
  }
}

void UserPrmEditor::FocusOkAfterEdit() {
  if (setup_.editsEndAtOk) emit OkTakesFocus();
}
