#pragma once
// VoicePhraseBuffer: the last phrase the recognition thread heard, handed to the main thread. The only data
// the two threads share; text and "new" flag are read and written under one mutex. A text of MaxLength
// characters or more matches no phrase and is dropped.
#include <mutex>
#include <string>

class VoicePhraseBuffer
{
public:
    static constexpr size_t MaxLength = 256;

    // Replaces the text and marks it new (the recognition thread). False, nothing changed, for a text too long.
    bool Set(const std::string& text);
    // A copy of the text (kept after the read); *isNew tells whether it was set since the last Get.
    std::string Get(bool* isNew);

private:
    std::mutex m_Mutex;
    std::string m_Text;
    bool m_New = false;
};
