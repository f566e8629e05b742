#include "dialogs/module/ModuleTagPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include <algorithm>

#include "dialogs/DialogControls.h"
#include "dialogs/DialogEngine.h"
#include "dialogs/module/TagBitGrid.h"
#include "pbcore.h"
#include "services/Conversions.h"
#include "services/CutText.h"
#include "services/ErrorDef.h"
#include "services/MessageBoxes.h"
#include "services/OutsideText.h"
#include "services/PbCore.h"
#include "services/RowSelection.h"
#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"

namespace {

constexpr int kKeyRole = Qt::UserRole;
constexpr int kByteRole = Qt::UserRole + 1;
constexpr int kBitRole = Qt::UserRole + 2;
constexpr int kInputTag = 0;
constexpr int kOutputTag = 1;
// What the name box takes as the user types.
constexpr int kTagNameLimit = 32;

// The design's places (twips) of the controls that a longer caption moves.
constexpr QRect kTagNameLabel(120, 360, 1260, 255);
constexpr QRect kTagNameBox(1380, 300, 2400, 315);
constexpr QRect kTagBitsFrame(3900, 240, 1980, 4260);
constexpr QRect kTagBitGrid(90, 270, 1800, 3900);
constexpr QRect kListButtons[] = {{0, 0, 780, 375}, {840, 0, 780, 375}, {1680, 0, 780, 375}};
constexpr QRect kDefinitionButtons[] = {{120, 4080, 1200, 375}, {1380, 4080, 1200, 375}, {2640, 4080, 1140, 375}};
// The inner right edge of the definition frame and the gap between two
// controls.
constexpr int kDefinitionRight = 5880;
constexpr int kGap = 60;

// The width a button's caption needs, with the style's margins.
int CaptionWidth(const QPushButton* button) {
  const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
  return button->fontMetrics().horizontalAdvance(QString(button->text()).remove(QLatin1Char('&'))) + 2 * margin;
}

bool CaptionsFit(const QList<QPushButton*>& buttons) {
  return std::all_of(buttons.begin(), buttons.end(),
                     [](const QPushButton* b) { return CaptionWidth(b) <= b->width(); });
}

// Lays the buttons out in a row from `left` to `right` (pixels): each takes
// what its caption needs and an equal share of the room left over.
void ShareRow(const QList<QPushButton*>& buttons, int left, int right, int gap) {
  int needed = gap * (static_cast<int>(buttons.size()) - 1);
  for (const QPushButton* b : buttons) needed += CaptionWidth(b);
  const int share = std::max(0, right - left - needed) / static_cast<int>(buttons.size());
  int x = left;
  for (QPushButton* b : buttons) {
    b->setGeometry(x, b->y(), CaptionWidth(b) + share, b->height());
    x += b->width() + gap;
  }
}

template <class W>
W* MakeCaptioned(QWidget* parent, const char* name, const char* text, const QRect& twips) {
  W* w = MakeControl<W>(parent, name, twips);
  w->setText(QString::fromLatin1(text));
  return w;
}

QGroupBox* MakeFrame(QWidget* parent, const char* name, const char* title, const QRect& twips) {
  QGroupBox* frame = MakeControl<QGroupBox>(parent, name, twips);
  frame->setTitle(QString::fromLatin1(title));
  return frame;
}

void Message(const char* key, int icon, const char* titleKey) {
  MsgBox(LngText(key), icon, LngText(titleKey));
}

// A refusal by the engine: the message of `key` with the engine's reason.
void Refused(const char* key) {
  MsgBox(ErrorDef_WithEngineReason(LngText(key)), MsgInformation, LngText("/Error/ErrorGeneral"));
}

TagGridRow RowOf(const QListWidgetItem* item) {
  return {item->data(kByteRole).toInt(), item->data(kBitRole).toInt()};
}

}  // namespace

ModuleTagPage::ModuleTagPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TagPage"));
  BuildControls();
}

