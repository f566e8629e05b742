// A window's own destructor runs before QWidget's, and QWidget's deletes the
// child widgets: deleting the focused one moves the focus, which sends focus
// events and the application's focusChanged signal, and children emit their
// own signals as they go. By then the window's members are gone, so its event
// filters, its slots and the filters of its helper objects must not run.
// Called first in a window's destructor, DetachWindow takes them all away.
#pragma once

class QWidget;

// Removes the event filters that the window and its helper objects (its
// children that are no widgets) installed on the window's children and on
// the application, and disconnects the signals of the application and of
// the window's children from the window and its helper objects.
void DetachWindow(QWidget* window);

// The same for a part of the window that is deleted while the window lives
// on (controls built anew): the part and everything in it no longer reach the
// window or its helpers, neither through filters nor through signals.
void DetachWindowPart(QWidget* part, QWidget* window);
