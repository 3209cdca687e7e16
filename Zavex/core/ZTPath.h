#pragma once
// ZTPath: one search path of the file system, a folder or a zip archive, tagged with its kind.
// Path texts keep '\' as their separator ('/' is turned into '\' on the way in); a folder path ends in '\',
// an archive path is any text that contains ".zfa" (case-sensitive) and gets no trailing separator.
// The text field holds 255 characters: a longer path is refused (false, empty text) rather than cut.
#include "ZExport.h"

#include <cstdint>

// Search-path kinds: which files the start-up scripts declare a folder or archive for. Any 32-bit number
// is a valid kind; the named ones are those the engine and the game look up.
enum ZTFILESYSPATH : int32_t
{
    ZFSP_ASGIVEN = 0, // names used as given (the empty path: current folder or absolute names)
    ZFSP_ROOT = 1,    // the root folder
    ZFSP_STARTUP = 2, // read by the game program at start-up
    ZFSP_TEXTURES = 5,
    ZFSP_XMESHES = 7, // restricts the search of .x meshes
    ZFSP_MESHES = 8,
    ZFSP_SAMPLES = 10, // sound samples, second choice
    ZFSP_SOUNDS = 11,  // sounds, first choice for sound samples
    ZFSP_ENTITIES = 12,
    ZFSP_LEVELTABLE = 13,
    ZFSP_DEMOMAP = 15,
    ZFSP_MATERIALS = 16,
    ZFSP_SHADERS = 17,
    ZFSP_PARTICLESYSTEMS = 18,
    ZFSP_EMITTERS = 19,
    ZFSP_MOVIES = 20,
    ZFSP_TRIGGERS = 21,
    ZFSP_REGIONS = 24,
    ZFSP_GUI = 25,
    ZFSP_PLAYERS = 26,
    ZFSP_VOICE = 27,
    ZFSP_LEVELS = 28,
};

class ZFile;

class ZAVEX_API ZTPath
{
public:
    static constexpr int MaxPath = 256; // characters of the text field, terminator included

    ZTPath();
    ZTPath(const char* path, ZTFILESYSPATH kind);
    ZTPath(const char* folder, const char* rest, ZTFILESYSPATH kind);
    ZTPath(const ZTPath& other) = default;

    // Both forms store the kind whatever the outcome; false for an empty or overlong result.
    bool SetPath(const char* path, ZTFILESYSPATH kind);
    bool SetPath(const char* folder, const char* rest, ZTFILESYSPATH kind);

    const char* GetPath() const { return m_Path; }
    bool IsArchive() const { return m_Archive; }
    ZTFILESYSPATH GetKind() const { return m_Kind; }

    // Copies the other's path text only; the kind of this path becomes 0.
    ZTPath& operator=(const ZTPath& other);
    ZTPath& operator=(const ZFile& file);

private:
    bool Finish(); // turns separators, then flags an archive or appends '\'

    char m_Path[MaxPath];
    bool m_Archive;
    ZTFILESYSPATH m_Kind;
};