void ModuleTagPage::BuildControls() {
  frmTagList = MakeFrame(this, "frmTagList", "Tag List", QRect(60, 60, 2700, 4620));
  TagListView = MakeControl<QListWidget>(frmTagList, "TagListView", QRect(120, 300, 2460, 3660));
  TagListView->setSelectionMode(QAbstractItemView::SingleSelection);
  // Tag names come from the project file: the list measures and paints their
  // readable beginning, and a name cut by the list's width shows whole on
  // hover.
  ShowReadableCells(TagListView);
  Picture1 = MakeControl<QWidget>(frmTagList, "Picture1", QRect(120, 4080, 2460, 420));
  cmdEdit = MakeCaptioned<QPushButton>(Picture1, "cmdEdit", "Edit", kListButtons[0]);
  cmdDeleteTag = MakeCaptioned<QPushButton>(Picture1, "cmdDeleteTag", "Delete", kListButtons[1]);
  cmdNew = MakeCaptioned<QPushButton>(Picture1, "cmdNew", "New", kListButtons[2]);

  frmTagDefinition = MakeFrame(this, "frmTagDefinition", "Tag Definition", QRect(2880, 60, 5970, 4620));
  QWidget* d = frmTagDefinition;
  lblTagName = MakeCaptioned<QLabel>(d, "lblTagName", "Tag Name:", kTagNameLabel);
  txtTagName = MakeControl<QLineEdit>(d, "txtTagName", kTagNameBox);
  BoundTextBox(txtTagName, kTagNameLimit);
  txtTagName->setText(QStringLiteral("Tag Name"));
  frmObjectType = MakeFrame(d, "frmObjectType", "Object Type", QRect(120, 720, 1860, 720));
  cmbObjectType = MakeControl<QComboBox>(frmObjectType, "cmbObjectType", QRect(120, 300, 1620, 315));
  frmTagTyp = MakeFrame(d, "frmTagTyp", "Tag-Typ", QRect(2040, 720, 1740, 720));
  optInput = MakeCaptioned<QRadioButton>(frmTagTyp, "optInput", "Input", QRect(120, 240, 1560, 225));
  optOutput = MakeCaptioned<QRadioButton>(frmTagTyp, "optOutput", "Output", QRect(120, 465, 1560, 225));
  optInput->setChecked(true);
  frmFormatConvention = MakeFrame(d, "frmFormatConvention", "Format conventions", QRect(120, 1500, 3660, 1380));
  optFormat0 = MakeCaptioned<QRadioButton>(frmFormatConvention, "optFormat0", "Format 0 - Intel (Little-endian)",
                                           QRect(120, 270, 3420, 255));
  optFormat1 = MakeCaptioned<QRadioButton>(frmFormatConvention, "optFormat1", "Format 1 - Motorola (Big-endian)",
                                           QRect(120, 540, 3420, 255));
  optFormat2 = MakeCaptioned<QRadioButton>(frmFormatConvention, "optFormat2", "Format 2", QRect(120, 810, 3420, 255));
  optFormat3 = MakeCaptioned<QRadioButton>(frmFormatConvention, "optFormat3", "Format 3", QRect(120, 1080, 3420, 255));
  optFormat0->setChecked(true);
  chkAsArray = MakeCaptioned<QCheckBox>(d, "chkAsArray", "as Array", QRect(120, 3000, 1500, 255));
  lblArraySize = MakeCaptioned<QLabel>(d, "lblArraySize", "Size:", QRect(1680, 3000, 900, 255));
  lblArraySizeValue = MakeCaptioned<QLabel>(d, "lblArraySizeValue", "", QRect(2640, 3000, 1140, 255));
  frmTagBits = MakeFrame(d, "frmTagBits", "Tag-Bits", kTagBitsFrame);
  TagBitListView = MakeControl<TagBitGrid>(frmTagBits, "TagBitListView", kTagBitGrid);
  cmdAddTag = MakeCaptioned<QPushButton>(d, "cmdAddTag", "Add Tag", kDefinitionButtons[0]);
  cmdAddBitTag = MakeCaptioned<QPushButton>(d, "cmdAddBitTag", "Add Bit Tag", kDefinitionButtons[1]);
  cmdCancelTag = MakeCaptioned<QPushButton>(d, "cmdCancelTag", "Cancel", kDefinitionButtons[2]);
  cmdSave = MakeCaptioned<QPushButton>(d, "cmdSave", "Save Tag", kDefinitionButtons[0]);
  // A focused button takes Enter as it takes Space.
  for (QPushButton* b : {cmdEdit, cmdDeleteTag, cmdNew, cmdAddTag, cmdAddBitTag, cmdCancelTag, cmdSave})
    b->setAutoDefault(true);

  connect(cmdNew, &QPushButton::clicked, this, &ModuleTagPage::cmdNew_Click);
  connect(cmdEdit, &QPushButton::clicked, this, &ModuleTagPage::cmdEdit_Click);
  connect(cmdCancelTag, &QPushButton::clicked, this, &ModuleTagPage::cmdCancelTag_Click);
  connect(cmdAddTag, &QPushButton::clicked, this, &ModuleTagPage::cmdAddTag_Click);
  connect(cmdAddBitTag, &QPushButton::clicked, this, &ModuleTagPage::cmdAddBitTag_Click);
  connect(cmdSave, &QPushButton::clicked, this, &ModuleTagPage::cmdSave_Click);
  connect(cmdDeleteTag, &QPushButton::clicked, this, &ModuleTagPage::cmdDeleteTag_Click);
  connect(TagListView, &QListWidget::itemClicked, this, [this] { TagListView_Click(); });
  connect(TagListView, &QListWidget::itemDoubleClicked, this, [this] { TagListView_DblClick(); });
  TagListView->installEventFilter(this);
  connect(TagBitListView, &QListWidget::itemClicked, this, &ModuleTagPage::TagBitListView_ItemClick);
  connect(TagBitListView, &TagBitGrid::rowChosen, this, &ModuleTagPage::TagBitListView_ItemClick);
  connect(TagBitListView, &TagBitGrid::selectionStretched, this, &ModuleTagPage::TagBitListView_MouseUp);
  connect(TagBitListView, &QListWidget::itemDoubleClicked, this, [this] { TagBitListView_DblClick(); });
  // Values set by the program run the same handling as the user's changes.
  connect(chkAsArray, &QCheckBox::toggled, this, [this] {
    // Unticked, an array's rows shrink to one element of the type.
    if (editState_ != StateShowing) ShapeSelection();
    chkAsArray_Click();
    UpdateEditState();
  });
  connect(cmbObjectType, &QComboBox::currentIndexChanged, this, &ModuleTagPage::cmbObjectType_Click);
  for (QRadioButton* o : {optFormat0, optFormat1, optFormat2, optFormat3})
    connect(o, &QRadioButton::toggled, this, [this](bool on) {
      if (on) optFormat_Click();
    });
  connect(optInput, &QRadioButton::toggled, this, [this](bool on) {
    if (on) FillGrid(true);
  });
  connect(optOutput, &QRadioButton::toggled, this, [this](bool on) {
    if (on) FillGrid(false);
  });
  // The name is checked when a tag is added or saved, not when the box is
  // left: a name half typed never keeps the user from Cancel or another field.
  connect(txtTagName, &QLineEdit::textChanged, this, [this] { txtTagName_Change(); });
}

void ModuleTagPage::SetContext(int32_t moduleNo, bool readOnly, const QString& tagArraySetting, int32_t inputLength,
                               int32_t outputLength) {
  moduleNo_ = moduleNo;
  readOnly_ = readOnly;
  tagArraySetting_ = tagArraySetting;
  inputLength_ = inputLength;
  outputLength_ = outputLength;
  const bool arrays = tagArraySetting_ == QLatin1String("1");
  chkAsArray->setVisible(arrays);
  lblArraySize->setVisible(arrays);
  lblArraySizeValue->setVisible(arrays);
  const bool e = !readOnly_;
  for (QWidget* w :
       std::initializer_list<QWidget*>{TagListView, TagBitListView, txtTagName, cmbObjectType, optInput, optOutput,
                                       optFormat0, optFormat1, optFormat2, optFormat3, cmdCancelTag, cmdAddBitTag,
                                       cmdAddTag, cmdSave, chkAsArray, lblArraySize, cmdDeleteTag, cmdNew, cmdEdit})
    w->setEnabled(e);
  for (QWidget* w : std::initializer_list<QWidget*>{txtTagName, cmbObjectType, TagBitListView, TagListView})
    SetEditBackground(w, readOnly_);
  // The type shown from the start (EMPTY) offers no array either.
  EnableArrayBox(cmbObjectType->currentIndex());
}

