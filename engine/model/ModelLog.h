// Lines the model writes into the logs of the communication code, through the
// writers that code installs in the project state (none: nothing is written).
#pragma once

namespace pb {

struct ModelEngine;

// One time-stamped line of the engine log, printf-style (at most 8191 characters).
void WriteEngineLogLine(ModelEngine& engine, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace pb
