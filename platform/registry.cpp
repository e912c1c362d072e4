#include "registry.h"

#include "cp1252.h"
#include "sysutils.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

const HKEY HKEY_LOCAL_MACHINE = 0x80000002;
std::chrono::milliseconds HiveLockWait{3000};

namespace {

const char kRootName[] = "HKEY_LOCAL_MACHINE";
// The registry editor's headers; the later one's files are 16-bit text as the editor writes
// them, read here when saved as 8-bit text.
const char *const kHeaders[] = {"REGEDIT4", "Windows Registry Editor Version 5.00"};

using Value = TRegistry::Value;

// Blanks, and the carriage return that a line keeps when the file ends its lines with CR LF.
std::string Trim(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string> Split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

// A name or a text as the file holds it, as the programs' 8-bit text. The file is cp1252,
// but an earlier build wrote UTF-8: bytes that are the UTF-8 of a text cp1252 can write
// are taken as that text; any other bytes are cp1252 already.
std::string AnsiOfFile(const std::string &bytes)
{
    std::string ansi = Utf8ToAnsi(bytes);
    return AnsiToUtf8(ansi) == bytes ? ansi : bytes;
}

bool SameName(const std::string &a, const std::string &b)
{
    return AnsiUpperCase(a) == AnsiUpperCase(b);
}

// A hexadecimal number of one to maxDigits digits, nothing else.
bool ParseHex(const std::string &text, size_t maxDigits, uint32_t &value)
{
    if (text.empty() || text.size() > maxDigits)
        return false;
    const char *end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value, 16);
    return error == std::errc() && stop == end;
}

// ---- The hive file's text ----------------------------------------------------------

// One line of the file as it stands there (a hex list with its continuation lines);
// value lines also carry what they say.
struct HiveLine {
    std::string text;
    bool isValue = false;
    Value value = {};
};

struct HiveSection {
    std::vector<std::string> path;  // as the file spells it, root first
    std::vector<std::string> match; // the same in cp1252 capitals, for comparing
    std::vector<HiveLine> lines;    // the [key] line first
};

// A quoted text at text[at] == '"', with the escapes \\ and \"; any other backslash stands
// for itself. at ends past the closing quote.
bool ReadQuoted(const std::string &text, size_t &at, std::string &out)
{
    for (++at; at < text.size();) {
        char c = text[at++];
        if (c == '"')
            return true;
        if (c == '\\' && at < text.size() && (text[at] == '\\' || text[at] == '"'))
            c = text[at++];
        out += c;
    }
    return false;
}

std::string Quoted(const std::string &text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// "01,02,ff": bytes separated by commas; a comma may end the list.
bool ReadHexList(const std::string &list, std::string &bytes)
{
    if (Trim(list).empty())
        return true;
    const auto items = Split(list, ',');
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string item = Trim(items[i]);
        uint32_t byte;
        if (item.empty() && i + 1 == items.size() && i > 0)
            break;
        if (!ParseHex(item, 2, byte))
            return false;
        bytes += static_cast<char>(byte);
    }
    return true;
}

// What follows the '=': "text", dword:0000000a, hex:01,02 or hex(N):01,02.
bool ReadValueData(const std::string &data, Value &value)
{
    if (data.starts_with('"')) {
        size_t at = 0;
        std::string text;
        if (!ReadQuoted(data, at, text) || at != data.size())
            return false;
        value.Type = REG_SZ;
        value.Data = AnsiOfFile(text) + '\0';
        return true;
    }
    if (data.starts_with("dword:")) {
        uint32_t number;
        if (!ParseHex(Trim(data.substr(6)), 8, number))
            return false;
        value.Type = REG_DWORD;
        for (int shift = 0; shift < 32; shift += 8)
            value.Data += static_cast<char>((number >> shift) & 0xFF);
        return true;
    }
    if (data.starts_with("hex:")) {
        value.Type = REG_BINARY;
        return ReadHexList(data.substr(4), value.Data);
    }
    if (data.starts_with("hex(")) {
        const auto close = data.find("):");
        return close != std::string::npos && ParseHex(data.substr(4, close - 4), 8, value.Type) &&
               ReadHexList(data.substr(close + 2), value.Data);
    }
    return false;
}

std::string HexDigits(uint32_t number, int width)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    do {
        out.insert(out.begin(), digits[number & 0xF]);
        number >>= 4;
    } while (number != 0 || static_cast<int>(out.size()) < width);
    return out;
}

