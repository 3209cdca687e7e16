// TerrainGen: writes a level's terrain file, its companion file ("b" appended to the name) and its map
// script ("ent" appended) from a recipe.
//
//     TerrainGen <recipe.lua> <data folder>
//
// A recipe is a Lua 5.1 file (base, string and math libraries) that sets these globals:
//   Output       the terrain file's name relative to the data folder, e.g. "Levels/afghan/afgan0103.map"
//   MapWidth     tiles along world x, 1 to 512 (only whole blocks of 64 tiles are drawn)
//   MapHeight    tiles along world z, 1 to 512
//   TileHeight   function(x, y) -> world height of tile (x, y), 0 to 51; stored as round(height / 0.2)
//   TileTexture  optional function(x, y, height) -> texture index 0 to 127 (default 0)
//   Obstacles    optional ASCII picture of the blocked tiles: '#' blocked, any other character free. Line 1
//                is the row y = 0 and column 1 is x = 0; the picture is stretched over the map, so tile
//                (x, y) takes the character at line y * lines / MapHeight, column x * columns / MapWidth
//                (columns: the longest line; shorter lines are free at their end).
//   Normals      optional, false leaves the "NORM" chunk out (the map then loads with zero normals)
//   Companion    optional: false writes no companion file; a table may replace TileHeight, TileTexture and
//                Obstacles for the companion; absent or true writes the terrain file's tiles again.
//   MapScript    optional text: the level's map script, written as it stands (build it with string.format
//                and TileHeight to place things on the ground). Without it the map script is written empty
//                only when no file of that name exists, so a hand-written script stays.
// Output is byte for byte reproducible from the recipe.
//
// The demo levels' recipes are in levels/; the target demo-levels writes them into Data/Levels/, the folder
// that serves both the campaign's level table (search-path kind 13, names such as "afghan/afgan0103.map")
// and the game program's own levels (kind 28, "main.map").
#include "Tools/TerrainGen/TerrainImage.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

struct Failure
{
    std::string message;
};

class Recipe
{
public:
    Recipe()
        : m_Lua(luaL_newstate())
    {
        if (!m_Lua)
            throw Failure{"cannot create the Lua state"};
        const lua_CFunction openers[] = {luaopen_base, luaopen_string, luaopen_math};
        for (lua_CFunction opener : openers) {
            lua_pushcfunction(m_Lua, opener);
            lua_call(m_Lua, 0, 0);
        }
    }
    ~Recipe() { lua_close(m_Lua); }
    Recipe(const Recipe&) = delete;
    Recipe& operator=(const Recipe&) = delete;

    void Run(const std::string& file)
    {
        if (luaL_loadfile(m_Lua, file.c_str()) != 0 || lua_pcall(m_Lua, 0, 0, 0) != 0)
            throw Failure{lua_tostring(m_Lua, -1)};
    }

    std::string GetText(const char* name, bool required)
    {
        lua_getglobal(m_Lua, name);
        std::string text;
        if (lua_type(m_Lua, -1) == LUA_TSTRING)
            text = lua_tostring(m_Lua, -1);
        else if (required || !lua_isnil(m_Lua, -1))
            throw Failure{std::string(name) + " must be a text"};
        lua_pop(m_Lua, 1);
        return text;
    }

    uint32_t GetSide(const char* name)
    {
        lua_getglobal(m_Lua, name);
        const double value = lua_isnumber(m_Lua, -1) ? lua_tonumber(m_Lua, -1) : -1.0;
        lua_pop(m_Lua, 1);
        if (!(value >= 1.0 && value <= 512.0) || value != std::floor(value))
            throw Failure{std::string(name) + " must be a whole number from 1 to 512"};
        return static_cast<uint32_t>(value);
    }

    // A yes/no setting: def when unset, the value of a boolean, true for a table (allowTable).
    bool GetFlag(const char* name, bool def, bool allowTable)
    {
        lua_getglobal(m_Lua, name);
        const int type = lua_type(m_Lua, -1);
        const bool value = type == LUA_TBOOLEAN ? lua_toboolean(m_Lua, -1) != 0 : def;
        lua_pop(m_Lua, 1);
        if (type != LUA_TNIL && type != LUA_TBOOLEAN && !(allowTable && type == LUA_TTABLE))
            throw Failure{std::string(name) +
                          (allowTable ? " must be true, false or a table" : " must be true or false")};
        return type == LUA_TTABLE ? true : value;
    }

    // Pushes the named field of the companion table when it has one, else the global; leaves one value.
    void PushSetting(const char* name, bool companion)
    {
        if (companion) {
            lua_getglobal(m_Lua, "Companion");
            if (lua_istable(m_Lua, -1)) {
                lua_getfield(m_Lua, -1, name);
                lua_remove(m_Lua, -2);
                if (!lua_isnil(m_Lua, -1))
                    return;
            }
            lua_pop(m_Lua, 1);
        }
        lua_getglobal(m_Lua, name);
    }