// The design's places hold the English captions; a longer language's
// (German) move the controls: the name box gives its label the room it needs,
// the list's buttons share their row, and the definition's buttons, where
// they do not fit the left column, take the frame's whole width under a
// shorter bits frame.
void ModuleTagPage::FitCaptions() {
  lblTagName->setGeometry(TwipsToPixels(kTagNameLabel));
  txtTagName->setGeometry(TwipsToPixels(kTagNameBox));
  const int labelRight = lblTagName->x() + std::max(lblTagName->width(), lblTagName->sizeHint().width());
  if (labelRight > txtTagName->x()) {
    lblTagName->resize(labelRight - lblTagName->x(), lblTagName->height());
    txtTagName->setGeometry(labelRight, txtTagName->y(), txtTagName->geometry().right() + 1 - labelRight,
                            txtTagName->height());
  }

  const QList<QPushButton*> list = {cmdEdit, cmdDeleteTag, cmdNew};
  for (qsizetype i = 0; i < list.size(); ++i) list[i]->setGeometry(TwipsToPixels(kListButtons[i]));
  if (!CaptionsFit(list)) ShareRow(list, 0, Picture1->width(), TwipsToPixels(kGap));

  const QList<QPushButton*> adding = {cmdAddTag, cmdAddBitTag, cmdCancelTag};
  for (qsizetype i = 0; i < adding.size(); ++i) adding[i]->setGeometry(TwipsToPixels(kDefinitionButtons[i]));
  cmdSave->setGeometry(TwipsToPixels(kDefinitionButtons[0]));
  frmTagBits->setGeometry(TwipsToPixels(kTagBitsFrame));
  TagBitListView->setGeometry(TwipsToPixels(kTagBitGrid));
  if (CaptionsFit(adding) && CaptionsFit({cmdSave})) return;
  ShareRow(adding, TwipsToPixels(kDefinitionButtons[0].left()), TwipsToPixels(kDefinitionRight), TwipsToPixels(kGap));
  // Saving an edited tag takes the place of both adding buttons.
  cmdSave->setGeometry(cmdAddTag->x(), cmdSave->y(), std::max(CaptionWidth(cmdSave), cmdAddTag->width()),
                       cmdSave->height());
  const int bitsBottom = cmdAddTag->y() - TwipsToPixels(kGap);
  frmTagBits->resize(frmTagBits->width(), bitsBottom - frmTagBits->y());
  const int gridMargin = TwipsToPixels(kTagBitsFrame.height() - kTagBitGrid.bottom() - 1);
  TagBitListView->resize(TagBitListView->width(), frmTagBits->height() - TagBitListView->y() - gridMargin);
}

void ModuleTagPage::SetLanguage() {
  SetCaption(frmTagList, "/ModuleProperty/FrmTagList");
  SetCaption(cmdDeleteTag, "/ModuleProperty/CmdDeleteTag");
  SetCaption(cmdNew, "/ModuleProperty/CmdNew");
  SetCaption(frmTagDefinition, "/ModuleProperty/FrmTagDefinition");
  SetCaption(lblTagName, "/ModuleProperty/LblTagName");
  SetCaption(frmTagBits, "/ModuleProperty/FrmTagBits");
  SetCaption(frmObjectType, "/ModuleProperty/FrmObjectType");
  SetCaption(frmTagTyp, "/ModuleProperty/FrmTagTyp");
  SetCaption(optInput, "/ModuleProperty/OptInput");
  SetCaption(optOutput, "/ModuleProperty/OptOutput");
  SetCaption(frmFormatConvention, "/ModuleProperty/FrmFormatConvention");
  SetCaption(optFormat0, "/ModuleProperty/OptFormat0");
  SetCaption(optFormat1, "/ModuleProperty/OptFormat1");
  SetCaption(optFormat2, "/ModuleProperty/OptFormat2");
  SetCaption(optFormat3, "/ModuleProperty/OptFormat3");
  SetCaption(chkAsArray, "/ModuleProperty/ChkAsArray");
  SetCaption(lblArraySize, "/ModuleProperty/LblArraySize");
  SetCaption(cmdAddTag, "/ModuleProperty/CmdAddTag");
  SetCaption(cmdAddBitTag, "/ModuleProperty/CmdAddBitTag");
  SetCaption(cmdSave, "/ModuleProperty/CmdSave");
  SetCaption(cmdEdit, "/CmdEdit");
  SetCaption(cmdCancelTag, "/CmdCancel");
  FitCaptions();
  if (const auto text = Lng(QStringLiteral("/ModuleProperty/TagName"))) defaultTagName_ = *text;
  // A type whose name is missing ends the list: the types keep their index.
  const QSignalBlocker block(cmbObjectType);
  cmbObjectType->clear();
  for (int i = 0; i < 16; ++i) {
    const auto text = Lng(QStringLiteral("/SlaveProperty/TagType%1").arg(i));
    if (!text) break;
    cmbObjectType->addItem(*text);
  }
  cmbObjectType->setCurrentIndex(cmbObjectType->count() > 0 ? 0 : -1);
}

void ModuleTagPage::Reset() {
  editState_ = StateShowing;
  currentSpan_.reset();
  currentTagNo_ = 0;
  currentTagRow_ = -1;
  currentTagFields_.clear();
  lastClickedItem_ = nullptr;
  tagSpans_ = {};
  TagListView->clear();
  TagBitListView->clear();
}

void ModuleTagPage::ShowDirection(bool input) {
  QRadioButton* option = input ? optInput : optOutput;
  if (option->isChecked())
    FillGrid(input);
  else
    option->setChecked(true);
}

void ModuleTagPage::Enter() {
  // Another page looked at in between drops nothing the user gave the tag.
  if (TagPending()) return;
  GetTagList();
  ShowTagData();
}

// ---------------------------------------------------------------- engine

