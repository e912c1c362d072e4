// The programs' texts are 8-bit strings in Windows code page 1252.
#pragma once

#include <string>

// The Unicode code point of a cp1252 byte; the five bytes that cp1252 leaves undefined
// map to the C1 control of the same number, so every byte survives a round trip.
char32_t AnsiToCodePoint(unsigned char byte);

// The cp1252 byte of a code point, or -1 when cp1252 cannot write it.
int CodePointToAnsi(char32_t codePoint);

std::string AnsiToUtf8(const std::string &ansi);
// Characters that cp1252 cannot write become '?'.
std::string Utf8ToAnsi(const std::string &utf8);

// Capitals as cp1252 has them: a-z, the accented small letters, š, œ, ž and ÿ.
char AnsiUpperChar(char c);
std::string AnsiUpperCase(const std::string &text);
