// Writing the communication log "QVM_IO.log" and the engine log
// "QVM_DLL.log" in the engine's working folder. A log that cannot be written is
// skipped silently: the operation that wanted to log goes on.
#pragma once

#include "core/Mailbox.h"

namespace pb {
struct OnlineEngine;
}

namespace pb::online {

// Start the logs anew (delete, create, header).
void OpenCommLog(OnlineEngine& engine);
void OpenDllLog(OnlineEngine& engine);

// A mail entry: time-stamped first line with the formatted text (which brings
// its own line feed), the header fields and the hex dump of `mail`. Sets
// CommLogWritten and wraps the file.
void LogMail(OnlineEngine& engine, const MailboxMessage& mail, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// One time-stamped line of the communication log (no CommLogWritten, no wrap).
void WriteCommLogLine(OnlineEngine& engine, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Text written into the communication log as it stands, without time stamp.
void WriteCommLogRaw(OnlineEngine& engine, const char* format, ...) __attribute__((format(printf, 2, 3)));

// One time-stamped line of the engine log (with wrap).
void WriteDllLogLine(OnlineEngine& engine, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace pb::online