bool ModuleTagPage::GetTagList() {
  TagListView->clear();
  tagSpans_ = {};
  bool added = false;
  if (!SelectSlave(slave_)) return added;
  PbCore& core = PbCore::Instance();
  const struct {
    int direction;
    const char* heading;
    const char* word;
  } lists[2] = {{kInputTag, "---- Input Tags ----", "Input"}, {kOutputTag, "----Output Tags----", "Output"}};
  for (const auto& list : lists) {
    int32_t n = core.PBCORE_GetFirstTag(moduleNo_, list.direction, TransferRoom());
    NumberedSpans& spans = tagSpans_[static_cast<size_t>(list.direction)].emplace();
    if (n <= 0) continue;
    TagListView->addItem(QString::fromLatin1(list.heading));
    int32_t number = 1;
    while (number > 0) {
      const QString answer = core.TransferText();
      // The grid's coverage comes from the same walk.
      if (const auto span = SpanOfTagFields(answer.split(QLatin1Char('@')))) spans.append({number, *span});
      auto* row = new QListWidgetItem(answer.section(QLatin1Char('@'), 0, 0));
      row->setData(kKeyRole, QStringLiteral("%1@%2").arg(number).arg(QString::fromLatin1(list.word)));
      TagListView->addItem(row);
      added = true;
      number = core.PBCORE_GetNextTag(TransferRoom());
    }
  }
  return added;
}

const ModuleTagPage::NumberedSpans& ModuleTagPage::TagSpans(int direction) {
  std::optional<NumberedSpans>& known = tagSpans_[static_cast<size_t>(direction)];
  if (known) return *known;
  NumberedSpans spans;
  if (SelectSlave(slave_)) {
    PbCore& core = PbCore::Instance();
    int32_t number = core.PBCORE_GetFirstTag(moduleNo_, direction, TransferRoom()) > 0 ? 1 : 0;
    while (number > 0) {
      if (const auto span = SpanOfTagFields(core.TransferText().split(QLatin1Char('@')))) spans.append({number, *span});
      number = core.PBCORE_GetNextTag(TransferRoom());
    }
    known = spans;
  }
  // Without the slave nothing is known, and nothing kept.
  if (!known) {
    static const NumberedSpans none;
    return none;
  }
  return *known;
}

QList<TagSpan> ModuleTagPage::OtherTags(bool input) {
  QList<TagSpan> spans;
  const int direction = input ? kInputTag : kOutputTag;
  // The tag in edit is offered again: its own positions count as free.
  const int32_t own = editState_ != StateNew && currentTagDirection_ == direction ? currentTagNo_ : 0;
  for (const auto& [number, span] : TagSpans(direction)) {
    if (number != own) spans << span;
  }
  return spans;
}

// ---------------------------------------------------------------- grid

int ModuleTagPage::TypeBits() const {
  return TagTypeBitsOf(cmbObjectType->currentIndex());
}

void ModuleTagPage::FillGrid(bool input) {
  TagBitListView->clear();
  lastClickedItem_ = nullptr;
  const int32_t length = input ? inputLength_ : outputLength_;
  if (length <= 0) return;
  const QList<TagGridRow> rows =
      TagGridRows(length, TypeBits(), editState_ == StateShowing, OtherTags(input), currentSpan_);
  for (const TagGridRow& r : rows) {
    auto* item = new QListWidgetItem(r.Text());
    item->setData(kKeyRole, r.Key());
    item->setData(kByteRole, r.byte);
    item->setData(kBitRole, r.bit);
    TagBitListView->addItem(item);
  }
}

void ModuleTagPage::FillCurrentDirection() {
  FillGrid(optInput->isChecked());
}

QList<TagGridRow> ModuleTagPage::GridRows() const {
  QList<TagGridRow> rows;
  for (int i = 0; i < TagBitListView->count(); ++i) rows << RowOf(TagBitListView->item(i));
  return rows;
}

std::optional<TagSpan> ModuleTagPage::SelectedSpan() const {
  QList<TagGridRow> selected;
  for (int i = 0; i < TagBitListView->count(); ++i) {
    if (TagBitListView->item(i)->isSelected()) selected << RowOf(TagBitListView->item(i));
  }
  return SelectionSpan(selected, TypeBits());
}

void ModuleTagPage::MarkTagRows() {
  if (!currentSpan_) return;
  const bool bitWide = TypeBits() == 1;
  const QString startKey = QStringLiteral("%1_%2").arg(currentSpan_->startByte).arg(currentSpan_->startBit);
  const QString endKey = QStringLiteral("%1_%2").arg(currentSpan_->endByte).arg(currentSpan_->endBit);
  int start = -1;
  int end = -1;
  for (int i = 0; i < TagBitListView->count(); ++i) {
    const QString key = TagBitListView->item(i)->data(kKeyRole).toString();
    if (bitWide ? key == startKey : key + QStringLiteral("_0") == startKey) start = i;
    if (bitWide ? key == endKey : key + QStringLiteral("_7") == endKey) end = i;
  }
  // The tag's first row at the top, so that the rows below it are in view.
  if (TagBitListView->count() > 0)
    TagBitListView->scrollToItem(TagBitListView->item(start >= 0 ? start : 0), QAbstractItemView::PositionAtTop);
  if (end < 0) return;
  for (int i = std::max(start, 0); i <= end; ++i) TagBitListView->item(i)->setSelected(true);
}

void ModuleTagPage::GetSelTagBits() {
  UpdateEditState();
  if (tagArraySetting_ == QLatin1String("1")) chkAsArray_Click();
}

void ModuleTagPage::UpdateEditState() {
  if (editState_ != StateEditUnchanged && editState_ != StateEditChanged) return;
  // Every field counts: a change of one field that another change left
  // unequal keeps the tag changed.
  TagPanel panel;
  panel.name = txtTagName->text();
  panel.type = cmbObjectType->currentIndex();
  panel.span = SelectedSpan();
  panel.byteOrder = ByteOrder();
  if (tagArraySetting_ == QLatin1String("1")) panel.asArray = chkAsArray->isChecked();
  editState_ = TagPanelDiffers(panel, currentTagFields_) ? StateEditChanged : StateEditUnchanged;
  SetButtons();
}