    std::string GetPicture(bool companion)
    {
        PushSetting("Obstacles", companion);
        std::string text;
        if (lua_type(m_Lua, -1) == LUA_TSTRING)
            text = lua_tostring(m_Lua, -1);
        else if (!lua_isnil(m_Lua, -1))
            throw Failure{"Obstacles must be a text"};
        lua_pop(m_Lua, 1);
        return text;
    }

    // Calls the setting's function with the arguments; def when the setting is unset.
    double Call(const char* name, bool companion, std::initializer_list<double> arguments, bool required, double def)
    {
        PushSetting(name, companion);
        if (lua_isnil(m_Lua, -1)) {
            lua_pop(m_Lua, 1);
            if (required)
                throw Failure{std::string(name) + " is not defined"};
            return def;
        }
        if (!lua_isfunction(m_Lua, -1))
            throw Failure{std::string(name) + " must be a function"};
        for (double argument : arguments)
            lua_pushnumber(m_Lua, argument);
        if (lua_pcall(m_Lua, static_cast<int>(arguments.size()), 1, 0) != 0)
            throw Failure{lua_tostring(m_Lua, -1)};
        if (!lua_isnumber(m_Lua, -1))
            throw Failure{std::string(name) + " must return a number"};
        const double value = lua_tonumber(m_Lua, -1);
        lua_pop(m_Lua, 1);
        if (!std::isfinite(value))
            throw Failure{std::string(name) + " returned a value that is not finite"};
        return value;
    }

private:
    lua_State* m_Lua;
};

std::vector<std::string> PictureLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

terrain::Image MakeImage(Recipe& recipe, uint32_t width, uint32_t height, bool companion)
{
    terrain::Image image(width, height);
    const std::vector<std::string> lines = PictureLines(recipe.GetPicture(companion));
    size_t columns = 0;
    for (const std::string& line : lines)
        columns = std::max(columns, line.size());
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const double worldHeight = recipe.Call("TileHeight", companion, {double(x), double(y)}, true, 0.0);
            const long step = std::lround(std::clamp(worldHeight / terrain::HeightScale, 0.0, 255.0));
            const double texture = recipe.Call("TileTexture", companion, {double(x), double(y), worldHeight}, false, 0);
            if (!(texture >= 0.0 && texture <= 127.0))
                throw Failure{"TileTexture must return 0 to 127"};
            bool blocked = false;
            if (!lines.empty() && columns > 0) {
                const std::string& line = lines[size_t(y) * lines.size() / height];
                const size_t column = size_t(x) * columns / width;
                blocked = column < line.size() && line[column] == '#';
            }
            image.heights[image.Index(x, y)] = static_cast<uint8_t>(step);
            image.attributes[image.Index(x, y)] =
                static_cast<uint8_t>(static_cast<uint8_t>(texture) | (blocked ? terrain::BlockedBit : 0));
        }
    }
    return image;
}

void WriteFile(const fs::path& file, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw Failure{"cannot write " + file.string()};
    std::printf("wrote %s (%zu bytes)\n", file.string().c_str(), bytes.size());
}

void Generate(const std::string& recipeFile, const fs::path& dataFolder)
{
    Recipe recipe;
    recipe.Run(recipeFile);
    const std::string output = recipe.GetText("Output", true);
    if (output.empty() || fs::path(output).is_absolute() || output.find("..") != std::string::npos)
        throw Failure{"Output must be a name inside the data folder"};
    const uint32_t width = recipe.GetSide("MapWidth");
    const uint32_t height = recipe.GetSide("MapHeight");
    const bool normals = recipe.GetFlag("Normals", true, false);
    const bool companion = recipe.GetFlag("Companion", true, true);
    const std::string mapScript = recipe.GetText("MapScript", false);

    // Every tile is computed before anything is written, so a failing recipe leaves no files behind.
    const terrain::Image image = MakeImage(recipe, width, height, false);
    terrain::Image companionImage;
    if (companion)
        companionImage = MakeImage(recipe, width, height, true);

    const fs::path terrainFile = dataFolder / output;
    fs::create_directories(terrainFile.parent_path());
    WriteFile(terrainFile, terrain::TerrainFileBytes(image, normals));
    const fs::path companionFile = terrainFile.string() + "b";
    if (companion)
        WriteFile(companionFile, terrain::CompanionFileBytes(companionImage));
    else if (fs::exists(companionFile))
        fs::remove(companionFile);

    const fs::path scriptFile = terrainFile.string() + "ent";
    if (!mapScript.empty())
        WriteFile(scriptFile, std::vector<uint8_t>(mapScript.begin(), mapScript.end()));
    else if (!fs::exists(scriptFile))
        WriteFile(scriptFile, {});
}
} // namespace

int main(int argc, char** argv)
{
    const bool asked = argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
    if (asked || argc != 3) {
        std::fprintf(asked ? stdout : stderr, "usage: TerrainGen <recipe.lua> <data folder>\n");
        return asked ? 0 : 2;
    }
    try {
        Generate(argv[1], argv[2]);
    } catch (const Failure& failure) {
        std::fprintf(stderr, "TerrainGen: %s: %s\n", argv[1], failure.message.c_str());
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "TerrainGen: %s: %s\n", argv[1], error.what());
        return 1;
    }
    return 0;
}
