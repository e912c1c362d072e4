#include "dataprotect.h"

#include "sysutils.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string kSealedHeader = "TAVLO-SEALED-1";
const size_t kSealedOverhead = kSealedHeader.size() + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;

// Wipes itself, so the key does not linger in freed memory.
struct MachineKey {
    std::array<unsigned char, crypto_secretbox_KEYBYTES> bytes;
    ~MachineKey() { sodium_memzero(bytes.data(), bytes.size()); }
};

bool SodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// A key file is a regular file of exactly the key's bytes.
bool ReadKey(const std::string &path, MachineKey &key)
{
    const int fd = OpenRegularFile(path, key.bytes.size());
    if (fd < 0)
        return false;
    const ssize_t got = read(fd, key.bytes.data(), key.bytes.size());
    char extra;
    const ssize_t more = read(fd, &extra, 1);
    close(fd);
    return got == static_cast<ssize_t>(key.bytes.size()) && more == 0;
}

// Makes the key whole in a temporary file and links it into place, which fails when
// another process was first: then both use that one.
bool CreateKey(const std::string &path, const std::string &hivePath, MachineKey &key)
{
    // Readable by whoever can read the hive; a hive not there yet gives the owner alone.
    mode_t mode = 0600;
    gid_t group = static_cast<gid_t>(-1);
    struct stat hive;
    if (stat(hivePath.c_str(), &hive) == 0) {
        mode = (hive.st_mode & 0444) | 0600;
        group = hive.st_gid;
    }
    std::string temporary = path + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    if (group != static_cast<gid_t>(-1) && fchown(fd, static_cast<uid_t>(-1), group) != 0)
        mode &= ~S_IRGRP; // the group would not be the hive's
    randombytes_buf(key.bytes.data(), key.bytes.size());
    bool written = fchmod(fd, mode) == 0 &&
                   write(fd, key.bytes.data(), key.bytes.size()) == static_cast<ssize_t>(key.bytes.size()) &&
                   fsync(fd) == 0;
    written = close(fd) == 0 && written;
    const bool linked = written && link(temporary.c_str(), path.c_str()) == 0;
    unlink(temporary.c_str());
    return linked || ReadKey(path, key);
}

bool GetKey(bool createMissing, MachineKey &key)
{
    // Beside the hive itself, however it is reached, as writes replace the hive there.
    std::error_code error;
    std::string hivePath = std::filesystem::weakly_canonical(RegistryHivePath(), error).string();
    if (error)
        hivePath = RegistryHivePath();
    const std::string path = hivePath + ".key";
    return ReadKey(path, key) || (createMissing && CreateKey(path, hivePath, key));
}

} // namespace

std::vector<uint8_t> ProtectData(const std::string &plain)
{
    MachineKey key;
    if (!SodiumReady() || !GetKey(true, key))
        return {};
    std::vector<uint8_t> sealed(kSealedOverhead + plain.size());
    std::copy(kSealedHeader.begin(), kSealedHeader.end(), sealed.begin());
    unsigned char *nonce = sealed.data() + kSealedHeader.size();
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char *>(plain.data()),
                          plain.size(), nonce, key.bytes.data());
    return sealed;
}

bool UnprotectData(const std::vector<uint8_t> &sealed, std::string &plain)
{
    if (sealed.size() < kSealedOverhead || !std::equal(kSealedHeader.begin(), kSealedHeader.end(), sealed.begin()))
        return false;
    MachineKey key;
    if (!SodiumReady() || !GetKey(false, key))
        return false;
    const unsigned char *nonce = sealed.data() + kSealedHeader.size();
    const unsigned char *box = nonce + crypto_secretbox_NONCEBYTES;
    std::string opened(sealed.size() - kSealedOverhead, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(opened.data()), box,
                                   sealed.size() - kSealedHeader.size() - crypto_secretbox_NONCEBYTES, nonce,
                                   key.bytes.data()) != 0)
        return false;
    plain = std::move(opened);
    return true;
}

std::string ReadProtectedString(TRegistry &reg, const std::string &name)
{
    if (reg.GetDataType(name) != REG_BINARY)
        return reg.ReadString(name);
    std::string plain;
    return UnprotectData(reg.ReadBinaryData(name), plain) ? plain : "";
}

void WriteProtectedString(TRegistry &reg, const std::string &name, const std::string &plain)
{
    // A box that opens to this password already is written again as it is, so a save that
    // changes nothing leaves the hive's bytes alone; a new box for every save would not.
    if (reg.GetDataType(name) == REG_BINARY) {
        std::vector<uint8_t> stored = reg.ReadBinaryData(name);
        std::string opened;
        if (UnprotectData(stored, opened) && opened == plain) {
            reg.WriteBinaryData(name, stored);
            return;
        }
    }
    const std::vector<uint8_t> sealed = ProtectData(plain);
    if (sealed.empty())
        throw ERegistryException(FormatMessage("Failed to set data for '%s'", name));
    reg.WriteBinaryData(name, sealed);
}
