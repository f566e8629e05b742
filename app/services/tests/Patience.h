// How long a test waits for what must come: the monitor's next cycle, the
// simulated module's answer, a window's timer. A wait ends as soon as the
// thing comes, so only a failing test waits this long; a busy machine (the
// sanitizers, two cores, other builds beside the run) may make a quick thing
// take seconds, and a test must not fail for that.
#pragma once

constexpr int kPatience = 60000;