// The value as the registry editor writes it, in cp1252; a long hex list goes on over
// lines that end in a backslash. A text that cannot stand between quotes on one line (a NUL
// inside, a line break, no closing NUL), or whose bytes would read back as UTF-8, is
// written as hex(1).
std::string FormatValueLine(const Value &value)
{
    std::string line = (value.Name.empty() ? "@" : Quoted(value.Name)) + "=";
    const std::string &data = value.Data;
    if (value.Type == REG_SZ && !data.empty() && data.find('\0') == data.size() - 1 &&
        data.find_first_of("\r\n") == std::string::npos) {
        const std::string text = data.substr(0, data.size() - 1);
        if (AnsiOfFile(text) == text)
            return line + Quoted(text);
    }
    if (value.Type == REG_DWORD && data.size() == 4) {
        uint32_t number = 0;
        for (int i = 3; i >= 0; --i)
            number = (number << 8) | static_cast<unsigned char>(data[i]);
        return line + "dword:" + HexDigits(number, 8);
    }
    line += value.Type == REG_BINARY ? "hex:" : "hex(" + HexDigits(value.Type, 1) + "):";
    std::string text;
    for (size_t i = 0; i < data.size(); ++i) {
        std::string item = HexDigits(static_cast<unsigned char>(data[i]), 2);
        if (i + 1 < data.size())
            item += ',';
        if (line.size() + item.size() > 78) {
            text += line + "\\\n";
            line = "  ";
        }
        line += item;
    }
    return text + line;
}

// A [key] line. A line that names no key starts a section that matches none, so the values
// under it, meant for that key, are not taken for those of the key above.
HiveSection KeySection(const std::string &text)
{
    HiveSection section{{}, {}, {{text}}};
    const std::string line = Trim(text);
    if (line.size() < 3 || !line.ends_with(']'))
        return section;
    std::vector<std::string> path = Split(line.substr(1, line.size() - 2), '\\'), match;
    for (const auto &name : path) {
        if (name.empty())
            return section;
        match.push_back(AnsiUpperCase(AnsiOfFile(name)));
    }
    section.path = std::move(path);
    section.match = std::move(match);
    return section;
}

// The value line at lines[i], with the continuation lines of a hex list; i ends on its
// last line. False, leaving both alone, when the line says nothing this reader knows.
bool ReadValueLine(const std::vector<std::string> &lines, size_t &i, HiveLine &entry)
{
    const std::string line = Trim(lines[i]);
    size_t at = 0;
    std::string name;
    if (line.starts_with('@'))
        at = 1;
    else if (!line.starts_with('"') || !ReadQuoted(line, at, name))
        return false;
    const std::string rest = Trim(line.substr(at));
    if (!rest.starts_with('='))
        return false;
    std::string data = Trim(rest.substr(1)), text = lines[i];
    size_t last = i;
    while (data.starts_with("hex") && data.ends_with('\\') && last + 1 < lines.size()) {
        data.pop_back();
        data += Trim(lines[++last]);
        text += "\n" + lines[last];
    }
    Value value{AnsiOfFile(name), REG_NONE, {}};
    if (!ReadValueData(data, value))
        return false;
    entry = {text, true, value};
    i = last;
    return true;
}

class Hive {
public:
    // Empty when the text is not a hive: 16-bit text or binary, or no header. A line that
    // is none of a [key], a value, a comment or a blank is kept as it stands and read as
    // nothing, as are values before the first key.
    static std::optional<Hive> Parse(const std::string &fileText);

