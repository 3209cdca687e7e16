#pragma once
// ZProfileManager: the hierarchical profiler. An instrumented block calls StartProfile with a static name
// on entry and StopProfile on exit; the manager keeps the call tree below Root ("GAME") and the node the
// code is in now. Times come from a tick counter and its frequency: the system's monotonic counter unless
// a test installs its own with SetClock. The frequency is read once on first use and kept as a float.
// All static; main thread only. Nothing in the engine starts a profile by itself.
#include "ZExport.h"
#include "core/ZProfileNode.h"

#include <cstdint>

class ZProfileIterator;
class ZRenderWindow;
class ZRect;

// The tick counter and its ticks per second.
using ZProfileCounter = int64_t (*)();
using ZProfileFrequency = int64_t (*)();
// The font functions the text output uses (the engine's font API unless replaced).
using ZProfileFontCreate = unsigned long (*)(int height, unsigned int width, unsigned int weight, bool italic,
                                             const char* face);
using ZProfileFontDrawText = bool (*)(unsigned long font, const char* text, unsigned long format, unsigned long colour,
                                      ZRect* rect, int count);

class ZAVEX_API ZProfileManager
{
public:
    ZProfileManager() = delete;

    // Enters the child named name (by address) of the current node, made when missing, and counts a call
    // there. A name equal to the current node's (a recursion) counts another call on the current node.
    static void StartProfile(const char* name);
    // Ends the current call; when the node's recursion has ended, its parent becomes current.
    static void StopProfile();
    // Calls and times of the whole tree 0, the frame count 0, and the reset time now.
    static void Reset();
    static void IncrementFrameCounter() { ++FrameCounter; }
    static long GetFrameCountSinceReset() { return FrameCounter; }
    // Seconds since the last Reset.
    static float GetTimeSinceReset();
    // A new iterator on Root; the caller gives it back with ReleaseIterator.
    static ZProfileIterator* GetIterator();
    static void ReleaseIterator(ZProfileIterator* iterator);
    // Draws the tree from Root as text lines, one per node.
    static void OutputStatistic(ZRenderWindow* window);

    // The counter's current value and its frequency (ticks per second, read once and cached).
    static int64_t GetTicks();
    static float GetTickFrequency();
    // Installs a counter and its frequency (null for either restores the system counter); the cached
    // frequency is read again on next use.
    static void SetClock(ZProfileCounter counter, ZProfileFrequency frequency);
    // Installs the font functions of the text output (null restores the engine's); the font is made anew on
    // the next output.
    static void SetFontFunctions(ZProfileFontCreate create, ZProfileFontDrawText draw);
    // The engine's own font functions, which null above restores (the facade installs them when the library
    // loads; without them there is no font and nothing is drawn). Installs them as the current ones too.
    static void SetEngineFontFunctions(ZProfileFontCreate create, ZProfileFontDrawText draw);
    // The font of the text output (made once, on first use: "Verdana", height 16, weight 700).
    static unsigned long GetOutputFont();
    static bool DrawOutputText(const char* text, unsigned long colour, ZRect* rect);

    static ZProfileNode Root;
    static ZProfileNode* CurrentNode; // borrowed

private:
    static long FrameCounter;
    static int64_t ResetTime;
};
