/*
 * Keeps one phrase at most, so a later Set or SetRejected replaces an unread one. Get clears only
 * the new flag, so text and rejection can be read again.
 */
#include "VoicePhraseBuffer.h"

bool VoicePhraseBuffer::Set(const std::string& text)
{
    if (text.size() >= MaxLength)
        return false;
    std::lock_guard lock(m_Mutex);
    m_Text = text;
    m_New = true;
    m_Rejected = false;
    return true;
}

void VoicePhraseBuffer::SetRejected()
{
    std::lock_guard lock(m_Mutex);
    m_Text.clear();
    m_New = true;
    m_Rejected = true;
}

std::string VoicePhraseBuffer::Get(bool* isNew, bool* rejected)
{
    std::lock_guard lock(m_Mutex);
    if (isNew)
        *isNew = m_New;
    if (rejected)
        *rejected = m_Rejected;
    m_New = false;
    return m_Text;
}
