/*
 * Gathers paths and geometry from the main window, builds a fixed-size box from them and runs it
 * modally. The constructor gives the controls their design texts, then Form_Load overwrites what
 * the language documents, the settings and the engine can supply. Sizes are fitted once the texts
 * are final, and the box is placed last. Positions are computed in twips and turned into pixels
 * when applied to a widget.
 */
#include "dialogs/AboutForm.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "mainwindow/TreLLAN.h"
#include "services/AppGlobals.h"
#include "services/Conversions.h"
#include "services/Help.h"
#include "services/PbCore.h"
#include "services/TrellanXml.h"

namespace {

constexpr int kAboutHelpContext = 117;
// The link library's version is read from its fixed file name in the program
// folder, whatever library the settings name for the connection.
const char* const kLinkLibraryFile = "/libqvmlink.so";

QRect ToTwips(const QRect& pixels) {
  return {PixelsToTwips(pixels.left()), PixelsToTwips(pixels.top()), PixelsToTwips(pixels.width()),
          PixelsToTwips(pixels.height())};
}

// The version text the engine reads from a file ("" asks for the running
// program's own).
std::optional<QString> VersionOf(const QString& file) {
  // The engine object is shared: the call leaves its status in RetVal() and its answer in the
  // transfer text, so both are read here before another engine call. On a negative status the
  // caller leaves its label as it was.
  PbCore& core = PbCore::Instance();
  core.PBCORE_GetVersionInfoForDLL(file);
  if (core.RetVal() < 0) return std::nullopt;
  return core.TransferText();
}

}  // namespace

AboutContext AboutContext::FromMainWindow() {
  AboutContext context;
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    context.screenTwips = QSize(PixelsToTwips(screen->size().width()), PixelsToTwips(screen->size().height()));
  // Without a main window the rectangle stays default-built and so invalid, which makes Form_Load
  // skip the placing.
  if (TreLLAN* main = TreLLAN::Instance()) {
    context.logoPath = main->LogoPath;
    context.appPath = main->AppPath;
    context.mainWindowTwips = ToTwips(main->frameGeometry());
  } else {
    context.appPath = ProgramFolder();
  }
  return context;
}

QPoint AboutBoxPosition(const QRect& main, const QSize& box, const QSize& screen) {
  int top = (main.top() + main.height()) / 2 + main.top() - box.height() / 2;
  if (top < 0) top = 0;
  if (top + box.height() > screen.height()) top = screen.height() - box.height() - 100;
  // With main left 6000 and width 9000, a box 7560 wide gets 7500 + 6000 - 3780 = 9720. On a
  // screen 15360 wide it would end at 17280, so left becomes 15360 - 7560 - 100 = 7700.
  int left = (main.left() + main.width()) / 2 + main.left() - box.width() / 2;
  if (left + box.width() > screen.width()) left = screen.width() - box.width() - 100;
  return {left, top};
}

