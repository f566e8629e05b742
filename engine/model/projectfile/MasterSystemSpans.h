// Where the master systems of a project file stand in its bytes, so that a load
// can parse them one at a time: the parser's tree of a whole large file takes
// more than twice the file's size, that of one master system a fraction of it.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace pb::projectfile {

struct ByteSpan {
  size_t begin = 0;
  size_t end = 0;  // one past the last byte
};

// The spans of the PROFIBUS elements that are children of the file's one root
// element, in file order. Nothing when the file does not have this plain layout
// or might be read differently in pieces: no span at all; text, a document type
// declaration, CDATA or a second element outside the root; a byte order mark
// or an encoding other than UTF-8 declared; a file that ends inside markup or an
// element.
//
// Only the bytes outside the spans are read markup by markup (comments,
// processing instructions, CDATA, quoted attribute values); a span ends at the
// first "</PROFIBUS>" after its start. The caller must parse the rest of the
// file (the bytes outside the spans, joined) and each span as documents of their
// own: only when all of them are well-formed is each span exactly the element
// the whole document holds there.
std::optional<std::vector<ByteSpan>> FindMasterSystemSpans(std::string_view file);

}  // namespace pb::projectfile
