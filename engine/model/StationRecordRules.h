// The rules of what a station gives the master module's download: input or
// output data at all, and no more bytes and entries than the station's
// record has room for. The download builds the records by the same counts
// (DownloadRecords.h), so a master system whose stations keep these rules is
// sent whole, and one that breaks them is marked where the station shows
// rather than refused by the download alone. Held like the other rules of
// ProjectRules.h, but for kNoDataRule (see there).
#pragma once

#include <cstddef>
#include <vector>

#include "model/ProjectRules.h"

namespace pb {

// The station's rules of its record, appended to `out`.
void AppendStationRecordBreaks(size_t slot, const SlaveRecord& slave, std::vector<RuleBreak>& out);

}  // namespace pb
