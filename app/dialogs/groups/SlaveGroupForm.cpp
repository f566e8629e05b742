/*
 * Builds the dialog at fixed twip positions in the constructor; Load then fills it from the
 * engine, and GetDataFromMainForm runs it modally. Group sets travel as text with fields separated
 * by '@', which EightFlags splits and ShowFlags turns into ticks. A click on a group box sends the
 * eight ticks through SetGroupForSlave, while cancelling sends originalGroupSet_, the text read by
 * Load, through WriteBack. Load has to come before any of this, because it sets the slave, the
 * read-only state and the captions the other methods rely on.
 */
#include "dialogs/groups/SlaveGroupForm.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStringList>

#include "dialogs/DialogEngine.h"
#include "dialogs/groups/GroupOverviewPage.h"
#include "mainwindow/TreLLAN.h"
#include "pbcore.h"
#include "services/Conversions.h"
#include "services/CutText.h"
#include "services/ErrorDef.h"
#include "services/Help.h"
#include "services/OutsideText.h"
#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"
#include "services/WindowRegistry.h"

namespace {

constexpr int kGroupHelpContext = 176;
const char* const kGroupWriteLocation = "PBCORE_GetSetSlaveProperty(SLAVE_GROUP_IDENT)";

// Left edge in twips of the check box column for group i + 1: 4680 for i = 0 and 8040 for i = 7,
// so the last box, 255 wide, ends at 8295 inside the dialog's 8460.
int ColumnX(int i) {
  return 4680 + 480 * i;
}

QCheckBox* MakeBox(QWidget* parent, const QString& name, int x, int y) {
  auto* box = new QCheckBox(parent);
  box->setObjectName(name);
  box->setGeometry(TwipsToPixels(QRect(x, y, 255, 255)));
  return box;
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, const QRect& twips) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setGeometry(LabelGeometry(label, twips));
  return label;
}

// The values of a flag set when it holds at least eight of them.
std::optional<QStringList> EightFlags(const QString& answer) {
  // An empty answer splits into one empty field and is turned down; a ninth field, such as the
  // empty one after a trailing '@', does no harm.
  const QStringList fields = answer.split(QLatin1Char('@'));
  if (fields.size() < 8) return std::nullopt;
  return fields;
}

// Needs at least eight fields, which EightFlags ensures. setChecked does not emit clicked, so
// filling the group boxes starts no write to the engine.
void ShowFlags(const std::array<QCheckBox*, 8>& boxes, const QStringList& fields) {
  for (int i = 0; i < 8; ++i) boxes[i]->setChecked(LeadingNumber(fields[i]) != 0);
}

// Where no text is found for the key, the widget keeps the caption it has, at first the one from
// the constructor. Button texts go through GetMenuWithAlt, label texts are set as they are.
void SetCaption(QWidget* widget, const char* key) {
  if (const auto text = Lng(QString::fromLatin1(key))) {
    if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(*text);
    if (auto* button = qobject_cast<QPushButton*>(widget)) button->setText(GetMenuWithAlt(*text));
  }
}

}  // namespace