void ModuleTagPage::TagBitListView_ItemClick(QListWidgetItem* item) {
  lastClickedItem_ = item;
  const int count = TagBitListView->count();
  if (count == 0 || item == nullptr) return;
  const int w = TypeBits();
  const int clicked = TagBitListView->row(item);
  // A tag in edit is one BOOL, of one bit: a click chooses that bit anew.
  const bool oneBit = w == 1 && !AsArray() && editState_ != StateNew;
  if ((w > 1 || oneBit) && cmbObjectType->currentIndex() != kTagTypeString) TagBitListView->clearSelection();
  if (w <= 8) {
    item->setSelected(true);
    if (w == 1) ShapeSelection();
  } else {
    QList<int> bytes;
    for (int i = 0; i < count; ++i) bytes << TagBitListView->item(i)->data(kByteRole).toInt();
    for (int row : RunSelection(bytes, clicked, w / 8)) TagBitListView->item(row)->setSelected(true);
  }
  GetSelTagBits();
}

QPushButton* ModuleTagPage::AddingCommand() const {
  if (TypeBits() == 1 && !AsArray() && SelectedBitRows().size() > 1) return cmdAddBitTag;
  return cmdAddTag;
}

QList<TagGridRow> ModuleTagPage::SelectedBitRows() const {
  QList<TagGridRow> bits;
  for (int i = 0; i < TagBitListView->count(); ++i) {
    const QListWidgetItem* item = TagBitListView->item(i);
    if (item->isSelected() && RowOf(item).IsBitRow()) bits << RowOf(item);
  }
  return bits;
}

bool ModuleTagPage::AsArray() const {
  return tagArraySetting_ == QLatin1String("1") && chkAsArray->isChecked();
}

void ModuleTagPage::ShapeSelection() {
  QList<int> selected;
  for (int i = 0; i < TagBitListView->count(); ++i) {
    if (TagBitListView->item(i)->isSelected()) selected << i;
  }
  // A new tag's bits may each become a BOOL of its own (Add Bit Tag).
  const QList<int> shaped =
      ShapedSelection(GridRows(), selected, cmbObjectType->currentIndex(), AsArray(), editState_ == StateNew);
  if (shaped == selected) return;
  TagBitListView->clearSelection();
  for (int row : shaped) TagBitListView->item(row)->setSelected(true);
}

void ModuleTagPage::TagBitListView_MouseUp() {
  if (TagBitListView->count() == 0) return;
  // A drag (or Shift with the arrows) selects what the user passed over: a
  // tag of a type covers that type's width, or whole elements of an array.
  ShapeSelection();
  GetSelTagBits();
}

void ModuleTagPage::TagBitListView_DblClick() {
  if (lastClickedItem_ == nullptr || TagBitListView->count() == 0) return;
  const int p = TagBitListView->row(lastClickedItem_);
  // A refill may have taken the row away.
  if (p < 0) return;
  if (!RowOf(lastClickedItem_).IsBitRow()) {
    // A BOOL's click on the byte row chose its first bit in its stead.
    bool state = lastClickedItem_->isSelected();
    for (int k = 1; k <= 8 && p + k < TagBitListView->count(); ++k) {
      const QListWidgetItem* row = TagBitListView->item(p + k);
      if (TypeBits() == 1 && RowOf(row).IsBitRow() && RowOf(row).byte == RowOf(lastClickedItem_).byte)
        state = state || row->isSelected();
    }
    for (int k = 1; k <= 8 && p + k < TagBitListView->count(); ++k) {
      QListWidgetItem* row = TagBitListView->item(p + k);
      if (RowOf(row).IsBitRow()) row->setSelected(state);
    }
    ShapeSelection();
  }
  TagBitListView->viewport()->update();
  GetSelTagBits();
}

// ---------------------------------------------------------------- fields

void ModuleTagPage::chkAsArray_Click() {
  if (!chkAsArray->isChecked()) {
    lblArraySizeValue->setText(QStringLiteral("0"));
    return;
  }
  lblArraySizeValue->setText(QString::number(ArrayElementCount(SelectedSpan(), TypeBits())));
}

void ModuleTagPage::EnableByteOrders(const QList<int>& offered) {
  QRadioButton* const options[4] = {optFormat0, optFormat1, optFormat2, optFormat3};
  for (int i = 0; i < 4; ++i) options[i]->setEnabled(!readOnly_ && offered.contains(i));
}

void ModuleTagPage::EnableArrayBox(int typeIndex) {
  if (tagArraySetting_ != QLatin1String("1")) return;
  const bool offered = TypeOffersArray(typeIndex);
  if (!readOnly_ && !offered) chkAsArray->setChecked(false);
  // A tag only shown keeps its array flag on show, as its other fields.
  chkAsArray->setEnabled(!readOnly_ && editState_ != StateShowing && offered);
}

void ModuleTagPage::cmbObjectType_Click(int index) {
  if (index < 0) return;
  EnableArrayBox(index);
  if (editState_ != StateShowing) EnableByteOrders(ByteOrdersOf(TypeBits()));
  if (index == kTagTypeBool) {
    int selectedBits = 0;
    QString lastByte;
    for (int i = 0; i < TagBitListView->count(); ++i) {
      const QListWidgetItem* row = TagBitListView->item(i);
      if (row->isSelected() && RowOf(row).IsBitRow()) {
        ++selectedBits;
        lastByte = QString::number(RowOf(row).byte);
      }
    }
    if (selectedBits < 8) {
      const QString prefix = lastByte + QLatin1Char('_');
      for (int i = 0; i < TagBitListView->count(); ++i) {
        QListWidgetItem* row = TagBitListView->item(i);
        if (row->data(kKeyRole).toString().contains(prefix)) row->setSelected(true);
      }
    }
  }
  SetButtons();
  if (tagArraySetting_ == QLatin1String("1")) chkAsArray_Click();
  FillCurrentDirection();
  // Compared once the grid is refilled: the selection went with the rows.
  UpdateEditState();
}

int ModuleTagPage::ByteOrder() const {
  if (optFormat0->isChecked()) return 0;
  if (optFormat1->isChecked()) return 1;
  if (optFormat2->isChecked()) return 2;
  return 3;
}

void ModuleTagPage::optFormat_Click() {
  if (editState_ == StateEditUnchanged || editState_ == StateEditChanged) {
    UpdateEditState();
    return;
  }
  if (editState_ != StateShowing) editState_ = StateNew;
  SetButtons();
}

void ModuleTagPage::txtTagName_Change() {
  if (editState_ == StateEditUnchanged || editState_ == StateEditChanged) {
    UpdateEditState();
  } else if (editState_ != StateShowing) {
    editState_ = StateNew;
  }
}

// ---------------------------------------------------------------- states

