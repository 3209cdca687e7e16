#pragma once
// ZFileSystem: the engine's one virtual file system (a lazy singleton, deleted by the engine-wide record).
//
// - The root folder is process-wide: the folder two levels above the program's folder (the program path cut
//   after its third separator from the end, that separator kept), unless SetRoot chose another first.
// - Search paths are kept in insertion order; index 0 is the empty path of kind 0 (names used as given),
//   index 1 the root of kind 1. A ZFile searches them in index order, folders and archives alike; the first
//   path that has the name wins, so a folder added before an archive shadows it and the other way round.
// - A path is an archive when its text contains ".zfa"; entries are matched without regard to case, but
//   their separators must match as stored ('/' in zips made by the usual tools).
// - Engine texts use '\' as separator. On Linux the platform boundary turns them into '/' and resolves every
//   component without regard to case, so data named on a case-blind system is found as written.
#include "ZExport.h"
#include "core/ZArchive.h"
#include "core/ZSingleton.h"
#include "core/ZTPath.h"
#include "ZFileIO.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ZFile;

class ZAVEX_API ZFileSystem : public ZSingleton<ZFileSystem>
{
public:
    static constexpr int MaxWalkDepth = 64;

    ZFileSystem();
    virtual ~ZFileSystem();
    ZFileSystem(const ZFileSystem&) = delete;
    ZFileSystem& operator=(const ZFileSystem&) = delete;

    // The root folder text, ending in a separator (filled from the program path on first use).
    static const char* Root();
    // A path as messages show it: every '\\' turned into '/'.
    static std::string ShownPath(const char* path);
    // Sets the process-wide root before or instead of the program-path rule (tools, tests). A separator in
    // the text's own style is appended when missing; false when the text is empty or too long.
    static bool SetRoot(const char* folder);
    // Cuts a program path in place after its third separator ('\' or '/') from the end; paths of 4
    // characters or fewer, and paths with fewer than three separators, stay whole.
    static void CutProgramPath(char* path);

    void AddPath(const char* path, ZTFILESYSPATH kind);                     // null is ignored
    void AddPath(const char* folder, const char* rest, ZTFILESYSPATH kind); // null rest is ignored
    void RemovePath(const char* path); // every path with this text, compared without regard to case
    void RemovePaths();
    ZTPath* GetPath(ZTFILESYSPATH kind) const; // first path of that kind or null; borrowed
    ZTPath* GetPathIndexed(int index) const;   // null outside 0..GetNumberOfPaths()-1; borrowed
    unsigned long GetNumberOfPaths() const { return static_cast<unsigned long>(m_Paths.size()); }

    ZFile* Create();           // a new unopened file bound to this file system; give it back with Destroy
    void Destroy(ZFile* file); // null is ignored

    // The file walk over every path of one kind: names relative to their search path ("sub\name.ext" in
    // folders, names as stored in archives), one per call; the text stays valid until the next call.
    const char* GetFirstFileName(ZTFILESYSPATH kind);
    const char* GetNextFileName();
    void CloseFileFind();

private:
    struct WalkLevel
    {
        char pattern[ZTPath::MaxPath];
        intptr_t handle;
    };

    bool OpenNextPath();      // moves the walk to the next path of the walk kind; false after the last
    bool StartPath();         // opens the walk at m_WalkPath; false when it yields nothing
    const char* NextInPath(); // next name of the current path, null when it is exhausted
    void CloseLevels();
    bool EmitFolderEntry(int level, const char* name);

    std::vector<ZTPath*> m_Paths;
    ZTFILESYSPATH m_WalkKind;
    WalkLevel m_Levels[MaxWalkDepth];
    int m_Depth;
    int m_WalkPath;      // index of the path being walked, -1 when idle
    bool m_WalkArchive;  // the current path is walked through m_Walker
    bool m_WalkFresh;    // the current level or archive entry has been found but not yet returned
    size_t m_WalkPrefix; // length of the walked folder path's text inside the level patterns
    ZArchive m_Walker;
    ZFindData m_FindData;
    char m_Found[ZTPath::MaxPath];
};

template <> ZAVEX_API ZFileSystem* ZSingleton<ZFileSystem>::Instance;
