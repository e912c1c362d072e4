/*
 * Formats one-argument messages, reads whole numbers in decimal or hexadecimal with a flag for
 * whether the whole text was valid, converts strictly on top of that reader, and opens regular
 * files for reading within a size limit.
 */
#include "sysutils.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string FormatMessage(const std::string &pattern, const std::string &argument)
{
    std::string result = pattern;
    // Only the first "%s" is replaced; a pattern without one comes back unchanged.
    auto at = result.find("%s");
    if (at != std::string::npos)
        result.replace(at, 2, argument);
    return result;
}

namespace {

int HexDigit(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

IntegerReading ReadInteger(const std::string &text)
{
    size_t i = 0;
    const size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    if (i == n)
        return {0, false};

    bool negative = false;
    bool hex = false;
    if (text[i] == '-' || text[i] == '+') {
        negative = text[i] == '-';
        ++i;
    } else if (text[i] == '$' || text[i] == 'x' || text[i] == 'X') {
        hex = true;
        ++i;
    } else if (text[i] == '0' && i + 1 < n && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }

    uint32_t value = 0;
    size_t digits = 0;
    if (hex) {
        for (; i < n; ++i, ++digits) {
            int d = HexDigit(static_cast<unsigned char>(text[i]));
            // Stopping once value exceeds 0x0FFFFFFF keeps a ninth digit from shifting bits out:
            // "$FFFFFFFF" reads to 0xFFFFFFFF, valid, Value -1; "$100000000" stops at its ninth
            // digit and is invalid.
            if (d < 0 || value > 0x0FFFFFFFu)
                break;
            value = value * 16 + static_cast<uint32_t>(d);
        }
        // A prefix with no digits after it, such as "$" or "0x", is invalid.
        if (i < n || digits == 0)
            return {static_cast<int32_t>(value), false};
        return {static_cast<int32_t>(value), true};
    }

    uint64_t exact = 0; // to tell a number beyond 32 bits from one that fits
    for (; i < n; ++i, ++digits) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // Stopping above 214748364 lets at most ten digits in, so value stays within uint32:
        // "2147483648" reads whole and is then judged by its sign below.
        if (c < '0' || c > '9' || value > 214748364u)
            break;
        value = value * 10 + (c - '0');
        exact = exact * 10 + (c - '0');
    }
    // A lone sign, trailing text or an eleventh digit ends here as invalid.
    if (i < n || digits == 0)
        return {static_cast<int32_t>(value), false}; // an early stop drops the sign
    if (negative)
        value = 0u - value;
    // "-2147483648" fits and negates to INT32_MIN; "2147483648" does not fit.
    const bool fits = negative ? exact <= 2147483648u : exact <= 2147483647u;
    return {static_cast<int32_t>(value), fits};
}

int32_t StrToInt(const std::string &text)
{
    IntegerReading reading = ReadInteger(text);
    if (!reading.Valid)
        throw EConvertError(FormatMessage("'%s' is not a valid integer value", text));
    return reading.Value;
}

std::string IntToStr(int64_t value)
{
    return std::to_string(value);
}

int OpenRegularFile(const std::string &path, size_t maxSize, mode_t *mode)
{
    // O_NONBLOCK lets a FIFO open without a writer; a regular file reads as without it.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status;
    int error = 0;
    // The cause is saved first, so that close cannot overwrite errno before it is returned.
    if (fstat(fd, &status) != 0)
        error = errno;
    else if (!S_ISREG(status.st_mode))
        error = EACCES;
    else if (static_cast<uintmax_t>(status.st_size) > maxSize)
        error = EFBIG;
    if (error != 0) {
        close(fd);
        errno = error;
        return -1;
    }
    // Only the permission bits, including setuid, setgid and sticky, are passed back.
    if (mode)
        *mode = status.st_mode & 07777;
    return fd;
}