AboutForm::AboutForm(const AboutContext& context, QWidget* parent) : QDialog(parent), context_(context) {
  setObjectName(QStringLiteral("AboutForm"));
  // The box is deleted once closed, so it must be created with new, and a pointer to it is dead
  // after exec() returns.
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(TwipsToPixels(QSize(7560, 5415)));
  Image1 = MakeLabel("Image1", QString(), QRect(0, 0, 7572, 3852));
  Image1->setScaledContents(true);
  lblVersion = MakeLabel("lblVersion", QStringLiteral("Version: "), QRect(120, 4320, 615, 195));
  lblVersionValue = MakeLabel("lblVersionValue", QString(), QRect(2040, 4320, 1200, 195));
  lblVersionQVMLINK =
      MakeLabel("lblVersionQVMLINK", QStringLiteral("QVMLINK.Dll-Version:"), QRect(120, 4680, 1515, 195));
  lvlQVMLINKVersionNumber = MakeLabel("lvlQVMLINKVersionNumber", QString(), QRect(2040, 4680, 1335, 255));
  lblPbcoreVersion = MakeLabel("lblPbcoreVersion", QStringLiteral("PBCORE.DLL-Version:"), QRect(120, 5040, 1815, 255));
  lblPbcoreVersionValue = MakeLabel("lblPbcoreVersionValue", QString(), QRect(2040, 5040, 4215, 255));
  cmdOK = new QPushButton(QStringLiteral("OK"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdOK->setGeometry(TwipsToPixels(QRect(6300, 4920, 1095, 375)));
  cmdOK->setDefault(true);
  connect(cmdOK, &QPushButton::clicked, this, &AboutForm::cmdOK_Click);
  // Comes last because it dereferences the controls made above.
  Form_Load();
}

QLabel* AboutForm::MakeLabel(const char* name, const QString& caption, const QRect& twips) {
  auto* label = new QLabel(caption, this);
  label->setObjectName(QLatin1String(name));
  label->setGeometry(TwipsToPixels(twips));
  return label;
}

void AboutForm::Form_Load() {
  // Each step stands alone: what cannot be read keeps the design's text.
  const QPixmap logo(context_.logoPath);
  if (!logo.isNull()) setWindowIcon(QIcon(logo));
  HelpService::SetHelpContextID(this, kAboutHelpContext);
  HelpService::SetHelpContextID(cmdOK, kAboutHelpContext);
  HelpService::InstallContextHelp(this);

  if (auto t = Lng(QStringLiteral("/About/AboutTitel"))) setWindowTitle(*t);
  if (auto t = Lng(QStringLiteral("/About/Version"))) lblVersion->setText(*t);
  if (auto t = Lng(QStringLiteral("/About/VersionQVMLINK"))) lblVersionQVMLINK->setText(*t);
  if (auto t = Lng(QStringLiteral("/About/RQVersion"))) lblPbcoreVersion->setText(*t);
  if (auto t = Lng(QStringLiteral("/CmdOk"))) cmdOK->setText(*t);

  if (auto splash = Setting(QStringLiteral("SplashScreen"))) {
    // The parts are joined without a separator, so the setting has to bring its own leading slash,
    // as kLinkLibraryFile does.
    const QPixmap picture(context_.appPath + *splash);
    if (!picture.isNull()) Image1->setPixmap(picture);
  }
  // The picture spans the box above the version lines.
  const int pictureWidth = PixelsToTwips(width()) - 80;
  // Moving lblVersion also resizes the picture: its top at 4320 twips leaves a height of about
  // 4220.
  const int pictureHeight = PixelsToTwips(lblVersion->y()) - 100;
  Image1->setGeometry(
      TwipsToPixels(QRect(PixelsToTwips(Image1->x()), PixelsToTwips(Image1->y()), pictureWidth, pictureHeight)));

  // Runs after the language text so that the setting wins, and before the fitting below so that
  // the width suits the final caption.
  if (auto t = Setting(QStringLiteral("LblVersionQVMLINK"))) lblVersionQVMLINK->setText(*t);

  if (auto v = VersionOf(QString())) lblVersionValue->setText(*v);
  if (auto v = VersionOf(context_.appPath + QLatin1String(kLinkLibraryFile))) lvlQVMLINKVersionNumber->setText(*v);
  lblPbcoreVersionValue->setText(Globals().EngineVersion);

  // The captions take the room their text needs in this font, up to the
  // value column, so that no caption is cut.
  for (QLabel* caption : {lblVersion, lblVersionQVMLINK, lblPbcoreVersion}) {
    const int room = lblVersionValue->x() - caption->x();
    // The upper bound is never below the current width, since std::clamp needs low <= high. For
    // lblVersion the room is about 2040 - 120 = 1920 twips: a short text keeps the design's 615, a
    // long one stops at 1920.
    caption->resize(std::clamp(caption->sizeHint().width(), caption->width(), std::max(room, caption->width())),
                    caption->height());
  }
  // Two of the design's lines are lower than this font's letters with their
  // descenders ("qvmlink" lost the tails of its q and y).
  for (QLabel* line : {lblVersion, lblVersionValue, lblVersionQVMLINK, lvlQVMLINKVersionNumber, lblPbcoreVersion,
                       lblPbcoreVersionValue})
    line->resize(line->width(), std::max(line->height(), line->sizeHint().height()));

  // A variant of 99 still shows the link library's line; from 100 up caption and value are both
  // hidden, though already filled.
  const bool showLink = Globals().OemVariant < 100;
  lblVersionQVMLINK->setVisible(showLink);
  lvlQVMLINKVersionNumber->setVisible(showLink);

  if (context_.mainWindowTwips.isValid() && context_.screenTwips.isValid()) {
    positionTwips_ = AboutBoxPosition(context_.mainWindowTwips, QSize(PixelsToTwips(width()), PixelsToTwips(height())),
                                      context_.screenTwips);
    move(TwipsToPixels(positionTwips_));
  }
}

void AboutForm::cmdOK_Click() {
  close();
}

void AboutForm::ShowModal(QWidget* owner) {
  auto* box = new AboutForm(AboutContext::FromMainWindow(), owner);
  box->exec();
}
