// Text that does not fit where it is shown is cut, and the whole text shows
// on hover. A label whose text the window cuts to a number of characters
// keeps that cut, takes the width the cut text needs (so that no further
// letter or its ".." is clipped away) and has the whole text as tool tip; a
// list cell too narrow for its text shows the whole text as tool tip. Both
// show the text exactly as written.
#pragma once

#include <QString>

class QAbstractItemView;
class QLabel;
class QModelIndex;

// Shows `shown` (the window's cut of `whole`) as plain text, widens the label
// to the width the cut text needs (never narrows it) and gives it the whole
// text as tool tip. A blank whole text gives no tool tip.
void ShowCutText(QLabel* label, const QString& shown, const QString& whole);

// From now on a cell of the view whose text is wider than the cell shows its
// whole text as tool tip on hover; a cell that shows all of its text shows
// none (unless it has a tool tip of its own).
void ShowCutCellsWhole(QAbstractItemView* view);

// The whole text of the cell (its readable beginning, for a text of
// megabytes) when the cell cuts it, else an empty text.
QString CutCellText(const QAbstractItemView* view, const QModelIndex& index);

// From now on the view paints and measures only the readable beginning of
// each cell's text (see ReadableBeginning); the model keeps the whole text
// for the commands that read it. For views whose cells hold names or texts
// of a project or GSD file, which may be megabytes long. A cell that cuts
// its text shows it whole on hover, as ShowCutCellsWhole makes it.
void ShowReadableCells(QAbstractItemView* view);
