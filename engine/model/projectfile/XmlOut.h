// A streaming writer for the project file. The file is a large but simple
// document (elements, attributes and line breaks only); writing it straight
// into a buffer keeps a save and the change test of a large project fast.
// It writes exactly what pugixml writes for the same tree in raw format
// (the tests compare the two), and the loader reads it back with pugixml.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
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
  void Begin(std::string_view name);
  // An attribute of the element just opened: Latin-1 text, written as escaped UTF-8.
  void Attribute(std::string_view name, std::string_view latin1);
  // A whole number in decimal, as its value is: an unsigned 32-bit field past
  // 2^31 is written as itself, never as the negative number of its bits.
  void Attribute(std::string_view name, int64_t value);
  // A child element with its one attribute and no children, followed by a
  // line break: what Begin, Attribute, End and Break write, in one step (most
  // of a project file is such elements).
  void ValueElement(std::string_view name, std::string_view attribute, int64_t value);
  void ValueElement(std::string_view name, std::string_view attribute, std::string_view latin1);
  // A line break as the next child of the element open now.
  void Break();
  // Closes the element open now ("<x/>" when it got no children).
  void End();
  // Hands the rest of the buffer to the sink.
  void Finish();

  // The CRC-32 of everything written so far (all of the document after
  // Finish): the writer runs each byte through it once, so a sink has no
  // need to.
  uint32_t DocumentCrc();
  // The CRC-32 of what is written from BeginTap to EndTap (one element's
  // content), told from the document's CRC without a second pass.
  void BeginTap();
  uint32_t EndTap();

 private:
  void CloseStartTag();
  void FlushIfFull();
  // Runs the bytes of the buffer not yet counted through the document's CRC.
  void FeedDocument();
  // Room for `bytes` more at the buffer's end: the pieces are copied in
  // without a check of their own.
  char* Room(size_t bytes) {
    if (capacity_ - size_ < bytes) Grow(bytes);
    return buffer_.get() + size_;
  }
  void Grow(size_t bytes);
  static char* Put(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
  }
  // The attribute at `at`, which has room for AttributeRoom: answers its end.
  static char* PutAttribute(char* at, std::string_view name, std::string_view latin1);
  static char* PutAttribute(char* at, std::string_view name, int64_t value);
  static size_t AttributeRoom(std::string_view name, std::string_view latin1) {
    // A character takes at most six bytes ("&quot;").
    return name.size() + 4 + 6 * latin1.size();
  }
  static constexpr size_t kNumberRoom = 24;

  struct OpenElement {
    std::string_view name;
    bool hasContent;
  };
  std::vector<OpenElement> open_;
  bool startTagPending_ = false;
  std::unique_ptr<char[]> buffer_;
  size_t size_ = 0;
  size_t capacity_ = 0;
  Sink sink_;
  Crc32Stream document_;
  size_t counted_ = 0;  // the bytes of the buffer the document's CRC has taken
  uint32_t tapRegister_ = 0;
  uint64_t tapFrom_ = 0;
};

// The whole document in one string (tests, small documents).
std::string CollectXml(const std::function<void(XmlOut&)>& write);

}  // namespace pb::projectfile
