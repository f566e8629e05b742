// The master systems of a saved project file one after the other, found in its
// bytes, so that the report can parse and write one at a time: the parser's
// tree of a whole large file takes several times the file's size, that of one
// master system a small part of it. The walk reads the file forward in pieces
// and keeps only what it has not yet passed, and the bytes outside the master
// systems; the caller reads each master system's bytes itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class MasterSystemWalk {
 public:
  struct Span {
    size_t begin = 0;
    size_t end = 0;  // one past the last byte
  };
  enum class Step {
    kMasterSystem,  // span() is the next PROFIBUS element, a child of the root
    kEnd,           // the file is walked; outside() is complete
    kNotPlain,      // the file does not have the plain layout (see below)
  };
  // Reads up to `size` bytes of the file at `offset` into `into`; answers how
  // many it read, 0 at the end of the file.
  using Reader = std::function<size_t(uint64_t offset, char* into, size_t size)>;

  static constexpr size_t kDefaultPiece = size_t{1} << 20;

  // The walk of a file read through `read`, `piece` bytes at a time.
  explicit MasterSystemWalk(Reader read, size_t piece = kDefaultPiece);

  // Walks to the next master system. The plain layout: one root element, blanks,
  // comments and processing instructions around it; a byte order mark, a wide
  // encoding or another encoding than UTF-8, a document type declaration, CDATA or
  // text outside the root, or a file that ends inside markup or an element are
  // not plain. A span ends at the first "</PROFIBUS>" after its start: the caller
  // must parse each span, and the bytes outside the spans joined (outside()),
  // as documents of their own. Only when every one of them is well-formed (a
  // span as one element) is each span exactly the element the whole document
  // holds there.
  Step Next();

  Span span() const { return span_; }
  // The root element's name, once the first step was taken.
  std::string_view rootName() const { return rootName_; }
  // The bytes outside the spans walked so far, joined.
  const std::string& outside() const { return outside_; }

 private:
  Step NotPlain() { return done_ = Step::kNotPlain; }
  bool ReadsAsUtf8();

  // The bytes read and not yet let go of: window_ holds the file's bytes from
  // base_ on. Positions are the file's.
  bool Has(size_t pos);  // reads on as far as needed; false past the end
  char At(size_t pos) const { return window_[pos - base_]; }
  std::string_view Bytes(size_t begin, size_t end) const { return {window_.data() + begin - base_, end - begin}; }
  bool Matches(size_t pos, std::string_view text);
  // The first position of `text` from `from` on; npos when the file has none.
  // With letGo the bytes searched are let go of as the search goes on.
  size_t Find(std::string_view text, size_t from, bool letGo = false);
  bool ReadPiece();

  Reader read_;
  size_t piece_;
  std::string window_;
  size_t base_ = 0;
  // Bytes from here on are still needed; those before may be let go.
  size_t keep_ = 0;
  bool atEnd_ = false;

  size_t pos_ = 0;
  size_t depth_ = 0;
  bool rootSeen_ = false;
  bool started_ = false;
  Step done_ = Step::kMasterSystem;  // kMasterSystem while the walk goes on
  Span span_;
  std::string rootName_;
  std::string outside_;
};