    bool KeyExists(const std::vector<std::string> &key) const;
    std::vector<Value> ValuesOf(const std::vector<std::string> &key) const;
    // Creates or replaces the value in an existing key, keeping the spelling of the
    // names already in the file.
    void SetValue(const std::vector<std::string> &key, const Value &value);
    std::string Text() const;

private:
    // A line the hive writes anew ends as the file's header line does, LF or CR LF, and so
    // does each of its continuation lines.
    std::string NewLine(const std::string &text) const
    {
        if (!crlf_)
            return text;
        std::string out;
        for (char c : text)
            out += c == '\n' ? "\r\n" : std::string(1, c);
        return out + '\r';
    }
    // The first section holds the header and what precedes the first key; its empty
    // path matches no key.
    std::vector<HiveSection> sections_;
    std::string byteOrderMark_;
    bool crlf_ = false;
    bool finalLineEnd_ = true; // a file may end without one, and a save keeps it so
};

std::optional<Hive> Hive::Parse(const std::string &fileText)
{
    // 8-bit text holds no NUL; 16-bit text and binary files do.
    if (fileText.find('\0') != std::string::npos)
        return std::nullopt;
    Hive hive;
    if (fileText.starts_with("\xEF\xBB\xBF"))
        hive.byteOrderMark_ = fileText.substr(0, 3);
    std::string text = fileText.substr(hive.byteOrderMark_.size());
    hive.finalLineEnd_ = text.ends_with('\n');
    if (hive.finalLineEnd_)
        text.pop_back();
    // Each line keeps its carriage return, so a save gives back every line it does not
    // change byte for byte.
    std::vector<std::string> lines = Split(text, '\n');
    if (std::find(std::begin(kHeaders), std::end(kHeaders), Trim(lines[0])) == std::end(kHeaders))
        return std::nullopt;
    hive.crlf_ = lines[0].ends_with('\r');
    // Ended as the others while held; Text() takes the end off again.
    if (!hive.finalLineEnd_ && hive.crlf_)
        lines.back() += '\r';

    hive.sections_.push_back({{}, {}, {{lines[0]}}});
    for (size_t i = 1; i < lines.size(); ++i) {
        if (Trim(lines[i]).starts_with('[')) {
            hive.sections_.push_back(KeySection(lines[i]));
            continue;
        }
        HiveLine entry{lines[i]};
        ReadValueLine(lines, i, entry);
        hive.sections_.back().lines.push_back(std::move(entry));
    }
    return hive;
}

bool Hive::KeyExists(const std::vector<std::string> &key) const
{
    for (const auto &section : sections_)
        if (section.match.size() >= key.size() && std::equal(key.begin(), key.end(), section.match.begin()))
            return true;
    return false;
}

std::vector<Value> Hive::ValuesOf(const std::vector<std::string> &key) const
{
    std::vector<Value> values;
    for (const auto &section : sections_) {
        if (section.match != key)
            continue;
        for (const auto &line : section.lines) {
            if (!line.isValue)
                continue;
            auto same = std::find_if(values.begin(), values.end(),
                                     [&](const Value &v) { return SameName(v.Name, line.value.Name); });
            if (same != values.end())
                *same = line.value; // as on import, a later line wins
            else
                values.push_back(line.value);
        }
    }
    return values;
}