SlaveGroupForm::SlaveGroupForm(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SlaveGroupForm"));
  setFixedSize(TwipsToPixels(QSize(8460, 2250)));
  lblGroup = MakeLabel(this, QStringLiteral("lblGroup"), QStringLiteral("Group"), QRect(120, 120, 2000, 195));
  lblSync = MakeLabel(this, QStringLiteral("lblSync"), QStringLiteral("SYNC"), QRect(120, 510, 2000, 195));
  lblFreeze = MakeLabel(this, QStringLiteral("lblFreeze"), QStringLiteral("FREEZE"), QRect(120, 840, 2000, 195));
  lblSlave = MakeLabel(this, QStringLiteral("lblSlave"), QString(), QRect(120, 1320, 2295, 255));
  for (int i = 0; i < 8; ++i) {
    const QString n = QString::number(i + 1);
    Label[i] = MakeLabel(this, QStringLiteral("Label") + n, n, QRect(4725 + 480 * i, 120, 300, 195));
    chkS[i] = MakeBox(this, QStringLiteral("chkS") + n, ColumnX(i), 480);
    chkF[i] = MakeBox(this, QStringLiteral("chkF") + n, ColumnX(i), 840);
    chkG[i] = MakeBox(this, QStringLiteral("chkG") + n, ColumnX(i), 1320);
    // The master's groups are for display here: EnableControls, which runs with each Load, leaves
    // these two rows disabled.
    chkS[i]->setEnabled(false);
    chkF[i]->setEnabled(false);
    // A click is the user's change; a value set while filling is not.
    connect(chkG[i], &QCheckBox::clicked, this, [this, i] { chkG_Click(i); });
  }
  chkSync = MakeBox(this, QStringLiteral("chkSync"), 2520, 1320);
  chkSyncLabel = MakeLabel(this, QStringLiteral("chkSyncLabel"), QStringLiteral("Label9"), QRect(2760, 1320, 700, 255));
  chkFreeze = MakeBox(this, QStringLiteral("chkFreeze"), 3480, 1320);
  chkFreezeLabel =
      MakeLabel(this, QStringLiteral("chkFreezeLabel"), QStringLiteral("Label10"), QRect(3720, 1320, 900, 255));
  auto button = [this](const char* name, const char* text, int x) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(TwipsToPixels(QRect(x, 1800, 975, 375)));
    return b;
  };
  cmdOK = button("cmdOK", "OK", 120);
  cmdCancel = button("cmdCancel", "Cancel", 6240);
  cmdHelp = button("cmdHelp", "Help", 7320);
  cmdOK->setDefault(true);
  connect(cmdOK, &QPushButton::clicked, this, &SlaveGroupForm::cmdOK_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &SlaveGroupForm::cmdCancel_Click);
  connect(cmdHelp, &QPushButton::clicked, this, &SlaveGroupForm::cmdHelp_Click);
  // Chains the Tab key through the group boxes 1 to 8, then OK, Cancel and Help.
  QWidget* previous = chkG[0];
  for (int i = 1; i < 8; ++i) {
    setTabOrder(previous, chkG[i]);
    previous = chkG[i];
  }
  setTabOrder(previous, cmdOK);
  setTabOrder(cmdOK, cmdCancel);
  setTabOrder(cmdCancel, cmdHelp);

  // Form_Load: the help topic of the dialog, its boxes and buttons.
  HelpService::SetHelpContextID(this, kGroupHelpContext);
  // Has to follow the creation of the boxes, since findChildren finds just those that exist by
  // now: three rows of eight plus chkSync and chkFreeze, 26 in all.
  for (QCheckBox* box : findChildren<QCheckBox*>()) HelpService::SetHelpContextID(box, kGroupHelpContext);
  for (QPushButton* b : {cmdOK, cmdCancel, cmdHelp}) HelpService::SetHelpContextID(b, kGroupHelpContext);
  HelpService::InstallContextHelp(this);
}

// Works in twips throughout. With the main window at left 6000, a catalog at 0 of width 3000, a
// dialog width of 8460 and a screen width of 15360, left starts as 9200; 9200 + 8460 passes the
// screen, so it becomes 15360 - 8460 - 100 = 6800.
QPoint SlaveGroupForm::Placement(const QRect& main, int catalogLeft, int catalogWidth, int dialogWidth,
                                 int screenWidth) {
  const int top = main.top() + 1000;
  int left = main.left() + catalogLeft + catalogWidth + 200;
  if (left + dialogWidth > screenWidth) left = screenWidth - dialogWidth - 100;
  return {left, top};
}

