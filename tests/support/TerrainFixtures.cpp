/*
 * Builds terrain images in memory, writes byte files, loads a map through the engine's file system
 * and collects error messages for tests. An ErrorCapture redirects the file system root, installs
 * its own log and registers Record, which appends each message to s_messages; Saw, Count and All
 * then read that list. The list belongs to the whole program, so creating a second capture empties
 * what the first had gathered.
 */
#include "support/TerrainFixtures.h"

#include "core/ZFile.h"
#include "core/ZFileSystem.h"
#include "core/ZLog.h"
#include "support/FileFixtures.h"
#include "world/ZMap.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

namespace fixtures {
namespace {
std::vector<std::string> s_messages;

void Record(const ZLog&, const char* message)
{
    s_messages.push_back(message);
}
} // namespace

terrain::Image MakeImage(uint32_t width, uint32_t height, const std::function<uint8_t(uint32_t, uint32_t)>& heightByte,
                         const std::function<uint8_t(uint32_t, uint32_t)>& attributes)
{
    terrain::Image image(width, height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            image.heights[image.Index(x, y)] = heightByte(x, y);
            // Calling an empty std::function throws, so without an attribute function each tile
            // gets 0.
            image.attributes[image.Index(x, y)] = attributes ? attributes(x, y) : 0;
        }
    }
    return image;
}

void WriteFileBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open ends up here too, because writing to an unopened stream leaves it failed.
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

long LoadMap(ZMap& map, const std::filesystem::path& file, ZSceneManager* scene)
{
    ZFileSystem& fileSystem = ZFileSystem::GetInstance();
    ZFile* terrainFile = fileSystem.Create();
    terrainFile->SetName(ToEngine(file.string()).c_str());
    const long result = map.Create(scene, terrainFile, nullptr);
    // EXPECT rather than ASSERT, so a failure still reaches Destroy and the result is returned.
    EXPECT_FALSE(terrainFile->IsOpen()) << "Create leaves the terrain file closed";
    fileSystem.Destroy(terrainFile);
    return result;
}

ErrorCapture::ErrorCapture()
{
    // The root must be set before the log is made, as errors.log is a relative name.
    ZFileSystem::SetRoot(m_Root.Path().string().c_str());
    m_Log = new ZLog("errors.log", "ELN error log\n");
    s_messages.clear();
    ZLog::SetErrorLog(m_Log);
    ZLog::SetObserver(Record);
}

ErrorCapture::~ErrorCapture()
{
    // Observer and log are detached before the delete, so the engine keeps no pointer to a freed
    // log. m_Root is destroyed after this body, hence after the log.
    ZLog::SetObserver(nullptr);
    ZLog::SetErrorLog(nullptr);
    delete m_Log;
}

bool ErrorCapture::Saw(const std::string& text) const
{
    for (const std::string& message : s_messages)
        if (message.find(text) != std::string::npos)
            return true;
    return false;
}

size_t ErrorCapture::Count() const
{
    return s_messages.size();
}

std::string ErrorCapture::All() const
{
    std::string all;
    for (const std::string& message : s_messages)
        all += message + "\n";
    return all;
}

void ErrorCapture::Clear()
{
    s_messages.clear();
}
} // namespace fixtures
