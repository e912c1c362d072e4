// Exceptions, conversions and file opening of the class library the programs are written
// against.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include <sys/types.h>

// Base of the library's exceptions; Message is what the error box shows.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : Message(std::move(message)) {}
    const char *what() const noexcept override { return Message.c_str(); }
    std::string Message;
};

class EConvertError : public Exception {
public:
    using Exception::Exception;
};

class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

// File errors: the message names the cause.
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

// "Format" with one %s, the only form the library's messages use.
std::string FormatMessage(const std::string &pattern, const std::string &argument);

// One reader for whole numbers: leading blanks, an optional sign with decimal digits,
// or a hexadecimal number after "$", "x", "X", "0x" or "0X". Value is what was read up
// to where the reading stopped; Valid tells whether the whole text was a number that
// fits in 32 bits.
struct IntegerReading {
    int32_t Value;
    bool Valid;
};
IntegerReading ReadInteger(const std::string &text);

// Strict conversion: raises EConvertError "'%s' is not a valid integer value".
int32_t StrToInt(const std::string &text);

std::string IntToStr(int64_t value);

// Opens a file for reading without waiting, not even for a FIFO's writer: a descriptor only
// for a regular file of at most maxSize bytes. Else -1 with errno set: the opening's own
// error, EACCES for a file that is not a regular one (a FIFO, a device, a directory), EFBIG
// for one that is too large.
int OpenRegularFile(const std::string &path, size_t maxSize, mode_t *mode = nullptr);
