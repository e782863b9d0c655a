// Numbers as the window shows and reads them: reals with the window's locale,
// integers as plain decimals. Conversion failures throw with the message the
// user sees in the error box.
#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>

// A copy of the locale that neither writes nor accepts group separators, so
// "0,33" is never read as 33 where the comma groups thousands.
QLocale TableLocale(const QLocale& locale);

// Integers as the tables write them: signed decimal, or the unsigned 32-bit
// value of the same bits.
QString IntToStr(int32_t value);
QString UIntToStr(int32_t value);

// decimals digits after the separator, rounded; 0 gives a whole number.
QString FormatFloat(const QLocale& locale, double value, int decimals);
// Throws std::invalid_argument unless the text is a finite number in the locale.
float StrToFloat(const QLocale& locale, const QString& text);
// Throws std::invalid_argument unless the text is a 32-bit decimal integer.
int32_t StrToInt(const QString& text);
int32_t StrToIntDef(const QString& text, int32_t fallback);
