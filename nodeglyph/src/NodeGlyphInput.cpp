// How mouse, keyboard, focus and drag actions on the station picture's children reach the host as signals.
//
// Every child's input passes through one router, so that each action raises at most one signal and never reaches
// the host twice (once from the child and again from the widget it propagates to).
#include <algorithm>
#include <utility>

#include <QApplication>
#include <QDrag>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTextDocument>
#include <QToolTip>

#include "GlyphInput.h"
#include "GlyphParts.h"
#include "NodeGlyph.h"

using nodeglyph::buttonMask;
using nodeglyph::shiftMask;

namespace {

// The longest line of a tool tip shown unwrapped.
constexpr qsizetype kWrappedToolTipLine = 80;

QPointF toTwips(const QMouseEvent* event) {
  return event->position() * NodeGlyph::kTwipsPerPixel;
}

}  // namespace

bool NodeGlyph::event(QEvent* event) {
  if (route(Part::Surface, this, event)) return true;
  return QWidget::event(event);
}

bool NodeGlyph::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_picture1) return route(Part::Picture1, m_picture1, event);
  if (watched == m_picProfibus) return route(Part::PicProfibus, m_picProfibus, event);
  if (watched == m_title) return route(Part::Title, m_title, event);
  if (watched == m_icon) return route(Part::Icon, m_icon, event);
  return QWidget::eventFilter(watched, event);
}

QWidget* NodeGlyph::widgetOf(Part part) const {
  switch (part) {
    case Part::Picture1:
      return m_picture1;
    case Part::PicProfibus:
      return m_picProfibus;
    case Part::Title:
      return m_title;
    case Part::Icon:
      return m_icon;
    case Part::Surface:
      break;
  }
  return const_cast<NodeGlyph*>(this);
}

int NodeGlyph::dragModeOf(Part part) const {
  switch (part) {
    case Part::PicProfibus:
      return m_dragModeInner;
    case Part::Title:
      return m_dragModeTitle;
    case Part::Icon:
      return m_dragModeIcon;
    default:
      return 0;
  }
}

// Returns true when the event is used up here.
bool NodeGlyph::route(Part part, QWidget* widget, QEvent* event) {
  const bool keyTarget = part == Part::Surface || part == Part::PicProfibus;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      return mousePressed(part, static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonDblClick:
      return mouseDoubleClicked(part, static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
      return mouseReleased(part, widget, static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove:
      return mouseMoved(part, static_cast<QMouseEvent*>(event));
    case QEvent::KeyPress: {
      if (!keyTarget) return false;
      // Presses raise no KeyDown, only the Qt-typed KeyPressed, and they are the picture's: they must not run the
      // host's own key handlers. Tab and Backtab still move the focus.
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) return false;
      emit KeyPressed(*key);
      event->accept();
      return true;
    }
    case QEvent::KeyRelease: {
      if (!keyTarget) return false;
      const auto* key = static_cast<QKeyEvent*>(event);
      // A held key repeats its release in Qt; the host hears one release when the key really goes up.
      if (!key->isAutoRepeat()) {
        emit KeyUp(nodeglyph::virtualKeyCode(*key), shiftMask(key->modifiers()));
        emit KeyReleased(*key);
      }
      event->accept();
      return true;
    }
    case QEvent::ToolTip: {
      const QString tip = widget->toolTip();
      if (tip.isEmpty()) {
        if (part == Part::Surface) return false;
        // A child without a tool tip of its own shows none, rather than the host's: the children get that one only
        // when the pointer crosses the control surface.
        QToolTip::hideText();
        return true;
      }
      // Tool tips are station titles, and what the host says below them: shown as they stand, never as markup,
      // each line on one line (a converted paragraph was wrapped after a word or two). Only a text Qt would take
      // for markup needs escaping; a line too long for the screen is wrapped at the tool tip's width.
      const QStringList lines = tip.split(QLatin1Char('\n'));
      const bool wide = std::any_of(lines.begin(), lines.end(),
                                    [](const QString& line) { return line.size() > kWrappedToolTipLine; });
      const QString shown = wide || Qt::mightBeRichText(tip)
                                ? QStringLiteral("<p style='white-space:%1'>")
                                          .arg(wide ? QStringLiteral("pre-wrap") : QStringLiteral("pre")) +
                                      tip.toHtmlEscaped() + QStringLiteral("</p>")
                                : tip;
      QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), shown, widget, widget->rect());
      return true;
    }
    case QEvent::FocusIn: {
      showFocusMark();
      if (!m_focusInside) {
        m_focusInside = true;
        emit GotFocus(static_cast<QFocusEvent*>(event)->reason());
      }
      return false;
    }
    case QEvent::FocusOut:
      focusLeft(event);
      showFocusMark();
      return false;
    default:
      return false;
  }
}

