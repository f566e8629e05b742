// The master systems of a saved project file one after the other, found in its
// bytes, so that the report can parse and write one at a time: the parser's
// tree of a whole large file takes several times the file's size, that of one
// master system a small part of it.
#pragma once

#include <cstddef>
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

  explicit MasterSystemWalk(std::string_view file);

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

  std::string_view file_;
  size_t pos_ = 0;
  size_t depth_ = 0;
  bool rootSeen_ = false;
  bool started_ = false;
  Step done_ = Step::kMasterSystem;  // kMasterSystem while the walk goes on
  Span span_;
  std::string_view rootName_;
  std::string outside_;
};
