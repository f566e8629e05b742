// Conversions the windows rely on: twips and pixels, colour values as the
// designs give them, and the number parsing and rounding of their input
// fields. Kept in one place so that every window converts the same way.
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringView>

#include <cstdint>
#include <optional>

// Twips: 1/1440 inch; 15 twips per pixel at 96 dpi.
inline constexpr int kTwipsPerPixel = 15;

int TwipsToPixels(int twips);
int PixelsToTwips(int pixels);
QRect TwipsToPixels(const QRect& twips);
QSize TwipsToPixels(const QSize& twips);
QPoint TwipsToPixels(const QPoint& twips);

// A colour value 0x00BBGGRR, or a system colour 0x800000nn (nn the index of
// the system colour), as a QColor. Other values with the top bit set give the
// window text colour.
QColor DesignColor(uint32_t value);
// The 0x00BBGGRR value of a colour.
uint32_t DesignColorValue(const QColor& color);

// The number at the start of a text after leading blanks, tabs and line ends:
// an optional sign, digits, a decimal point and an exponent (E or D), or a
// hexadecimal (&H) or octal (&O) number. The rest of the text is ignored; no
// number gives 0.
double LeadingNumber(QStringView text);

// The whole text (blanks around it allowed) as a number, in the same forms as
// LeadingNumber; nullopt when any other character is present or it is empty.
std::optional<double> ParseNumber(QStringView text);

// Rounds to the nearest whole number, halves to the even one (2.5 → 2, 3.5 → 4).
double RoundHalfEven(double value);

// Rounded half to even; nullopt when the result does not fit (overflow) or the
// value is not a number.
std::optional<int16_t> ToInt16(double value);
std::optional<int32_t> ToInt32(double value);

// ParseNumber followed by ToInt16 / ToInt32.
std::optional<int16_t> TextToInt16(QStringView text);
std::optional<int32_t> TextToInt32(QStringView text);
