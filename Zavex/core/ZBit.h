#pragma once
// ZBit: a proxy for one bit (or the bits of a mask) inside a 32-bit word, read and written like a bool.
#include "ZExport.h"

#include <cstdint>

class ZAVEX_API ZBit
{
public:
    explicit ZBit(int32_t* word = nullptr, int32_t mask = 1)
        : m_Word(word)
        , m_Mask(mask)
    {}

    // true sets the mask bits in the word, false clears them.
    ZBit& operator=(bool value)
    {
        if (value)
            *m_Word |= m_Mask;
        else
            *m_Word &= ~m_Mask;
        return *this;
    }
    // word & mask: non-zero when set (the bit's own value, e.g. 32 for bit 5).
    operator int32_t() const { return *m_Word & m_Mask; }

    // Retargets the proxy (used by ZBitArray::operator[]).
    void Bind(int32_t* word, int32_t mask)
    {
        m_Word = word;
        m_Mask = mask;
    }

private:
    int32_t* m_Word;
    int32_t m_Mask;
};
