// The keys of a bus view's controls (the canvas, its station pictures, the
// station list and the module list) as the view's commands.
//
// A key's command is decided by its press, with the modifiers held at that
// moment, in the same way in every control: Ctrl+V pastes also when Ctrl is
// let go before V (as quick typing and xdotool do), and Ctrl+Shift+C is no
// Copy. The handlers that act when the key comes up take the decision of
// that press; a key that went down in another control acts on nothing here.
#pragma once

#include <QKeySequence>
#include <Qt>

#include <functional>
#include <map>

class QKeyEvent;

enum class BusViewKey {
  None,
  Open,             // Enter (main or keypad)
  Delete,           // the Delete key, whatever the modifiers, unless they make it the platform's Cut
  Copy,             // the platform's Copy (Ctrl+C)
  Cut,              // the platform's Cut (Ctrl+X)
  Paste,            // the platform's Paste (Ctrl+V)
  NextStation,      // Ctrl+D
  PreviousStation,  // Ctrl+Shift+D
  ToCatalog,        // Ctrl+G: the focus to the device catalog
  ToLists,          // Ctrl+L: the focus to the list below the graphic
  ToGraphic,        // Ctrl+B: the focus to the canvas
};

struct KeyStroke {
  BusViewKey command = BusViewKey::None;
  // The key itself (the arrows scroll the canvas) and the modifiers held
  // when it went down, without the keypad's flag.
  Qt::Key key = Qt::Key_unknown;
  Qt::KeyboardModifiers modifiers = Qt::NoModifier;

  static KeyStroke Of(const QKeyEvent& press);
  // Whether a press is one of the platform's standard keys, as
  // QKeyEvent::matches answers; a test stands in for another platform's
  // key bindings with it.
  using StandardKeyMatch = std::function<bool(const QKeyEvent& press, QKeySequence::StandardKey key)>;
  static KeyStroke Of(const QKeyEvent& press, const StandardKeyMatch& matches);
  // Enter with Ctrl alone opens the properties rather than the online view
  // in monitor mode; Alt alone lets the canvas's commands act while another
  // control has the focus.
  bool CtrlAlone() const { return modifiers == Qt::ControlModifier; }
  bool AltAlone() const { return modifiers == Qt::AltModifier; }
  // A press that a list must not handle itself (the list would put the
  // row's text on the clipboard for Copy).
  bool IsCommand() const { return command != BusViewKey::None; }
};

// Carries each key's stroke from its press to its release, for one control.
class PressedKeys {
 public:
  // The stroke of a press; the repeated presses of a held key keep the
  // stroke of its first press.
  KeyStroke Press(const QKeyEvent& press);
  // The stroke with which the released key went down in this control; an
  // empty stroke (no command) for a key pressed elsewhere.
  KeyStroke Release(const QKeyEvent& release);
  // Whether the released key went down in this control: the Enter that
  // chose a popup's command comes up wherever the focus went after it.
  bool WentDownHere(const QKeyEvent& release) const { return down_.count(Identity(release)) != 0; }
  // The control lost the focus: a key that comes up later went down
  // somewhere else as far as this control knows.
  void Forget() { down_.clear(); }

 private:
  static int Identity(const QKeyEvent& event);

  std::map<int, KeyStroke> down_;
};