void ModuleTagPage::SetEnabledIfChangeable(QWidget* w, bool enabled) {
  if (!readOnly_) w->setEnabled(enabled);
}

void ModuleTagPage::SetListLook(QListWidget* list, bool enabled) {
  if (readOnly_) return;
  list->setEnabled(enabled);
  SetEditBackground(list, !enabled);
}

void ModuleTagPage::SetButtons() {
  const int typeIndex = cmbObjectType->currentIndex();
  switch (editState_) {
    case StateNew:
      cmdAddTag->show();
      cmdAddBitTag->show();
      cmdSave->hide();
      cmdCancelTag->show();
      SetEnabledIfChangeable(cmdAddTag, typeIndex > 0);
      SetEnabledIfChangeable(cmdAddBitTag, TypeBits() == 1);
      SetEnabledIfChangeable(cmdCancelTag, true);
      break;
    case StateEditUnchanged:
    case StateEditChanged:
      cmdAddTag->hide();
      cmdAddBitTag->hide();
      cmdSave->show();
      cmdCancelTag->show();
      SetEnabledIfChangeable(cmdSave, editState_ == StateEditChanged);
      SetEnabledIfChangeable(cmdCancelTag, true);
      break;
    case StateShowing:
      for (QPushButton* b : {cmdAddTag, cmdAddBitTag, cmdSave, cmdCancelTag}) b->hide();
      break;
  }
  SetEnabledIfChangeable(cmdNew, editState_ == StateShowing);
  SetEnabledIfChangeable(cmdDeleteTag, false);
  SetEnabledIfChangeable(cmdEdit, false);
  SetListLook(TagListView, editState_ == StateShowing);
  if (editState_ != StateShowing) SetListLook(TagBitListView, true);
}

bool ModuleTagPage::ReadSelectedTag(bool* heading) {
  *heading = true;
  QListWidgetItem* row = TagListView->currentItem();
  if (row == nullptr || !row->isSelected()) return false;
  currentTagRow_ = TagListView->row(row);
  const QStringList key = row->data(kKeyRole).toString().split(QLatin1Char('@'));
  if (key.size() < 2) return false;
  *heading = false;
  const bool input = key[1] == QLatin1String("Input");
  currentTagDirection_ = input ? kInputTag : kOutputTag;
  currentTagNo_ = static_cast<int32_t>(LeadingNumber(key[0]));
  PbCore& core = PbCore::Instance();
  const int32_t rc =
      core.PBCORE_GetSetTagProperty(currentTagDirection_, currentTagNo_, PBCORE_PROPERTY_GET, TransferRoom());
  const std::optional<QString> answer = AnswerOf(rc);
  if (!answer) {
    if (rc != PBCORE_ERR_ENGINE_EXCEPTION)
      Message("/Error/ErrGetTagInformation", MsgInformation, "/Error/ErrorGeneral");
    return false;
  }
  currentTagFields_ = answer->split(QLatin1Char('@'));
  if (currentTagFields_.size() >= 2)
    currentTagFields_[1] = QString::number(static_cast<int>(LeadingNumber(currentTagFields_[1])));
  return true;
}

void ModuleTagPage::ApplyNameAndType() {
  if (currentTagFields_.size() < 2) return;
  // A name the project holds is shown whole, longer than the box's typing
  // limit or not: an unedited name is then saved as it was.
  ShowWhole(txtTagName, currentTagFields_[0], kTagNameLimit);
  cmbObjectType->setCurrentIndex(static_cast<int>(LeadingNumber(currentTagFields_[1])));
}

void ModuleTagPage::ApplyByteOrderAndArray() {
  if (currentTagFields_.size() >= 8) {
    const int order = static_cast<int>(LeadingNumber(currentTagFields_[7]));
    (order == 0 ? optFormat0 : order == 1 ? optFormat1 : order == 2 ? optFormat2 : optFormat3)->setChecked(true);
  }
  if (currentTagFields_.size() >= 10 && tagArraySetting_ == QLatin1String("1")) {
    chkAsArray->setChecked(LeadingNumber(currentTagFields_[8]) == 1);
    lblArraySizeValue->setText(currentTagFields_[9]);
  }
}

void ModuleTagPage::ShowTagData() {
  editState_ = StateShowing;
  txtTagName->clear();
  cmbObjectType->setCurrentIndex(cmbObjectType->count() > 0 ? 0 : -1);
  for (QWidget* w : std::initializer_list<QWidget*>{txtTagName, optInput, optOutput, optFormat0, optFormat1, optFormat2,
                                                    optFormat3, cmbObjectType})
    SetEnabledIfChangeable(w, false);
  SetListLook(TagListView, true);
  SetListLook(TagBitListView, false);
  SetButtons();
  TagBitListView->clearSelection();
  bool heading = true;
  const int selectedRow = TagListView->currentItem() != nullptr && TagListView->currentItem()->isSelected()
                              ? TagListView->currentRow()
                              : -1;
  if (ReadSelectedTag(&heading)) {
    currentSpan_ = SpanOfTagFields(currentTagFields_);
    ShowDirection(currentTagDirection_ == kInputTag);
    ApplyNameAndType();
    ApplyByteOrderAndArray();
    FillCurrentDirection();
    MarkTagRows();
    SetEnabledIfChangeable(cmdDeleteTag, true);
    SetEnabledIfChangeable(cmdEdit, true);
  } else if (heading) {
    currentSpan_.reset();
  }
  // The type list may have kept its entry, which then set no box.
  EnableArrayBox(cmbObjectType->currentIndex());
  if (selectedRow >= 0) SelectRow(TagListView, selectedRow);
}

void ModuleTagPage::NewTag() {
  editState_ = StateNew;
  ShowWhole(txtTagName, defaultTagName_, kTagNameLimit);
  cmbObjectType->setCurrentIndex(cmbObjectType->count() > 0 ? 0 : -1);
  EnableArrayBox(cmbObjectType->currentIndex());
  TagBitListView->clearSelection();
  currentSpan_.reset();
  SetEnabledIfChangeable(txtTagName, true);
  SetEnabledIfChangeable(optInput, true);
  SetEnabledIfChangeable(optOutput, true);
  EnableByteOrders({});
  SetEnabledIfChangeable(cmbObjectType, true);
  SetListLook(TagBitListView, true);
  FillCurrentDirection();
  SetButtons();
}

