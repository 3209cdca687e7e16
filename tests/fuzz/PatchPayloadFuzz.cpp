// The patch installer's payload: an installer file read through its table and, when it passes, written into
// a small installation. The first three bytes give the three carried files' sizes; the fourth says whether
// the table holds their true SHA-256 digests (the written path) or digests of nothing (the refused path).
#include "CPatchDlg.h"
#include "ZPatchPayload.h"
#include "ZRegistry.h"

#include "fuzz/FuzzFiles.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {
// A fake installation under the fuzz folder and the registry naming it, made once.
const std::string& RegistryFile()
{
    static const std::string file = [] {
        const std::string root = fuzz::Folder() + "/install";
        std::filesystem::create_directories(root + "/Bin/ELN/Plugins");
        std::ofstream(root + "/Bin/ELN/Game") << "game";
        const std::string path = fuzz::Folder() + "/registry.txt";
        ZRegistry registry(path);
        registry.SetText(CPatchDlg::RegistryKey, CPatchDlg::RegistryValue, root);
        registry.Save();
        return path;
    }();
    return file;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const std::string own = fuzz::WriteInput("ELN_Patch", data + 4, size - 4);
    const std::string body(reinterpret_cast<const char*>(data + 4), size - 4);
    static const char* const Places[] = {"Game", "libZavex.so", "Plugins/XAnimLoader.zp"};
    CPatchDlg::Options options;
    uint64_t end = body.size();
    std::vector<ZPatchEntry> table(3);
    for (int i = 2; i >= 0; --i) {
        const uint64_t length = std::min<uint64_t>(data[i] % 64, end);
        end -= length;
        table[static_cast<size_t>(i)] = {Places[i], Places[i], length,
                                         ZPatchSha256((data[3] & 1) ? body.substr(end, length) : std::string())};
    }
    options.Table = table;
    options.OwnFile = own;
    options.RegistryFile = RegistryFile();
    CPatchDlg dialog(options);
    if (dialog.OnInitDialog())
        dialog.OnOK();
    return 0;
}