void Hive::SetValue(const std::vector<std::string> &key, const Value &value)
{
    struct Place {
        size_t section, line;
    };
    std::vector<Place> places;
    HiveSection *lastOfKey = nullptr;
    for (size_t s = 0; s < sections_.size(); ++s) {
        if (sections_[s].match != key)
            continue;
        lastOfKey = &sections_[s];
        for (size_t l = 0; l < sections_[s].lines.size(); ++l) {
            const HiveLine &line = sections_[s].lines[l];
            if (line.isValue && SameName(line.value.Name, value.Name))
                places.push_back({s, l});
        }
    }

    if (!places.empty()) {
        // The last line is the one that counts: it takes the new value, the others go.
        HiveLine &last = sections_[places.back().section].lines[places.back().line];
        Value renewed = value;
        renewed.Name = last.value.Name;
        last = {NewLine(FormatValueLine(renewed)), true, renewed};
        places.pop_back();
        for (auto place = places.rbegin(); place != places.rend(); ++place)
            sections_[place->section].lines.erase(sections_[place->section].lines.begin() + place->line);
        return;
    }

    HiveLine entry{NewLine(FormatValueLine(value)), true, value};
    if (lastOfKey) {
        auto &lines = lastOfKey->lines;
        auto after = std::find_if(lines.rbegin(), lines.rend(), [](const HiveLine &l) { return l.isValue; });
        lines.insert(after == lines.rend() ? lines.begin() + 1 : after.base(), std::move(entry));
        return;
    }

    // The key exists only as the beginning of a deeper key: give it a section of its own,
    // spelt as the deeper key spells it.
    const auto deeper = std::find_if(sections_.begin(), sections_.end(), [&](const HiveSection &s) {
        return s.match.size() > key.size() && std::equal(key.begin(), key.end(), s.match.begin());
    });
    HiveSection section{{deeper->path.begin(), deeper->path.begin() + key.size()}, key, {}};
    std::string header = "[";
    for (size_t i = 0; i < section.path.size(); ++i)
        header += (i ? "\\" : "") + section.path[i];
    section.lines = {{NewLine(header + "]")}, std::move(entry)};
    if (!Trim(sections_.back().lines.back().text).empty())
        sections_.back().lines.push_back({NewLine("")});
    sections_.push_back(std::move(section));
}

std::string Hive::Text() const
{
    std::string text = byteOrderMark_;
    for (const auto &section : sections_)
        for (const auto &line : section.lines)
            text += line.text + "\n";
    if (!finalLineEnd_) {
        text.pop_back();
        if (crlf_ && text.ends_with('\r'))
            text.pop_back();
    }
    return text;
}

// ---- The hive file on disk -----------------------------------------------------------

// The whole hive; false, too, when it grows beyond a hive's size while it is read.
bool ReadWholeFile(const std::string &path, std::string &text, mode_t *mode = nullptr)
{
    const int fd = OpenRegularFile(path, kMaxHiveSize, mode);
    if (fd < 0)
        return false;
    bool ok = true;
    char buffer[65536];
    for (ssize_t got; ok && (got = read(fd, buffer, sizeof buffer)) != 0;) {
        if (got < 0)
            ok = errno == EINTR;
        else
            text.append(buffer, static_cast<size_t>(got));
        ok = ok && text.size() <= kMaxHiveSize;
    }
    close(fd);
    return ok;
}

bool WriteAll(int fd, const std::string &text)
{
    for (size_t done = 0; done < text.size();) {
        const ssize_t put = write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno != EINTR)
            return false;
        if (put > 0)
            done += static_cast<size_t>(put);
    }
    return true;
}

// Gives a file the hive's owner and group; where the writer may not give a file away,
// the group at least. False when not even that: the file has the writer's group, which
// is to get no more than everyone has.
bool TakeOwnerOf(int fd, const struct stat &hive)
{
    return fchown(fd, hive.st_uid, hive.st_gid) == 0 || fchown(fd, static_cast<uid_t>(-1), hive.st_gid) == 0;
}

