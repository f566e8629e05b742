/* The path selection dialog of the simulated router. The router itself stays
 * free of any toolkit, like the maker's library it stands for; it loads this
 * companion library (libzeptprtrui.so, beside itself) only when it is asked to
 * let the user choose and a Qt application runs in the process. */
#ifndef ZEPPATHDIALOG_H
#define ZEPPATHDIALOG_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZEP_PATH_DIALOG_LIBRARY "libzeptprtrui.so"

/* One path the dialog offers. `name` is the configured name (Latin-1). */
typedef struct ZepDialogPath {
  int32_t id;
  uint32_t type; /* 1 serial, 2 driver */
  const char* name;
} ZepDialogPath;

/* What became of the dialog. */
enum ZepPathDialogResult {
  ZEP_PATH_DIALOG_OK = 0,        /* the user chose; the identifier is written */
  ZEP_PATH_DIALOG_CANCELLED = 1, /* the user cancelled; nothing is written */
  ZEP_PATH_DIALOG_NOT_SHOWN = 2, /* no widget application (or nothing to offer) */
  ZEP_PATH_DIALOG_GUI_BUSY = 3   /* called off the GUI thread, which did not take it up in time */
};

/* Shows the paths with `preselected` (an identifier among them) selected and
 * waits until the user closes the dialog. On the GUI thread it runs modal
 * there; from any other thread it is handed to the GUI thread and the caller
 * waits. Should the GUI thread not start it within `guiWaitMs` (it may itself
 * be waiting for the caller), the caller gives up with ZEP_PATH_DIALOG_GUI_BUSY
 * rather than wait for ever. */
typedef int32_t (*ZepPathDialog_Run_t)(const ZepDialogPath* paths, int32_t count, int32_t preselected,
                                       int32_t* chosenId, uint32_t guiWaitMs);

#ifdef __cplusplus
}
#endif

#endif
