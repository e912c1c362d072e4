// The registry of the class library, kept in one hive file for HKEY_LOCAL_MACHINE.
//
// The hive is a text file in the registry editor's format ("REGEDIT4", [key] sections,
// "name"="text", dword:, hex:, hex(N): values), so an administrator can set keys up by
// hand. It is 8-bit cp1252 text, as the programs' texts are: names and values pass byte
// for byte, and a write that changes nothing leaves the file as it is. A line the reader
// does not understand is passed over, and a write keeps it where it stands. Keys are
// opened, never created. An object reads the file at OpenKey; each write re-reads the file
// under a lock, changes the one value and replaces the file atomically. Names of keys and
// values compare without regard to case; the file keeps its spelling.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using DWORD = uint32_t;
using HKEY = uintptr_t;

extern const HKEY HKEY_LOCAL_MACHINE;

// Value types, numbered as the hive file's hex(N) gives them.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

// A hive is a few kilobytes; a larger file is not read as one.
constexpr size_t kMaxHiveSize = 4 << 20;

// How long a write waits for another writer's lock before it fails: long enough for
// another program's save to end, short enough not to freeze a window. A test may shorten it.
extern std::chrono::milliseconds HiveLockWait;

// The hive file: $TAVLO_REGISTRY, else $XDG_CONFIG_HOME/tavlo/registry.reg,
// else ~/.config/tavlo/registry.reg.
std::string RegistryHivePath();

class TRegistry {
public:
    // Root HKEY_LOCAL_MACHINE.
    TRegistry();

    HKEY RootKey;

    // Opens an existing key by its path below the root; never creates one, whatever
    // canCreate says. False when the key is missing or the file cannot be read or is no
    // hive (no regular file of a hive's size, not 8-bit text, or without the registry
    // editor's header).
    bool OpenKey(const std::string &key, bool canCreate);
    void CloseKey();

    // A value's text: "" when no key is open, the value is missing or holds no data;
    // REG_SZ and REG_EXPAND_SZ up to the first NUL, unexpanded; any other type holding
    // data raises ERegistryException "Invalid data type for '%s'".
    std::string ReadString(const std::string &name);
    // Stores REG_SZ, the text and one NUL; raises "Failed to set data for '%s'" when no
    // key is open or the hive refuses the write.
    void WriteString(const std::string &name, const std::string &value);

    bool ValueExists(const std::string &name) const;
    // REG_NONE for a missing value.
    DWORD GetDataType(const std::string &name) const;
    // The bytes of a REG_BINARY value; empty when missing; another type raises
    // "Invalid data type for '%s'".
    std::vector<uint8_t> ReadBinaryData(const std::string &name);
    // Stores REG_BINARY; fails as WriteString does.
    void WriteBinaryData(const std::string &name, const std::vector<uint8_t> &data);

    // A value as the hive holds it.
    struct Value {
        std::string Name; // cp1252
        DWORD Type = REG_NONE;
        std::string Data; // the raw bytes; a text's bytes end with its NUL
    };

private:
    const Value *FindValue(const std::string &name) const;
    void PutValue(const std::string &name, DWORD type, const std::string &data);

    bool keyOpen_ = false;
    std::string hivePath_;
    std::vector<std::string> keyPath_;  // root first, in cp1252 capitals
    std::vector<Value> values_;         // the open key's values as last read
};
