// Zip archives: the directory walk, every entry's length and data, and a save into the archive (which
// takes the old archive apart and rebuilds it).
#include "core/ZArchive.h"

#include "fuzz/FuzzFiles.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = fuzz::WriteInput("input.zfa", data, size);
    ZArchive archive;
    if (!archive.SetName(path.c_str()))
        return 0;
    std::vector<std::string> names;
    if (archive.OpenWalk()) {
        for (bool more = archive.GoToFirst(); more && names.size() < 64; more = archive.GoToNext())
            names.push_back(archive.GetCurrentName());
        archive.Close();
    }
    std::vector<char> buffer(1 << 16);
    for (const std::string& name : names) {
        archive.Length(name.c_str());
        archive.Load(name.c_str(), buffer.data(), static_cast<unsigned long>(buffer.size()));
    }
    archive.Save("fuzz.txt", "saved", 5);
    return 0;
}