void ModuleTagPage::EditTag() {
  QListWidgetItem* row = TagListView->currentItem();
  if (row == nullptr || row->data(kKeyRole).toString().isEmpty()) return;
  const int selectedRow = TagListView->currentRow();
  editState_ = StateEditUnchanged;
  EnableByteOrders({});
  bool heading = true;
  if (!ReadSelectedTag(&heading)) {
    SelectRow(TagListView, selectedRow);
    return;
  }
  currentSpan_ = SpanOfTagFields(currentTagFields_);
  ShowDirection(currentTagDirection_ == kInputTag);
  ApplyNameAndType();
  // The type shown may be the one the list had: its handler did not run.
  EnableArrayBox(cmbObjectType->currentIndex());
  // The same table as a change of the type: the orders a value of that width has.
  EnableByteOrders(ByteOrdersOf(TypeBits()));
  ApplyByteOrderAndArray();
  FillCurrentDirection();
  MarkTagRows();
  // The panel now shows the stored tag; the steps above compared it while
  // it was half applied.
  UpdateEditState();
  SetEnabledIfChangeable(txtTagName, true);
  SetEnabledIfChangeable(cmbObjectType, true);
  SetEnabledIfChangeable(optInput, false);
  SetEnabledIfChangeable(optOutput, false);
  SelectRow(TagListView, selectedRow);
}

// ---------------------------------------------------------------- commands

void ModuleTagPage::cmdNew_Click() {
  NewTag();
  txtTagName->setFocus();
}

void ModuleTagPage::cmdEdit_Click() {
  EditTag();
}

void ModuleTagPage::cmdCancelTag_Click() {
  ShowTagData();
}

void ModuleTagPage::TagListView_Click() {
  ShowTagData();
}

void ModuleTagPage::TagListView_DblClick() {
  EditTag();
}

TagDefinition ModuleTagPage::Definition(const TagSpan& span) const {
  TagDefinition tag;
  tag.name = txtTagName->text();
  tag.type = cmbObjectType->currentIndex();
  tag.span = span;
  tag.byteOrder = ByteOrder();
  tag.arraysOn = tagArraySetting_ == QLatin1String("1");
  tag.asArray = chkAsArray->isChecked();
  tag.arraySize = lblArraySizeValue->text();
  return tag;
}

void ModuleTagPage::NoSelectionMessage(bool input, const char* titleKey) {
  // Where the chosen type has no place in the module, the grid offers no
  // row, and asking for a selection would send the user looking for one.
  const int32_t length = input ? inputLength_ : outputLength_;
  const std::optional<TagSpan> own = editState_ == StateNew ? std::nullopt : currentSpan_;
  const TagRoom room =
      cmbObjectType->currentIndex() > 0 ? RoomForType(length, TypeBits(), OtherTags(input), own) : TagRoom::Fits;
  if (room == TagRoom::Fits) {
    Message("/Error/ErrNoBitSelected", MsgInformation, titleKey);
    return;
  }
  const char* key = room == TagRoom::AreaTooSmall
                        ? (input ? "/Error/ErrTagNoPlaceInput" : "/Error/ErrTagNoPlaceOutput")
                        : (input ? "/Error/ErrTagNoFreePlaceInput" : "/Error/ErrTagNoFreePlaceOutput");
  MsgBox(LngText(key).arg(cmbObjectType->currentText(), QString::number(length)), MsgInformation, LngText(titleKey));
}

std::optional<TagSpan> ModuleTagPage::CheckedSelection(bool input) {
  // Save Tag rewrites a tag: its refusals are titled so, not as an add.
  const char* titleKey = editState_ == StateNew ? "/Error/ErrAddTag" : "/Error/ErrSaveTag";
  const std::optional<TagSpan> span = SelectedSpan();
  if (!span) {
    NoSelectionMessage(input, titleKey);
    return std::nullopt;
  }
  if (cmbObjectType->currentIndex() <= 0) {
    Message("/Error/ErrTagType", MsgExclamation, titleKey);
    cmbObjectType->setFocus();
    return std::nullopt;
  }
  // The engine splits a tag's text at these characters: such a name would
  // come back as another tag.
  if (const auto fault = TagNameFault(txtTagName->text())) {
    Message(*fault, MsgInformation, "/Error/ErrorGeneral");
    txtTagName->setFocus();
    return std::nullopt;
  }
  // A tag in edit may keep positions another tag shares with it already.
  const std::optional<TagSpan> own = editState_ == StateNew ? std::nullopt : currentSpan_;
  if (OverlapsOtherTags(*span, OtherTags(input), own)) {
    Message("/Error/ErrTagOverlap", MsgInformation, titleKey);
    return std::nullopt;
  }
  return span;
}

void ModuleTagPage::cmdAddTag_Click() {
  const bool input = optInput->isChecked();
  const std::optional<TagSpan> span = CheckedSelection(input);
  if (!span) return;
  const int32_t rc = SelectSlave(slave_) ? PbCore::Instance().PBCORE_AddModuleTag(
                                               moduleNo_, input ? kInputTag : kOutputTag, TagText(Definition(*span)))
                                         : PBCORE_ERR_NO_ELEMENT;
  if (rc == PBCORE_ERR_TAG_EXISTS) {
    Message("/Error/ErrTagNameExist", MsgInformation, "/Error/ErrAddTag");
    return;
  }
  // A refusal changed nothing: the panel keeps what the user chose, to be
  // corrected after the engine's reason.
  if (rc < 0) {
    if (rc != PBCORE_ERR_ENGINE_EXCEPTION) Refused("/Error/ErrAddTag");
    return;
  }
  GetTagList();
  ShowTagData();
}

