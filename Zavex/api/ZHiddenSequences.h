#pragma once
// ZHiddenSequences: three key sequences the frame watches. A sequence is matched when its keys are released
// in order, with any other keys in between (a wrong key does not restart it). Completing one toggles its
// overlay flag and restarts every sequence; at most one completes per check.
//
// The sequences: 1) the team picture (a file from the GUI folder), 2) the credits text, 3) an action that
// switches the play mode once (its flag clears itself after the action ran). They guard nothing.
//
// One engine-wide instance (Get). Main thread only.
#include "ZExport.h"

#include <cstdint>

class ZInputDevice;

class ZAVEX_API ZHiddenSequences
{
public:
    static constexpr int Count = 3;
    using Action = void (*)();

    struct Record
    {
        const uint8_t* Keys;
        int32_t Progress;
        int32_t Length;
        const char* Overlay; // a picture (a name containing ".dds") or a text, or null
        Action Run;          // run once when there is no overlay, or null
    };

    static ZHiddenSequences& Get();

    // Looks at the keys released since the previous input read; nothing without an input object.
    void Check(const ZInputDevice* input);
    // Every flag off and every sequence at its start.
    void Reset();

    const Record& GetRecord(int index) const { return m_Records[index]; }
    bool IsShown(int index) const { return m_Shown[index]; }
    void SetShown(int index, bool shown) { m_Shown[index] = shown; }
    void SetAction(int index, Action action) { m_Records[index].Run = action; }

private:
    ZHiddenSequences();

    Record m_Records[Count];
    bool m_Shown[Count] = {};
};
