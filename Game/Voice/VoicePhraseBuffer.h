#pragma once
// VoicePhraseBuffer: the last phrase the recognition thread heard, handed to the main thread, or that the last
// speech heard was rejected (no text then). The only data the two threads share; text and flags are read and
// written under one mutex. A text of MaxLength characters or more matches no phrase and is dropped.
#include <mutex>
#include <string>

class VoicePhraseBuffer
{
public:
    static constexpr size_t MaxLength = 256;

    // Replaces the text and marks it new (the recognition thread). False, nothing changed, for a text too long.
    bool Set(const std::string& text);
    // Speech that was heard but not understood: the text goes and the rejection is new (the recognition thread).
    void SetRejected();
    // A copy of the text (kept after the read); *isNew tells whether it was set since the last Get, *rejected
    // whether the last speech was rejected.
    std::string Get(bool* isNew, bool* rejected = nullptr);

private:
    std::mutex m_Mutex;
    std::string m_Text;
    bool m_New = false;
    bool m_Rejected = false;
};
