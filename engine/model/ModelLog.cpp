/*
 * Formats a printf-style line and hands it to the installed writer, whose text pointer is valid
 * only until that call returns.
 */
#include "model/ModelLog.h"

#include <cstdarg>
#include <string>

#include "core/Format.h"
#include "model/ModelEngine.h"

namespace pb {

void WriteEngineLogLine(ModelEngine& engine, const char* format, ...) {
  if (engine.project.engineLogLineWriter == nullptr) return;
  va_list args;
  va_start(args, format);
  const std::string text = FormattedText(format, args);
  va_end(args);
  engine.project.engineLogLineWriter(engine, text.c_str());
}

}  // namespace pb
