/* pbcore: the Trellan engine. Plain C interface (C11 or C++).
 *
 * pbcore-interface.md beside this header is the reference a client needs: the
 * set-up text and the calling order, the text rules, each function's result
 * convention, the engine's cursors, the threading rule and every text format.
 *
 * Every function returns a signed 32-bit result. A negative result is a
 * failure, one of the codes below (-25: an exception was caught inside; the
 * engine is left as it stood). What a success looks like differs from function
 * to function: several succeed with 0, others with 1, others with a count, a
 * position or a state; the reference lists them.
 *
 * Texts cross the interface in a PbcoreText: the caller's buffer, the length of
 * the text in it and the capacity of the buffer (characters, not counting the
 * terminating NUL, so the buffer holds capacity + 1 bytes). The engine reads at
 * most `length` characters of input, writes its answer from the start of the
 * buffer, never more than `capacity` characters plus a NUL, and stores the
 * answer's length in `length`. A missing text, a null buffer, a capacity below 1
 * or a length outside 0..capacity is refused with -1. Texts are single-byte
 * (Latin-1).
 *
 * No text needs to be cut: an input may be as long as the caller's buffer
 * allows, and an answer longer than the capacity is written cut to it but kept
 * whole until the caller's next call. PBCORE_GetWholeAnswer hands it over
 * (its result is the whole length, 0 when the last answer fitted), so the
 * caller never repeats a call to get its answer.
 *
 * One caller at a time: every function holds the engine's lock while it runs,
 * so calls from several threads are carried out one after the other.
 *
 * The list of exports is kept once, in the PBCORE_FUNCTIONS X-macro, which this
 * header, the program's binding table and the export test all expand.
 */
#ifndef PBCORE_H
#define PBCORE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PBCORE_API __attribute__((visibility("default")))

/* File names of the logs the engine writes into its working folder (the
 * set-up text's folder): the communication log, which a link failure's
 * message points the user to, and the engine log. */
#define PBCORE_COMM_LOG_NAME "QVM_IO.log"
#define PBCORE_ENGINE_LOG_NAME "QVM_DLL.log"

/* Room a reading call is commonly given (the program hands over this many
 * blanks). Not a limit of the engine: see the text rules above. */
#define PBCORE_TEXT_CAPACITY 8192

/* Longest text of a project, in characters: every name, designation, bus
 * title, comment and tag name. A set call with a longer text is refused with
 * -1 and its reason; a project file holding one loads with the text cut to
 * this length and a load note that names it. Chosen so that every window, the
 * report and the monitors show and edit a text of this length at once; it
 * also fits one answer of PBCORE_TEXT_CAPACITY. */
#define PBCORE_TEXT_BOUND 8192

typedef struct PbcoreText {
  char* data;
  int32_t length;
  int32_t capacity;
} PbcoreText;

/* Engine result codes. */
enum {
  PBCORE_ERR_GENERAL = -1,
  PBCORE_ERR_DPR_ADDRESS_TAKEN = -2,
  PBCORE_ERR_DPR_NO_SPACE = -3,
  PBCORE_ERR_ADDRESS_USED = -4,
  PBCORE_ERR_NO_ELEMENT = -5,
  PBCORE_ERR_SLAVE_SYNC = -6,
  PBCORE_ERR_SLAVE_FREEZE = -7,
  PBCORE_ERR_COMMUNICATION = -8,
  PBCORE_ERR_GSD_IN_USE = -9,
  PBCORE_ERR_NO_PATH = -10,
  PBCORE_ERR_TAG_EXISTS = -11,
  PBCORE_ERR_CHECKSUM = -12,
  PBCORE_ERR_MODULE_TIMEOUT = -13,
  PBCORE_ERR_GROUP_NOT_SUPPORTED = -14,
  PBCORE_ERR_GSD_NOT_INSTALLED = -15,
  PBCORE_ERR_MODULE_LIMITS = -16,
  PBCORE_ERR_OUTSIDE_IO_DATA = -17,
  PBCORE_ERR_MASTER_BAUDRATE = -18,
  PBCORE_ERR_SLAVE_BAUDRATE = -19,
  PBCORE_ERR_MASTER_NUMBER = -20,
  PBCORE_ERR_TITLE_USED = -21,
  PBCORE_ERR_GSD_INCOMPLETE = -22,
  PBCORE_ERR_GSD_INCONSISTENT = -23,
  PBCORE_ERR_GSD_DOUBLE_NAME = -24,
  PBCORE_ERR_ENGINE_EXCEPTION = -25,
  PBCORE_ERR_XML_WRITE = -26,
  PBCORE_ERR_GSD_NO_MODULES = -27,
  PBCORE_ERR_USER_PRM_TOO_LONG = -28,
  PBCORE_ERR_LIBRARY_NOT_FOUND = -29,
  PBCORE_ERR_LIBRARY_FUNCTION = -30,
  PBCORE_ERR_HSA_TOO_LOW = -31,
  PBCORE_ERR_PROFILE_HOT_STANDBY = -32,
  /* The master system breaks a rule of its GSD files or of the bus (a mark,
     see PBCORE_GetFirstMark): it is not downloaded until the rule is mended. */
  PBCORE_ERR_MARKED = -33
};

/* A success that comes with a warning: PBCORE_Install installed a GSD file
   that contradicts itself; PBCORE_GetExtErrorInfo's text says how. */
enum { PBCORE_INSTALLED_WITH_WARNING = 2 };
/* PBCORE_SaveXML saved the project, but a master system's download database
   is not written (a stale one is removed): its records could not be built, or
   it carries marks (PBCORE_GetFirstMark), which a download refuses.
   PBCORE_GetExtErrorInfo's text has one line per such master system,
   "master system N (BusNo B): " and why (its marks). */
enum { PBCORE_SAVED_WITH_WARNING = 2 };

/* The export families, one list each. X(name, parameter list). */
#include "pbcore_exports_file.h"
#include "pbcore_exports_frame.h"
#include "pbcore_exports_gsd.h"
#include "pbcore_exports_model.h"
#include "pbcore_exports_online.h"

#define PBCORE_FUNCTIONS(X) \
  PBCORE_FRAME_FUNCTIONS(X) \
  PBCORE_GSD_FUNCTIONS(X)   \
  PBCORE_MODEL_FUNCTIONS(X) \
  PBCORE_FILE_FUNCTIONS(X)  \
  PBCORE_ONLINE_FUNCTIONS(X)

#define PBCORE_DECLARE_FUNCTION(name, params) PBCORE_API int32_t name params;
PBCORE_FUNCTIONS(PBCORE_DECLARE_FUNCTION)
#undef PBCORE_DECLARE_FUNCTION

#ifdef __cplusplus
}
#endif

#endif /* PBCORE_H */