bool NodeGlyph::mousePressed(Part part, QMouseEvent* event) {
  m_clickSuppressed = false;
  m_dragArmed = false;
  if (part == Part::Picture1) return true;  // the frame band raises nothing
  if (event->button() == Qt::LeftButton && dragModeOf(part) == 1) {
    m_dragArmed = true;
    m_dragPart = part;
    m_dragOrigin = event->position();
  }
  const QPointF at = toTwips(event);
  emit MouseDown(buttonMask(event->button()), shiftMask(event->modifiers()), float(at.x()), float(at.y()));
  return true;
}

bool NodeGlyph::mouseDoubleClicked(Part part, QMouseEvent* event) {
  if (part == Part::Picture1) return true;
  // Only the left button double-clicks; a quick second press of another button is a plain press.
  if (event->button() != Qt::LeftButton) return mousePressed(part, event);
  m_dragArmed = false;
  m_clickSuppressed = true;
  emit DblClick();
  return true;
}

bool NodeGlyph::mouseReleased(Part part, QWidget* widget, QMouseEvent* event) {
  m_dragArmed = false;
  if (part == Part::Picture1) return true;
  const bool clickSuppressed = std::exchange(m_clickSuppressed, false);
  const QPointF at = toTwips(event);
  QPointer<NodeGlyph> self(this);
  QPointer<QWidget> target(widget);
  emit MouseUp(buttonMask(event->button()), shiftMask(event->modifiers()), float(at.x()), float(at.y()));
  if (!self || !target) return true;
  // A click is a press and a release of the left or right button on the same element.
  const bool clickButton = event->button() == Qt::LeftButton || event->button() == Qt::RightButton;
  if (!clickSuppressed && clickButton && QRectF(target->rect()).contains(event->position())) emit Click();
  return true;
}

bool NodeGlyph::mouseMoved(Part part, QMouseEvent* event) {
  const QPointF at = toTwips(event);
  const int buttons = buttonMask(event->buttons());
  const int shift = shiftMask(event->modifiers());
  QPointer<NodeGlyph> self(this);
  switch (part) {
    case Part::Title:
      emit MakeToolTip();
      break;
    case Part::PicProfibus:
    case Part::Picture1:
      emit RemoveToolTip();
      break;
    case Part::Icon:
      emit MouseMove(buttons, shift, float(at.x()), float(at.y()));
      break;
    case Part::Surface:
      emit MouseMove(buttons, shift, float(at.x()), float(at.y()));
      // The host's tool tip becomes the children's own once the pointer crosses the uncovered margin.
      if (self) setToolTipText(toolTip());
      break;
  }
  if (!self) return true;
  if (m_dragArmed && part == m_dragPart && (event->buttons() & Qt::LeftButton) &&
      (event->position() - m_dragOrigin).manhattanLength() >= QApplication::startDragDistance()) {
    m_dragArmed = false;
    startDrag(part);
  }
  return true;
}

void NodeGlyph::focusLeft(QEvent* event) {
  const auto reason = static_cast<QFocusEvent*>(event)->reason();
  // Focus that leaves with the window or for a popup comes back to the same place.
  if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
  QWidget* now = QApplication::focusWidget();
  if (now == this || (now && isAncestorOf(now))) return;
  m_focusInside = false;
}

void NodeGlyph::startDrag(Part part) {
  QWidget* source = widgetOf(part);
  auto* data = new QMimeData;
  int allowed = Qt::CopyAction | Qt::MoveAction;
  QPointer<NodeGlyph> self(this);
  emit OLEStartDrag(data, &allowed);
  const auto actions = Qt::DropActions(allowed & (Qt::CopyAction | Qt::MoveAction));
  if (!self || !actions) {
    delete data;
    return;
  }
  auto* drag = new QDrag(source);
  drag->setMimeData(data);
  runDrag(drag, actions);
}

Qt::DropAction NodeGlyph::runDrag(QDrag* drag, Qt::DropActions allowed) {
  // Qt deletes the drag object once the drag is over.
  return drag->exec(allowed);
}

void NodeGlyph::OLEDrag() {
  QPointer<NodeGlyph> self(this);
  for (Part part : {Part::PicProfibus, Part::Title, Part::Icon}) {
    startDrag(part);
    if (!self) return;
  }
}
