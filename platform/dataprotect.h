// Data protection for values kept in the registry: a secret box (XSalsa20-Poly1305)
// under a machine key kept beside the hive, in "<hive>.key", readable by exactly those
// who can read the hive, so every user of the machine can open what another stored.
#pragma once

#include "registry.h"

#include <cstdint>
#include <string>
#include <vector>

// The sealed form: "TAVLO-SEALED-1", a 24-byte nonce, then the box. Empty when no key
// can be had (the key file cannot be read or created).
std::vector<uint8_t> ProtectData(const std::string &plain);
// False for anything that is not a box sealed under this machine's key.
bool UnprotectData(const std::vector<uint8_t> &sealed, std::string &plain);

// A text value in the open key, protected or in clear: REG_SZ and REG_EXPAND_SZ are clear
// text and read as ReadString reads them; a REG_BINARY value is opened, and one that
// cannot be opened reads as ""; other types read as ReadString reads them.
std::string ReadProtectedString(TRegistry &reg, const std::string &name);
// Stores the sealed form as REG_BINARY; raises "Failed to set data for '%s'" when the
// value cannot be sealed or written.
void WriteProtectedString(TRegistry &reg, const std::string &name, const std::string &plain);
