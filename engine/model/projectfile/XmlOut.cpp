#include "model/projectfile/XmlOut.h"

#include <algorithm>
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
  Grow(kFirstRoom);
}

void XmlOut::Grow(size_t bytes) {
  const size_t capacity = std::max(size_ + bytes, std::max(kFirstRoom, 2 * capacity_));
  std::unique_ptr<char[]> grown(new char[capacity]);
  if (size_ > 0) std::memcpy(grown.get(), buffer_.get(), size_);
  buffer_ = std::move(grown);
  capacity_ = capacity;
}

void XmlOut::FeedDocument() {
  document_.Add(std::string_view(buffer_.get() + counted_, size_ - counted_));
  counted_ = size_;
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
  if (size_ >= kFlushSize) {
    FeedDocument();
    counted_ = 0;
    sink_(std::string_view(buffer_.get(), size_));
    size_ = 0;
  }
}

void XmlOut::CloseStartTag() {
  if (startTagPending_) {
    *Room(1) = '>';
    ++size_;
    startTagPending_ = false;
  }
  if (!open_.empty()) open_.back().hasContent = true;
}

void XmlOut::Raw(std::string_view text) {
  size_ = static_cast<size_t>(Put(Room(text.size()), text) - buffer_.get());
  FlushIfFull();
}

void XmlOut::Begin(std::string_view name) {
  if (!open_.empty()) CloseStartTag();
  char* at = Room(1 + name.size());
  *at++ = '<';
  size_ = static_cast<size_t>(Put(at, name) - buffer_.get());
  open_.push_back({name, false});
  startTagPending_ = true;
}

char* XmlOut::PutAttribute(char* at, std::string_view name, std::string_view latin1) {
  *at++ = ' ';
  at = Put(at, name);
  *at++ = '=';
  *at++ = '"';
  // A text is mostly characters written as they are: each run of them goes
  // into the buffer at once, the others one by one.
  const auto plain = [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c >= 0x20 && c < 0x80 && c != '&' && c != '<' && c != '"';
  };
  for (size_t from = 0; from < latin1.size();) {
    size_t end = from;
    while (end < latin1.size() && plain(latin1[end])) ++end;
    at = Put(at, latin1.substr(from, end - from));
    if (end == latin1.size()) break;
    from = end + 1;
    const auto c = static_cast<unsigned char>(latin1[end]);
    if (c >= 0x80) {
      *at++ = static_cast<char>(0xC0 | (c >> 6));
      *at++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c == '\t' || c == '\n' || c == '\r') {
      // The three control characters XML allows, as references so that a
      // reader keeps them in an attribute value.
      const char ref[5] = {'&', '#', static_cast<char>('0' + c / 10), static_cast<char>('0' + c % 10), ';'};
      at = Put(at, std::string_view(ref, sizeof ref));
    } else if (c < 32) {
      // XML 1.0 has no way to write the other control characters, not even as
      // references. They go into the file as the private-use characters
      // U+E000 + c, which no Latin-1 text holds, and come back when read.
      *at++ = static_cast<char>(0xEE);
      *at++ = static_cast<char>(0x80);
      *at++ = static_cast<char>(0x80 | c);
    } else if (c == '&') {
      at = Put(at, "&amp;");
    } else if (c == '<') {
      at = Put(at, "&lt;");
    } else {
      at = Put(at, "&quot;");
    }
  }
  *at++ = '"';
  return at;
}

char* XmlOut::PutAttribute(char* at, std::string_view name, int64_t value) {
  *at++ = ' ';
  at = Put(at, name);
  *at++ = '=';
  *at++ = '"';
  at = std::to_chars(at, at + kNumberRoom, value).ptr;
  *at++ = '"';
  return at;
}

void XmlOut::Attribute(std::string_view name, std::string_view latin1) {
  size_ = static_cast<size_t>(PutAttribute(Room(AttributeRoom(name, latin1)), name, latin1) - buffer_.get());
}

void XmlOut::Attribute(std::string_view name, int64_t value) {
  size_ = static_cast<size_t>(PutAttribute(Room(name.size() + 4 + kNumberRoom), name, value) - buffer_.get());
}

void XmlOut::ValueElement(std::string_view name, std::string_view attribute, int64_t value) {
  if (!open_.empty()) CloseStartTag();
  char* at = Room(name.size() + attribute.size() + kNumberRoom + 10);
  *at++ = '<';
  at = Put(at, name);
  at = PutAttribute(at, attribute, value);
  at = Put(at, "/>\r\n");
  size_ = static_cast<size_t>(at - buffer_.get());
  startTagPending_ = false;
  FlushIfFull();
}

void XmlOut::ValueElement(std::string_view name, std::string_view attribute, std::string_view latin1) {
  if (!open_.empty()) CloseStartTag();
  char* at = Room(name.size() + AttributeRoom(attribute, latin1) + 6);
  *at++ = '<';
  at = Put(at, name);
  at = PutAttribute(at, attribute, latin1);
  at = Put(at, "/>\r\n");
  size_ = static_cast<size_t>(at - buffer_.get());
  startTagPending_ = false;
  FlushIfFull();
}

void XmlOut::Break() {
  CloseStartTag();
  size_ = static_cast<size_t>(Put(Room(2), "\r\n") - buffer_.get());
}

void XmlOut::End() {
  const OpenElement element = open_.back();
  open_.pop_back();
  char* at = Room(3 + element.name.size());
  if (!element.hasContent) {
    at = Put(at, "/>");
  } else {
    at = Put(at, "</");
    at = Put(at, element.name);
    *at++ = '>';
  }
  size_ = static_cast<size_t>(at - buffer_.get());
  startTagPending_ = false;
  FlushIfFull();
}

void XmlOut::Finish() {
  FeedDocument();
  counted_ = 0;
  if (size_ > 0) sink_(std::string_view(buffer_.get(), size_));
  size_ = 0;
}

std::string CollectXml(const std::function<void(XmlOut&)>& write) {
  std::string all;
  XmlOut out([&all](std::string_view piece) { all.append(piece); });
  write(out);
  out.Finish();
  return all;
}

}  // namespace pb::projectfile
