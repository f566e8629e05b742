// Names of a GSD file that read as empty because the reading rule cuts every
// line at its first ";", even inside double quotes: a vendor writing
// Vendor_Name = "V &amp; Corp" gets a device without a vendor name. The rule
// stays (files are read as the modules read them); this finds such lines so
// that the user can be told before the file is installed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pb {

struct CutName {
  int32_t lineNumber = 0;  // from 1, as an editor counts
  std::string keyword;     // as the file writes it
  std::string line;        // the whole line as it stands in the file
};

class KeywordArray;

// The lines of the file at `path` that give a vendor, model, module or
// parameter name whose opening quote is followed by a ";" before its closing
// one, each line classed by the reader's main keyword array `keywords`.
// Nothing when the file cannot be read.
std::optional<std::vector<CutName>> FindNamesCutAtSemicolon(const std::string& path, const KeywordArray& keywords);

}  // namespace pb
