#include "model/projectfile/XmlOut.h"

#include <charconv>

namespace pb::projectfile {

namespace {
constexpr size_t kFlushSize = 1 << 20;
// Room a document starts with: most documents are small (the change test
// writes one at every call), and a buffer of the whole flush size would be
// fresh memory to map and fault in each time. A large document grows the
// buffer once, up to the flush size.
constexpr size_t kFirstRoom = 64 << 10;
}  // namespace

XmlOut::XmlOut(Sink sink) : sink_(std::move(sink)) {
  buffer_.reserve(kFirstRoom);
}

void XmlOut::FeedDocument() {
  document_.Add(std::string_view(buffer_).substr(counted_));
  counted_ = buffer_.size();
}

uint32_t XmlOut::DocumentCrc() {
  FeedDocument();
  return document_.Value();
}

void XmlOut::BeginTap() {
  FeedDocument();
  tapRegister_ = document_.Register();
  tapFrom_ = document_.Length();
}

uint32_t XmlOut::EndTap() {
  FeedDocument();
  return Crc32OfPart(tapRegister_, document_.Register(), document_.Length() - tapFrom_);
}

void XmlOut::FlushIfFull() {
  if (buffer_.size() >= kFlushSize) {
    FeedDocument();
    counted_ = 0;
    sink_(buffer_);
    buffer_.clear();
  }
}

void XmlOut::CloseStartTag() {
  if (startTagPending_) {
    buffer_.push_back('>');
    startTagPending_ = false;
  }
  if (!open_.empty()) open_.back().hasContent = true;
}

void XmlOut::Raw(std::string_view text) {
  buffer_.append(text);
  FlushIfFull();
}

void XmlOut::Begin(const char* name) {
  if (!open_.empty()) CloseStartTag();
  buffer_.push_back('<');
  buffer_.append(name);
  open_.push_back({name, false});
  startTagPending_ = true;
}

void XmlOut::Attribute(const char* name, std::string_view latin1) {
  buffer_.push_back(' ');
  buffer_.append(name);
  buffer_.append("=\"");
  // A text is mostly characters written as they are: each run of them goes
  // into the buffer at once, the others one by one.
  const auto plain = [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c >= 0x20 && c < 0x80 && c != '&' && c != '<' && c != '"';
  };
  for (size_t at = 0; at < latin1.size();) {
    size_t end = at;
    while (end < latin1.size() && plain(latin1[end])) ++end;
    buffer_.append(latin1.data() + at, end - at);
    if (end == latin1.size()) break;
    at = end + 1;
    const char ch = latin1[end];
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x80) {
      buffer_.push_back(static_cast<char>(0xC0 | (c >> 6)));
      buffer_.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c == '\t' || c == '\n' || c == '\r') {
      // The three control characters XML allows, as references so that a
      // reader keeps them in an attribute value.
      const char ref[5] = {'&', '#', static_cast<char>('0' + c / 10), static_cast<char>('0' + c % 10), ';'};
      buffer_.append(ref, sizeof ref);
    } else if (c < 32) {
      // XML 1.0 has no way to write the other control characters, not even as
      // references. They go into the file as the private-use characters
      // U+E000 + c, which no Latin-1 text holds, and come back when read.
      buffer_.push_back(static_cast<char>(0xEE));
      buffer_.push_back(static_cast<char>(0x80));
      buffer_.push_back(static_cast<char>(0x80 | c));
    } else if (c == '&') {
      buffer_.append("&amp;");
    } else if (c == '<') {
      buffer_.append("&lt;");
    } else {
      buffer_.append("&quot;");
    }
  }
  buffer_.push_back('"');
}

void XmlOut::Attribute(const char* name, int64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  buffer_.push_back(' ');
  buffer_.append(name);
  buffer_.append("=\"");
  buffer_.append(digits, end);
  buffer_.push_back('"');
}

void XmlOut::Break() {
  CloseStartTag();
  buffer_.append("\r\n");
}

void XmlOut::End() {
  const OpenElement element = open_.back();
  open_.pop_back();
  if (!element.hasContent) {
    buffer_.append("/>");
  } else {
    buffer_.append("</");
    buffer_.append(element.name);
    buffer_.push_back('>');
  }
  startTagPending_ = false;
  FlushIfFull();
}

void XmlOut::Finish() {
  FeedDocument();
  counted_ = 0;
  if (!buffer_.empty()) sink_(buffer_);
  buffer_.clear();
}

std::string CollectXml(const std::function<void(XmlOut&)>& write) {
  std::string all;
  XmlOut out([&all](std::string_view piece) { all.append(piece); });
  write(out);
  out.Finish();
  return all;
}

}  // namespace pb::projectfile