// Writes a temporary file beside the hive and renames it over the hive, so a reader or a
// crash sees either the old file or the new one whole.
bool ReplaceFile(const std::string &path, const std::string &text, mode_t mode)
{
    std::string temporary = path + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // The new file keeps the old one's owner and group, so the hive stays readable by
    // whoever read it.
    struct stat old;
    if (stat(path.c_str(), &old) == 0 && !TakeOwnerOf(fd, old))
        mode = (mode & ~S_IRWXG) | ((mode & S_IRWXO) << 3);
    bool written = fchmod(fd, mode) == 0 && WriteAll(fd, text) && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (!written || !closed || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    std::string directory = std::filesystem::path(path).parent_path().string();
    const int dirFd = open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

// Writers take turns through a lock file beside the hive; the hive itself cannot carry
// the lock, since every write replaces it. Its opening does not wait, should a FIFO have
// taken its name. Whoever can open the lock can hold it and keep every save waiting, so
// only those who may write the hive can open it, and no save waits long.
class HiveLock {
public:
    HiveLock(const std::string &hivePath, const struct stat &hive)
        : fd_(open((hivePath + ".lock").c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                   0600))
    {
        if (fd_ >= 0 && !(OpenToWritersOnly(hive) && Take())) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~HiveLock()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    HiveLock(const HiveLock &) = delete;
    HiveLock &operator=(const HiveLock &) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    // Only a regular file of one name is used: for a link, or a second name of a file
    // elsewhere, a writer as root would give that file away and change its mode.
    bool OpenToWritersOnly(const struct stat &hive)
    {
        struct stat lock;
        if (fstat(fd_, &lock) != 0 || !S_ISREG(lock.st_mode) || lock.st_nlink != 1)
            return false;
        TakeOwnerOf(fd_, hive);
        if (fstat(fd_, &lock) != 0)
            return false;
        // Reading and writing for the owner, and for the group and others where they may
        // write the hive, the group only when it is the hive's. Another user's lock, which
        // this writer cannot change, is used as it is: a wait for it ends all the same.
        const mode_t writers = hive.st_mode & (lock.st_gid == hive.st_gid ? 022 : 002);
        const mode_t mode = 0600 | writers | writers << 1;
        if ((lock.st_mode & 0777) != mode)
            fchmod(fd_, mode);
        return true;
    }

    // Polled, since a blocking flock cannot be given a time limit.
    bool Take()
    {
        const auto until = std::chrono::steady_clock::now() + HiveLockWait;
        while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    int fd_;
};

std::optional<Hive> LoadHive(const std::string &path)
{
    std::string text;
    if (!ReadWholeFile(path, text))
        return std::nullopt;
    return Hive::Parse(text);
}

// Re-reads the hive under the lock, changes the one value and replaces the file; values
// receives the key's values as written. False when the hive is missing, unreadable or not
// a hive, the lock cannot be had, the key is gone, the file would grow past a hive's size,
// or it cannot be replaced.
bool StoreValue(const std::string &hivePath, const std::vector<std::string> &key, const Value &value,
                std::vector<Value> &values)
{
    if (value.Name.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        return false;
    // A hive reached through a link is replaced where it really lies. A hive the user may
    // not write is closed to writing, though its directory may let the file be replaced.
    // Beside anything but a regular file of a hive's size no lock is even made.
    std::error_code error;
    const std::string file = std::filesystem::canonical(hivePath, error).string();
    struct stat status;
    if (error || stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<uintmax_t>(status.st_size) > kMaxHiveSize || access(file.c_str(), W_OK) != 0)
        return false;
    HiveLock lock(file, status);
    std::string text;
    mode_t mode;
    if (!lock.Held() || !ReadWholeFile(file, text, &mode))
        return false;
    auto hive = Hive::Parse(text);
    if (!hive || !hive->KeyExists(key))
        return false;
    // A value written as the key holds it leaves the file alone, so a save that changes
    // nothing keeps every byte, a line spelt by hand or by an earlier build included.
    const std::vector<Value> current = hive->ValuesOf(key);
    const auto same = std::find_if(current.begin(), current.end(),
                                   [&](const Value &v) { return SameName(v.Name, value.Name); });
    if (same != current.end() && same->Type == value.Type && same->Data == value.Data) {
        values = current;
        return true;
    }
    // A file past the limit would read as no hive at all: what fits stays as it is.
    hive->SetValue(key, value);
    const std::string changed = hive->Text();
    if (changed.size() > kMaxHiveSize || !ReplaceFile(file, changed, mode))
        return false;
    values = hive->ValuesOf(key);
    return true;
}

// The key's path from the root, in capitals; empty when a name in it is empty, as in a
// path that ends in a backslash.
std::vector<std::string> KeyPath(const std::string &key)
{
    std::vector<std::string> path{AnsiUpperCase(kRootName)};
    const std::string relative = key.starts_with('\\') ? key.substr(1) : key;
    if (relative.empty())
        return path;
    for (const auto &name : Split(relative, '\\')) {
        if (name.empty())
            return {};
        path.push_back(AnsiUpperCase(name));
    }
    return path;
}

std::string EnvironmentText(const char *name)
{
    const char *value = getenv(name);
    return value ? value : "";
}

} // namespace

std::string RegistryHivePath()
{
    if (std::string named = EnvironmentText("TAVLO_REGISTRY"); !named.empty())
        return named;
    std::string config = EnvironmentText("XDG_CONFIG_HOME");
    if (!config.starts_with('/')) {
        std::string home = EnvironmentText("HOME");
        if (home.empty())
            if (const passwd *user = getpwuid(getuid()))
                home = user->pw_dir;
        config = home + "/.config";
    }
    return config + "/tavlo/registry.reg";
}

TRegistry::TRegistry() : RootKey(HKEY_LOCAL_MACHINE) {}

bool TRegistry::OpenKey(const std::string &key, bool)
{
    CloseKey();
    const auto path = KeyPath(key);
    if (RootKey != HKEY_LOCAL_MACHINE || path.empty())
        return false;
    const std::string hivePath = RegistryHivePath();
    const auto hive = LoadHive(hivePath);
    if (!hive || !hive->KeyExists(path))
        return false;
    hivePath_ = hivePath;
    keyPath_ = path;
    values_ = hive->ValuesOf(path);
    keyOpen_ = true;
    return true;
}

void TRegistry::CloseKey()
{
    keyOpen_ = false;
    keyPath_.clear();
    values_.clear();
}

const TRegistry::Value *TRegistry::FindValue(const std::string &name) const
{
    for (const auto &value : values_)
        if (SameName(value.Name, name))
            return &value;
    return nullptr;
}

bool TRegistry::ValueExists(const std::string &name) const
{
    return FindValue(name) != nullptr;
}

DWORD TRegistry::GetDataType(const std::string &name) const
{
    const Value *value = FindValue(name);
    return value ? value->Type : REG_NONE;
}

std::string TRegistry::ReadString(const std::string &name)
{
    const Value *value = FindValue(name);
    if (!value || value->Data.empty())
        return "";
    if (value->Type != REG_SZ && value->Type != REG_EXPAND_SZ)
        throw ERegistryException(FormatMessage("Invalid data type for '%s'", name));
    return value->Data.substr(0, value->Data.find('\0'));
}

void TRegistry::WriteString(const std::string &name, const std::string &value)
{
    PutValue(name, REG_SZ, value + '\0');
}

std::vector<uint8_t> TRegistry::ReadBinaryData(const std::string &name)
{
    const Value *value = FindValue(name);
    if (!value)
        return {};
    if (value->Type != REG_BINARY)
        throw ERegistryException(FormatMessage("Invalid data type for '%s'", name));
    return {value->Data.begin(), value->Data.end()};
}

void TRegistry::WriteBinaryData(const std::string &name, const std::vector<uint8_t> &data)
{
    PutValue(name, REG_BINARY, std::string(data.begin(), data.end()));
}

void TRegistry::PutValue(const std::string &name, DWORD type, const std::string &data)
{
    if (!keyOpen_ || !StoreValue(hivePath_, keyPath_, {name, type, data}, values_))
        throw ERegistryException(FormatMessage("Failed to set data for '%s'", name));
}
