/*
 * Cuts the carried files off the end of the installer's own program file and checks each against
 * its digest. The sizes in the table alone decide where each file starts, so table order and file
 * order must agree. The caller gets either all files or, on failure, an empty list and a reason.
 */
#include "ZPatchPayload.h"

#include <openssl/evp.h>

#include <fstream>
#include <memory>

// A failed digest call is not reported separately: the result is then all zero bytes.
std::array<uint8_t, 32> ZPatchSha256(const std::string& bytes)
{
    std::array<uint8_t, 32> digest{};
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != digest.size())
        digest.fill(0);
    return digest;
}

bool ZReadPatchPayload(const std::string& ownFile, const std::vector<ZPatchEntry>& table,
                       std::vector<std::string>& files, std::string& error)
{
    files.clear();
    // Opened at the end, so that tellg below gives the file size.
    std::ifstream in(ownFile, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "cannot open the installer's own file " + ownFile;
        return false;
    }
    const std::streamoff fileSize = in.tellg();
    uint64_t total = 0;
    for (const ZPatchEntry& entry : table) {
        // Bounding each size keeps the sum from wrapping round for a table of ordinary length.
        if (entry.Size > (uint64_t(1) << 40)) {
            error = "the payload table is damaged";
            return false;
        }
        total += entry.Size;
    }
    // Equal sizes fail too, because the program image must come before the payload. A negative
    // size means tellg failed.
    if (fileSize < 0 || static_cast<uint64_t>(fileSize) <= total) {
        error = "the installer's file is shorter than its payload (it is damaged)";
        return false;
    }
    // For a file of 1000 bytes and entries of 300 and 200, reading starts at 500; the second file
    // follows at 800 without another seek.
    in.seekg(static_cast<std::streamoff>(static_cast<uint64_t>(fileSize) - total));
    for (const ZPatchEntry& entry : table) {
        std::string bytes(static_cast<size_t>(entry.Size), '\0');
        if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
            error = std::string("cannot read ") + entry.Name + " from the installer's file";
            files.clear();
            return false;
        }
        // Checked before the file joins the list, so the caller never gets contents that failed.
        if (ZPatchSha256(bytes) != entry.Sha256) {
            error =
                std::string("the carried ") + entry.Name + " does not match its checksum (the installer is damaged)";
            files.clear();
            return false;
        }
        // Keeps files[i] matched to table[i], which CPatchDlg::OnOK relies on when it writes them.
        files.push_back(std::move(bytes));
    }
    return true;
}
