/*
 * Turns design measures, colour values and typed text into Qt and integer values. Text goes
 * through one reader, ReadNumber, which moves a position past the number it found: LeadingNumber
 * ignores what follows, while ParseNumber accepts only blanks there. The integer forms then round
 * half to even and check the range. Failure travels as nullopt until LeadingNumber turns it into
 * 0. No state is kept between calls.
 */
#include "services/Conversions.h"

#include <QApplication>
#include <QPalette>

#include <cmath>
#include <limits>

// Rounds to the nearest pixel instead of cutting off: 22 twips give 1, 23 give 2 and -23 give -2.
int TwipsToPixels(int twips) {
  return static_cast<int>(std::lround(static_cast<double>(twips) / kTwipsPerPixel));
}

int PixelsToTwips(int pixels) {
  return pixels * kTwipsPerPixel;
}

// Position and size are rounded separately, so the right edge can differ from a converted edge: x
// 8 and width 8 give 1 + 1 = 2, while 16 twips alone give 1.
QRect TwipsToPixels(const QRect& twips) {
  return QRect(TwipsToPixels(twips.x()), TwipsToPixels(twips.y()), TwipsToPixels(twips.width()),
               TwipsToPixels(twips.height()));
}

QSize TwipsToPixels(const QSize& twips) {
  return QSize(TwipsToPixels(twips.width()), TwipsToPixels(twips.height()));
}

QPoint TwipsToPixels(const QPoint& twips) {
  return QPoint(TwipsToPixels(twips.x()), TwipsToPixels(twips.y()));
}

namespace {

// Reads the application palette on each call, so a colour returned earlier does not follow a later
// palette change.
QColor SystemColor(uint32_t index) {
  const QPalette palette = QApplication::palette();
  switch (index) {
    case 0:
      return palette.color(QPalette::Button);  // scroll bars
    case 1:
      return palette.color(QPalette::Window);  // desktop
    case 2:
      return palette.color(QPalette::Highlight);  // active caption
    case 3:
      return palette.color(QPalette::Mid);  // inactive caption
    case 4:
      return palette.color(QPalette::Window);  // menu bar
    case 5:
      return palette.color(QPalette::Base);  // window background
    case 6:
      return palette.color(QPalette::Shadow);  // window frame
    case 7:
      return palette.color(QPalette::WindowText);  // menu text
    case 8:
      return palette.color(QPalette::Text);  // window text
    case 9:
      return palette.color(QPalette::HighlightedText);  // caption text
    case 10:                                            // active border
    case 11:
      return palette.color(QPalette::Mid);  // inactive border
    case 12:
      return palette.color(QPalette::Dark);  // application workspace
    case 13:
      return palette.color(QPalette::Highlight);  // highlight
    case 14:
      return palette.color(QPalette::HighlightedText);  // highlighted text
    case 15:
      return palette.color(QPalette::Button);  // button face
    case 16:
      return palette.color(QPalette::Dark);  // button shadow
    case 17:
      return palette.color(QPalette::Disabled, QPalette::Text);  // grey text
    case 18:
      return palette.color(QPalette::ButtonText);  // button text
    case 19:
      return palette.color(QPalette::WindowText);  // inactive caption text
    case 20:
      return palette.color(QPalette::Light);  // 3D highlight
    case 21:
      return palette.color(QPalette::Shadow);  // 3D dark shadow
    case 22:
      return palette.color(QPalette::Midlight);  // 3D light
    case 23:
      return palette.color(QPalette::ToolTipText);  // tool tip text
    case 24:
      return palette.color(QPalette::ToolTipBase);  // tool tip background
    default:
      return palette.color(QPalette::WindowText);
  }
}

int DigitValue(QChar c, int base) {
  const char16_t u = c.toUpper().unicode();
  int d = -1;
  if (u >= u'0' && u <= u'9')
    d = u - u'0';
  else if (u >= u'A' && u <= u'F')
    d = u - u'A' + 10;
  // A digit too large for the base counts as no digit, so 9 in an octal number ends it; the -1 of
  // other characters passes through, being below either base.
  return d < base ? d : -1;
}

bool IsBlank(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// Reads a number starting at pos; answers the value and advances pos past it,
// or nullopt (pos unchanged) when no number starts there.
std::optional<double> ReadNumber(QStringView text, qsizetype& pos) {
  qsizetype i = pos;
  const qsizetype n = text.size();
  // A lone & at the end of the text skips this branch and fails below for want of digits.
  if (i + 1 < n && text[i] == u'&') {
    const QChar kind = text[i + 1].toUpper();
    int base = 0;
    if (kind == u'H')
      base = 16;
    else if (kind == u'O')
      base = 8;
    if (base == 0) return std::nullopt;
    qsizetype j = i + 2;
    uint64_t value = 0;
    int digits = 0;
    while (j < n) {
      const int d = DigitValue(text[j], base);
      if (d < 0) break;
      value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
      // Testing after each digit keeps value within 32 bits before the next multiplication, so the
      // 64-bit sum cannot wrap however long the text is.
      if (value > 0xFFFFFFFFull) return std::nullopt;  // does not fit the widest form
      ++digits;
      ++j;
    }
    if (digits == 0) return std::nullopt;
    pos = j;
    // Up to 4 hex digits are a 16-bit value, longer ones a 32-bit value; both
    // are signed, as the input fields of the designs read them.
    if (digits <= 4 && base == 16) return static_cast<double>(static_cast<int16_t>(static_cast<uint16_t>(value)));
    // Octal numbers come here whatever their length, and leading zeros count as digits: &HFFFF
    // gives -1, but &H0FFFF and &O177777 give 65535.
    return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(value)));
  }
  QString number;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) number += text[i++];
  qsizetype mantissa = 0;
  // isDigit also accepts the digits of other scripts; the bound keeps to ASCII.
  while (i < n && text[i].isDigit() && text[i] < u'\x80') {
    number += text[i++];
    ++mantissa;
  }
  if (i < n && text[i] == u'.') {
    number += u'.';
    ++i;
    while (i < n && text[i].isDigit() && text[i] < u'\x80') {
      number += text[i++];
      ++mantissa;
    }
  }
  // Digits on either side of the point are enough: "5." and ".5" are numbers, "." and "+" are not.
  if (mantissa == 0) return std::nullopt;
  if (i < n && (text[i].toUpper() == u'E' || text[i].toUpper() == u'D')) {
    // The exponent is read with an index of its own and taken over only if it has digits. In "5E+"
    // the number ends before the E, so LeadingNumber gives 5 and ParseNumber nullopt.
    qsizetype j = i + 1;
    QString exponent = QStringLiteral("e");
    if (j < n && (text[j] == u'+' || text[j] == u'-')) exponent += text[j++];
    qsizetype digits = 0;
    while (j < n && text[j].isDigit() && text[j] < u'\x80') {
      exponent += text[j++];
      ++digits;
    }
    if (digits > 0) {
      number += exponent;
      i = j;
    }
  }
  bool ok = false;
  const double value = number.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  pos = i;
  return value;
}

}  // namespace

