#include "VoicePhraseBuffer.h"

bool VoicePhraseBuffer::Set(const std::string& text)
{
    if (text.size() >= MaxLength)
        return false;
    std::lock_guard lock(m_Mutex);
    m_Text = text;
    m_New = true;
    return true;
}

std::string VoicePhraseBuffer::Get(bool* isNew)
{
    std::lock_guard lock(m_Mutex);
    if (isNew)
        *isNew = m_New;
    m_New = false;
    return m_Text;
}
