#pragma once
// ZPatchPayload: the files the patch installer carries and how it reads them out of its own program file.
//
// Payload format: the installer's program file is its own program image followed directly by the carried
// files, back to back, in the table's order, with nothing between them; the file ends with the last one.
// The table (name, place in the installation, size and SHA-256 of each file) is compiled into the
// installer by the build that appends the files, so the payload starts at the file's size minus the sum of
// the sizes. Every file is checked against its SHA-256 before the installer writes anything.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct ZPatchEntry
{
    const char* Name;   // shown while it is copied
    const char* Target; // path below the installation folder, '/' separated
    uint64_t Size;
    std::array<uint8_t, 32> Sha256;
};

// The SHA-256 digest of the bytes (OpenSSL's libcrypto).
std::array<uint8_t, 32> ZPatchSha256(const std::string& bytes);

// Reads the carried files out of the program file ownFile: one text per entry of the table, in order.
// False, with the reason in error, when the file cannot be read, is shorter than the payload, or a file does
// not match its size or its SHA-256.
bool ZReadPatchPayload(const std::string& ownFile, const std::vector<ZPatchEntry>& table,
                       std::vector<std::string>& files, std::string& error);

// The table the build compiled into this installer.
const std::vector<ZPatchEntry>& ZPatchTable();