void SlaveGroupForm::Load(int16_t PBNo, int16_t SlaveAddress, const QString& SlaveName, int16_t Sync, int16_t Freeze,
                          bool Changeable) {
  // Comes first because EnableControls reads it; likewise SetLanguage has to run before the window
  // title is put together from captionPrefix_.
  isReadOnly_ = !Changeable;
  EnableControls();
  SetLanguage();
  const TreLLAN* main = TreLLAN::Instance();
  if (main != nullptr) {
    const QPixmap logo(main->LogoPath);
    if (!logo.isNull()) setWindowIcon(QIcon(logo));
  }
  pbNumber_ = PBNo;
  slave_ = DialogSlave(PBNo, SlaveAddress);
  setWindowTitle(captionPrefix_ + QLatin1Char(' ') + ReadableBeginning(SlaveName));

  // Clearing first means that a failed read or an answer with too few fields leaves empty boxes,
  // not the ticks of a slave loaded earlier.
  for (QCheckBox* box : chkS) box->setChecked(false);
  for (QCheckBox* box : chkF) box->setChecked(false);
  for (QCheckBox* box : chkG) box->setChecked(false);
  if (const auto sync = ReadMasterProperty(pbNumber_, PBMASTER_GROUP_SYNC)) {
    if (const auto fields = EightFlags(*sync)) ShowFlags(chkS, *fields);
  }
  if (const auto freeze = ReadMasterProperty(pbNumber_, PBMASTER_GROUP_FREEZE)) {
    if (const auto fields = EightFlags(*freeze)) ShowFlags(chkF, *fields);
  }
  originalGroupSet_.clear();
  // A slave that cannot be selected is read as a failed read: nothing to
  // show, nothing for Cancel to write back.
  const std::optional<QString> set = slave_.Select() ? ReadSlaveProperty(SLAVE_GROUP_IDENT) : std::nullopt;
  if (set) {
    // The text is kept as read even when it has too few fields to be shown, so cancelling can
    // return exactly what the engine gave.
    originalGroupSet_ = *set;
    if (const auto fields = EightFlags(*set)) ShowFlags(chkG, *fields);
  }
  // These two come from the caller's arguments, not from an engine read; any value other than 0
  // ticks the box.
  chkSync->setChecked(Sync != 0);
  chkFreeze->setChecked(Freeze != 0);
  // A name of up to 20 characters is shown whole; one of 24 becomes its first 20 characters and
  // "..", with the full name passed along as well.
  ShowCutText(lblSlave, SlaveName.size() <= 20 ? SlaveName : SlaveName.left(20) + QStringLiteral(".."), SlaveName);

  if (main != nullptr) {
    const QRect frame = main->frameGeometry();
    // Qt gives the frame in pixels while Placement calculates in twips, so the values are
    // converted here and the resulting point is converted back for move.
    const QRect mainTwips(PixelsToTwips(frame.left()), PixelsToTwips(frame.top()), PixelsToTwips(frame.width()),
                          PixelsToTwips(frame.height()));
    // A hidden or absent catalog counts as zero width, which puts the dialog 200 twips right of
    // the main window's left edge.
    int catalogLeft = 0, catalogWidth = 0;
    if (main->GSDPicture != nullptr && main->GSDPicture->isVisible()) {
      catalogLeft = PixelsToTwips(main->GSDPicture->x());
      catalogWidth = PixelsToTwips(main->GSDPicture->width());
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the width is taken as 1048576 twips, large enough that the right edge does
    // not normally shift the dialog.
    const int screenWidth = screen ? PixelsToTwips(screen->size().width()) : 1 << 20;
    move(TwipsToPixels(Placement(mainTwips, catalogLeft, catalogWidth, PixelsToTwips(width()), screenWidth)));
  }
}

QString SlaveGroupForm::GetDataFromMainForm(int16_t PBNo, int16_t SlaveAddress, const QString& SlaveName, int16_t Sync,
                                            int16_t Freeze, bool Changeable) {
  Load(PBNo, SlaveAddress, SlaveName, Sync, Freeze, Changeable);
  const QString result = originalGroupSet_;
  // Blocks until the dialog closes. Its result code is dropped, so the returned text does not tell
  // the caller whether OK or Cancel was chosen.
  exec();
  return result;
}

void SlaveGroupForm::EnableControls() {
  chkSync->setEnabled(false);
  chkFreeze->setEnabled(false);
  for (QCheckBox* box : chkG) box->setEnabled(!isReadOnly_);
}

void SlaveGroupForm::SetLanguage() {
  SetCaption(lblGroup, "/GroupOverviewForm/Group");
  for (int i = 0; i < 8; ++i) {
    if (const auto text = Lng(QStringLiteral("/No%1").arg(i + 1))) Label[i]->setText(*text);
  }
  SetCaption(lblSync, "/Sync");
  SetCaption(lblFreeze, "/Freeze");
  SetCaption(chkSyncLabel, "/Sync");
  SetCaption(chkFreezeLabel, "/Freeze");
  SetCaption(cmdOK, "/CmdOk");
  SetCaption(cmdCancel, "/CmdCancel");
  SetCaption(cmdHelp, "/CmdHelp");
  if (const auto text = Lng(QStringLiteral("/TitelGroupsForSlaves"))) captionPrefix_ = *text;
}

// Sends the state of all eight boxes, not just the one that changed. The read-only test stands
// before Select so that a read-only dialog does not move the engine's current slave here. An
// engine exception returns false without a message from this method; other refusals are reported.
bool SlaveGroupForm::SetGroupForSlave() {
  if (isReadOnly_ || !slave_.Select()) return false;
  QList<bool> ticks;
  for (QCheckBox* box : chkG) ticks.append(box->isChecked());
  const int32_t rc = WriteSlaveProperty(SLAVE_GROUP_IDENT, JoinFlags(ticks));
  if (rc >= 0) return true;
  if (rc != PBCORE_ERR_ENGINE_EXCEPTION) ErrorDef_RefusalMessage(rc, QString::fromLatin1(kGroupWriteLocation));
  return false;
}

void SlaveGroupForm::chkG_Click(int i) {
  // Qt emits clicked after the box has toggled, so the new state is what gets sent. Putting a
  // refused box back with setChecked emits no further clicked and thus causes no second write.
  groupWriteResult_ = SetGroupForSlave();
  // The engine keeps its previous set: a refused tick or untick goes back,
  // so that the boxes show the groups the station is in.
  if (!groupWriteResult_ && !isReadOnly_) chkG[i]->setChecked(!chkG[i]->isChecked());
}

// Sends the stored text itself instead of joining the ticks again, so fields the boxes do not show
// return unchanged. With nothing stored it returns before selecting the slave.
void SlaveGroupForm::WriteBack() {
  if (originalGroupSet_.isEmpty() || !slave_.Select()) return;
  const int32_t rc = WriteSlaveProperty(SLAVE_GROUP_IDENT, originalGroupSet_);
  if (rc < 0 && rc != PBCORE_ERR_ENGINE_EXCEPTION)
    ErrorDef_RefusalMessage(rc, QString::fromLatin1(kGroupWriteLocation));
}

// Sends the ticks once more and closes whatever the outcome; groupWriteResult_ still holds the
// result of the last box click.
void SlaveGroupForm::cmdOK_Click() {
  SetGroupForSlave();
  Done(QDialog::Accepted);
}

void SlaveGroupForm::cmdCancel_Click() {
  WriteBack();
  Done(QDialog::Rejected);
}

void SlaveGroupForm::reject() {
  cmdCancel_Click();
}

// Goes straight to QDialog::done. Calling reject() from here would lead back through
// cmdCancel_Click to this method without end.
void SlaveGroupForm::Done(int result) {
  QDialog::done(result);
}

void SlaveGroupForm::cmdHelp_Click() {
  HelpService::Show(this, kGroupHelpContext);
}

void SlaveGroupForm::showEvent(QShowEvent* event) {
  WindowRegistry::Instance().Add(this);
  QDialog::showEvent(event);
}

void SlaveGroupForm::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter painter(this);
  painter.setPen(QColor(128, 128, 128));
  auto line = [&painter](int x1, int y1, int x2, int y2) {
    painter.drawLine(TwipsToPixels(QPoint(x1, y1)), TwipsToPixels(QPoint(x2, y2)));
  };
  line(120, 360, 8400, 360);
  line(120, 1200, 8400, 1200);
  // The separators stand 120 twips left of the box columns, 4560 against 4680 for the first. They
  // end at 1680, above the buttons at 1800; the fourth, at x = 6000, ends at 1560.
  for (int i = 0; i < 8; ++i) line(4560 + 480 * i, 120, 4560 + 480 * i, i == 3 ? 1560 : 1680);
}