QColor DesignColor(uint32_t value) {
  if (value & 0x80000000u) return SystemColor(value & 0xFFu);
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

// Alpha is dropped, and a system colour comes back as its present RGB value, not as its index. Red
// 1, green 2, blue 3 give 0x030201.
uint32_t DesignColorValue(const QColor& color) {
  return static_cast<uint32_t>(color.red()) | (static_cast<uint32_t>(color.green()) << 8) |
         (static_cast<uint32_t>(color.blue()) << 16);
}

double LeadingNumber(QStringView text) {
  qsizetype pos = 0;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  return ReadNumber(text, pos).value_or(0.0);
}

std::optional<double> ParseNumber(QStringView text) {
  qsizetype pos = 0;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  const std::optional<double> value = ReadNumber(text, pos);
  if (!value) return std::nullopt;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  // "12 mm" stops at the first m and gives nullopt, where LeadingNumber gives 12.
  if (pos != text.size()) return std::nullopt;
  return value;
}

// floor goes towards minus infinity, so diff is never negative and one rule serves both signs:
// -2.5 has floor -3 and diff 0.5, and as -3 is odd the result is -2.
double RoundHalfEven(double value) {
  const double floor = std::floor(value);
  const double diff = value - floor;
  if (diff > 0.5) return floor + 1.0;
  if (diff < 0.5) return floor;
  return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

namespace {
// The range is tested after rounding and before the cast, which is undefined for a value that does
// not fit. For int16_t, 32767.4 gives 32767, 32767.5 rounds to 32768 and gives nullopt, and
// -32768.5 still gives -32768. The comparison relies on a double holding both limits exactly, as
// it does for 16 and 32 bits.
template <class T>
std::optional<T> ToInteger(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double rounded = RoundHalfEven(value);
  if (rounded < static_cast<double>(std::numeric_limits<T>::min()) ||
      rounded > static_cast<double>(std::numeric_limits<T>::max()))
    return std::nullopt;
  return static_cast<T>(rounded);
}
}  // namespace

std::optional<int16_t> ToInt16(double value) {
  return ToInteger<int16_t>(value);
}
std::optional<int32_t> ToInt32(double value) {
  return ToInteger<int32_t>(value);
}

std::optional<int16_t> TextToInt16(QStringView text) {
  const auto value = ParseNumber(text);
  return value ? ToInt16(*value) : std::nullopt;
}

// The 16-bit reading of short hex numbers holds here too: "&HFFFF" gives -1, not 65535.
std::optional<int32_t> TextToInt32(QStringView text) {
  const auto value = ParseNumber(text);
  return value ? ToInt32(*value) : std::nullopt;
}
