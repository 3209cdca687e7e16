#pragma once
// Terrain fixtures: terrain images written as terrain files by the generator's own writer, a map loaded from
// a file the way the level reader loads it, and a capture of the error log's messages.
#include "Tools/TerrainGen/TerrainImage.h"
#include "support/FileFixtures.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class ZLog;
class ZMap;
class ZSceneManager;

namespace fixtures {
// An image of width x height tiles whose height byte and attribute byte come from the functions.
terrain::Image MakeImage(uint32_t width, uint32_t height, const std::function<uint8_t(uint32_t, uint32_t)>& heightByte,
                         const std::function<uint8_t(uint32_t, uint32_t)>& attributes = {});

void WriteFileBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);

// Opens the file through the file system (its absolute name as an engine text), hands it to the map's Create
// and gives it back. The file must be closed again after Create, whatever the result.
long LoadMap(ZMap& map, const std::filesystem::path& file, ZSceneManager* scene = nullptr);

// While it lives, error reports go to an error log in a temporary root and are kept here.
class ErrorCapture
{
public:
    ErrorCapture();
    ~ErrorCapture();
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    bool Saw(const std::string& text) const;
    size_t Count() const;
    std::string All() const; // every message, one per line
    void Clear();

private:
    TempFolder m_Root; // the error log's own file goes here
    ZLog* m_Log;
};
} // namespace fixtures