void ModuleTagPage::cmdAddBitTag_Click() {
  if (cmbObjectType->currentIndex() <= 0) {
    Message("/Error/ErrTagType", MsgExclamation, "/Error/ErrAddTag");
    cmbObjectType->setFocus();
    return;
  }
  if (const auto fault = TagNameFault(txtTagName->text())) {
    Message(*fault, MsgInformation, "/Error/ErrorGeneral");
    txtTagName->setFocus();
    return;
  }
  const bool input = optInput->isChecked();
  const QList<TagSpan> others = OtherTags(input);
  const QList<TagGridRow> bits = SelectedBitRows();
  PbCore& core = PbCore::Instance();
  for (const TagGridRow& bit : bits) {
    const TagSpan span{bit.byte, bit.bit, bit.byte, bit.bit};
    bool taken = false;
    for (const TagSpan& other : others) taken = taken || other.Overlaps(span);
    if (taken) {
      Message("/Error/ErrTagOverlap", MsgInformation, "/Error/ErrAddTag");
      continue;
    }
    TagDefinition tag = Definition(span);
    tag.name = BitTagName(txtTagName->text(), bit.byte, bit.bit);
    // A box above lets the event loop run, and with it whatever window moves
    // the engine's current slave.
    if (!SelectSlave(slave_)) break;
    const int32_t rc = core.PBCORE_AddModuleTag(moduleNo_, input ? kInputTag : kOutputTag, TagText(tag));
    if (rc == PBCORE_ERR_TAG_EXISTS) {
      // The bit tags added before this one are in the project: the list
      // shows them.
      Message("/Error/ErrTagNameExist", MsgInformation, "/Error/ErrAddTag");
      break;
    }
    if (rc < 0 && rc != PBCORE_ERR_ENGINE_EXCEPTION) Refused("/Error/ErrAddTag");
  }
  GetTagList();
  ShowTagData();
}

void ModuleTagPage::cmdSave_Click() {
  const std::optional<TagSpan> span = CheckedSelection(currentTagDirection_ == kInputTag);
  if (!span) return;
  if (currentTagNo_ <= 0) return;
  // The set acts on the module the last tag walk named; a refused save left
  // the walk to the boxes shown since, so the module is named again.
  PbCore& core = PbCore::Instance();
  if (!SelectSlave(slave_) || core.PBCORE_GetFirstTag(moduleNo_, currentTagDirection_, TransferRoom()) < 0) return;
  const int32_t rc = core.PBCORE_GetSetTagProperty(currentTagDirection_, currentTagNo_, PBCORE_PROPERTY_SET,
                                                   TagText(Definition(*span)));
  // A refused save keeps the tag as it was in the engine and the edit in
  // the panel; the name is the reason only where the engine says so.
  if (rc == PBCORE_ERR_TAG_EXISTS) {
    Message("/Error/ErrTagNameExist", MsgInformation, "/Error/ErrorGeneral");
    return;
  }
  if (rc < 0) {
    if (rc != PBCORE_ERR_ENGINE_EXCEPTION) Refused("/Error/ErrSaveTag");
    return;
  }
  GetTagList();
  ShowTagData();
}

void ModuleTagPage::cmdDeleteTag_Click() {
  QListWidgetItem* row = TagListView->currentItem();
  if (row == nullptr || !row->isSelected()) return;
  const QStringList key = row->data(kKeyRole).toString().split(QLatin1Char('@'));
  if (key.size() < 2) return;
  const int direction = key[1] == QLatin1String("Input") ? kInputTag : kOutputTag;
  const int32_t rc = PbCore::Instance().PBCORE_RemTag(direction, static_cast<int32_t>(LeadingNumber(key[0])));
  if (rc == PBCORE_ERR_NO_ELEMENT) {
    ErrorDef_RefusalMessage(rc, QStringLiteral("PBCORE_RemTag"));
    Message("/Error/ErrDeleteTag", MsgExclamation, "/Error/ErrorGeneral");
  }
  GetTagList();
  ShowTagData();
}

bool ModuleTagPage::TagPending() const {
  if (readOnly_) return false;
  if (editState_ == StateEditChanged) return true;
  if (editState_ != StateNew) return false;
  // A new tag as New offers it holds nothing of the user's yet.
  return txtTagName->text() != defaultTagName_ || cmbObjectType->currentIndex() > 0 ||
         !TagBitListView->selectedItems().isEmpty();
}

bool ModuleTagPage::SettlePendingTag() {
  if (!TagPending()) return true;
  const bool adding = editState_ == StateNew;
  const auto quoted = [](const QString& name) { return QLatin1Char('"') + ReadableBeginning(name) + QLatin1Char('"'); };
  QString question =
      LngText(adding ? "/Question/TagNotAdded" : "/Question/TagNotSaved").arg(quoted(txtTagName->text()));
  // Yes runs Add bit tags there: the question names the tags it adds, as
  // that command names them.
  if (adding && AddingCommand() == cmdAddBitTag) {
    const QList<TagGridRow> bits = SelectedBitRows();
    const auto bitTag = [&](const TagGridRow& bit) {
      return quoted(BitTagName(txtTagName->text(), bit.byte, bit.bit));
    };
    question = LngText("/Question/BitTagsNotAdded")
                   .arg(QString::number(bits.size()), bitTag(bits.front()), bitTag(bits.back()));
  }
  const int answer = MsgBox(question, MsgYesNoCancel | MsgQuestion, LngText("/ModuleProperty/FrmTagDefinition"));
  if (answer == MsgAnsNo) {
    // Discarded: the panel as the page shows a tag, nothing written.
    ShowTagData();
    return true;
  }
  if (answer == MsgAnsYes) {
    // The handler of the button, with its refusals: a refused tag stays in
    // the panel, to be mended, and so does the dialog.
    if (adding && AddingCommand() == cmdAddBitTag)
      cmdAddBitTag_Click();
    else if (adding)
      cmdAddTag_Click();
    else
      cmdSave_Click();
    return editState_ == StateShowing;
  }
  if (txtTagName->isEnabled()) txtTagName->setFocus();
  return false;
}

void ModuleTagPage::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  QWidget* focus = QApplication::focusWidget();
  if (enter && modifiers == Qt::NoModifier && focus != nullptr && frmTagDefinition->isAncestorOf(focus)) {
    QPushButton* button = editState_ == StateNew                                               ? AddingCommand()
                          : editState_ == StateEditChanged || editState_ == StateEditUnchanged ? cmdSave
                                                                                               : nullptr;
    if (button != nullptr && button->isVisible() && button->isEnabled()) {
      event->accept();
      button->click();
      return;
    }
  }
  QWidget::keyPressEvent(event);
}

bool ModuleTagPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == TagListView && event->type() == QEvent::KeyRelease) {
    ShowTagData();
  }
  return QWidget::eventFilter(watched, event);
}
