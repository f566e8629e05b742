#include "busview/BusViewKeys.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace {

// The modifiers that tell one command from another: the keypad's and the
// layout group's flags say where a key is, not what it means.
Qt::KeyboardModifiers CommandModifiers(const QKeyEvent& event) {
  return event.modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
}

BusViewKey CommandOf(const QKeyEvent& press, const KeyStroke::StandardKeyMatch& matches) {
  const int key = press.key();
  const Qt::KeyboardModifiers modifiers = CommandModifiers(press);
  if (key == Qt::Key_Return || key == Qt::Key_Enter) return BusViewKey::Open;

  // The view's own Ctrl keys come before the platform's standard keys: on
  // X11 the standard Delete also names Ctrl+D (an editor's delete-forward),
  // which here steps to the next station and must never delete one.
  if (key == Qt::Key_D && modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) return BusViewKey::PreviousStation;
  if (modifiers == Qt::ControlModifier) {
    switch (key) {
      case Qt::Key_D:
        return BusViewKey::NextStation;
      case Qt::Key_G:
        return BusViewKey::ToCatalog;
      case Qt::Key_L:
        return BusViewKey::ToLists;
      case Qt::Key_B:
        return BusViewKey::ToGraphic;
      default:
        break;
    }
  }

  // The platform's clipboard keys next: Shift+Delete is Cut there.
  if (matches(press, QKeySequence::Cut)) return BusViewKey::Cut;
  if (matches(press, QKeySequence::Copy)) return BusViewKey::Copy;
  if (matches(press, QKeySequence::Paste)) return BusViewKey::Paste;
  // Delete removes the station or module whatever else is held.
  if (matches(press, QKeySequence::Delete) || key == Qt::Key_Delete) return BusViewKey::Delete;
  return BusViewKey::None;
}

}  // namespace

KeyStroke KeyStroke::Of(const QKeyEvent& press) {
  return Of(press, [](const QKeyEvent& event, QKeySequence::StandardKey standard) { return event.matches(standard); });
}

KeyStroke KeyStroke::Of(const QKeyEvent& press, const StandardKeyMatch& matches) {
  KeyStroke stroke;
  stroke.command = CommandOf(press, matches);
  stroke.key = static_cast<Qt::Key>(press.key());
  stroke.modifiers = CommandModifiers(press);
  return stroke;
}

int PressedKeys::Identity(const QKeyEvent& event) {
  // The key as the keyboard knows it: a symbol key may report another Qt key
  // when Shift goes up before it. Events made in code have no scan code.
  return event.nativeScanCode() != 0 ? static_cast<int>(event.nativeScanCode()) : event.key();
}

KeyStroke PressedKeys::Press(const QKeyEvent& press) {
  const int identity = Identity(press);
  if (press.isAutoRepeat()) {
    if (const auto held = down_.find(identity); held != down_.end()) return held->second;
  }
  const KeyStroke stroke = KeyStroke::Of(press);
  down_[identity] = stroke;
  return stroke;
}

KeyStroke PressedKeys::Release(const QKeyEvent& release) {
  const auto pressed = down_.find(Identity(release));
  if (pressed == down_.end()) {
    KeyStroke elsewhere;
    elsewhere.key = static_cast<Qt::Key>(release.key());
    elsewhere.modifiers = CommandModifiers(release);
    return elsewhere;
  }
  const KeyStroke stroke = pressed->second;
  down_.erase(pressed);
  return stroke;
}
