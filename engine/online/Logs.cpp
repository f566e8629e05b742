/*
 * Turns printf-style calls into entries of the two logs. Each writer formats its arguments first,
 * puts a time stamp in front unless the text is raw, and hands the finished entry to one helper,
 * which adds folder, header texts and current time. No writer reports a failure to its caller.
 */
#include "online/Logs.h"

#include <cstdarg>
#include <string>

#include "core/Format.h"
#include "online/OnlineEngine.h"

namespace pb::online {

namespace {

LogHeaderTexts HeaderTexts(OnlineEngine& engine) {
  LogHeaderTexts texts;
  {
    // GetPathSelection replaces this text under the same mutex; the lock ends with the copy,
    // before the file work.
    std::lock_guard lock(engine.online.mutex);
    texts.guiVersion = engine.online.guiVersionText;
  }
  texts.engineVersion = engine.frame.engineVersionText;
  return texts;
}

bool Write(OnlineEngine& engine, LogFile& log, std::string_view text, bool wrapTest) {
  const auto now = engine.online.clock->WallNow();
  return log.Write(engine.frame.workingFolder, HeaderTexts(engine), now, text, wrapTest);
}

std::string Stamped(OnlineEngine& engine, const std::string& text) {
  // Gives "12/10/26 20:04:43,517 : text", for example; no line feed is added, so the text must
  // bring its own.
  return FormatTimeStamp(engine.online.clock->WallNow()) + " : " + text;
}

}  // namespace

void OpenCommLog(OnlineEngine& engine) {
  engine.online.commLog.Restart(engine.frame.workingFolder, HeaderTexts(engine), engine.online.clock->WallNow());
}

void OpenDllLog(OnlineEngine& engine) {
  engine.online.dllLog.Restart(engine.frame.workingFolder, HeaderTexts(engine), engine.online.clock->WallNow());
}

void LogMail(OnlineEngine& engine, const MailboxMessage& mail, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = FormattedText(format, args);
  va_end(args);
  const std::string entry = Stamped(engine, text) + FormatMailBody(mail);
  // A failed write leaves the flag as it was.
  if (Write(engine, engine.online.commLog, entry, true)) engine.error.SetCommLogWritten(1);
}

void WriteCommLogLine(OnlineEngine& engine, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = FormattedText(format, args);
  va_end(args);
  Write(engine, engine.online.commLog, Stamped(engine, text), false);
}

void WriteCommLogRaw(OnlineEngine& engine, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = FormattedText(format, args);
  va_end(args);
  // Having no stamp, this text can continue a line that an earlier call left without a line feed.
  Write(engine, engine.online.commLog, text, false);
}

void WriteDllLogLine(OnlineEngine& engine, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = FormattedText(format, args);
  va_end(args);
  Write(engine, engine.online.dllLog, Stamped(engine, text), true);
}

}  // namespace pb::online
