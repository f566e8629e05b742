// A streaming writer for the project file. The file is a large but simple
// document (elements, attributes and line breaks only); writing it straight
// into a buffer keeps a save and the change test of a large project fast.
// It writes exactly what pugixml writes for the same tree in raw format
// (the tests compare the two), and the loader reads it back with pugixml.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Crc32.h"

namespace pb::projectfile {

class XmlOut {
 public:
  // Receives the written bytes in pieces, in order.
  using Sink = std::function<void(std::string_view)>;

  explicit XmlOut(Sink sink);
  XmlOut(const XmlOut&) = delete;
  XmlOut& operator=(const XmlOut&) = delete;

  // Text written as it stands (the declaration, the final line break).
  void Raw(std::string_view text);
  // Opens a child element of the element open now; `name` must outlive the element.
  void Begin(const char* name);
  // An attribute of the element just opened: Latin-1 text, written as escaped UTF-8.
  void Attribute(const char* name, std::string_view latin1);
  // A whole number in decimal, as its value is: an unsigned 32-bit field past
  // 2^31 is written as itself, never as the negative number of its bits.
  void Attribute(const char* name, int64_t value);
  // A line break as the next child of the element open now.
  void Break();
  // Closes the element open now ("<x/>" when it got no children).
  void End();
  // Hands the rest of the buffer to the sink.
  void Finish();

  // Every byte written from now until EndTap also runs through `crc` (which
  // must outlive the tap): the CRC of one element's content as written.
  void BeginTap(Crc32Stream& crc);
  void EndTap();

 private:
  void CloseStartTag();
  void FlushIfFull();
  // The tapped bytes not yet run through the tap's CRC.
  void FeedTap();

  struct OpenElement {
    const char* name;
    bool hasContent;
  };
  std::vector<OpenElement> open_;
  bool startTagPending_ = false;
  std::string buffer_;
  Sink sink_;
  Crc32Stream* tap_ = nullptr;
  size_t tapFrom_ = 0;  // where the bytes not yet tapped begin in buffer_
};

// The whole document in one string (tests, small documents).
std::string CollectXml(const std::function<void(XmlOut&)>& write);

}  // namespace pb::projectfile
