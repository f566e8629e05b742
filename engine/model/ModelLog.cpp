#include "model/ModelLog.h"

#include <cstdarg>
#include <cstdio>

#include "model/ModelEngine.h"

namespace pb {

void WriteEngineLogLine(ModelEngine& engine, const char* format, ...) {
  if (engine.project.engineLogLineWriter == nullptr) return;
  char text[8192];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  engine.project.engineLogLineWriter(engine, text);
}

}  // namespace pb
