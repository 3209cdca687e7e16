/*
 * Stores bits packed into a heap array of 32-bit words and sets, clears, counts and shifts them.
 * Single-bit calls check the index, then mask one word, while the fills, Count and IsEmpty run
 * over whole words and so also touch bits past the size. Resize and Shift build a new zeroed array
 * and swap it in, so pointers from GetWords and the proxy from operator[] must be fetched again
 * afterwards.
 */
#include "core/ZBitArray.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {
// Size 0 still gets one word, so m_Data is never empty; size 32 gets two, the second wholly past
// the size.
int32_t WordsFor(int32_t size)
{
    return size / 32 + 1;
}

// The shift is done unsigned because bit 31 is the sign bit of the stored int32_t.
uint32_t MaskOf(int64_t bit)
{
    return 1u << static_cast<uint32_t>(bit & 31);
}

bool ReadBit(const int32_t* words, int64_t bit)
{
    return (static_cast<uint32_t>(words[bit >> 5]) & MaskOf(bit)) != 0;
}

void WriteBit(int32_t* words, int64_t bit)
{
    words[bit >> 5] = static_cast<int32_t>(static_cast<uint32_t>(words[bit >> 5]) | MaskOf(bit));
}
} // namespace

// Each initialiser uses the member before it, so the declaration order m_Size, m_Words, m_Data
// must stay.
ZBitArray::ZBitArray(int32_t size)
    : m_Size(std::max(size, 0))
    , m_Words(WordsFor(m_Size))
    , m_Data(new int32_t[static_cast<size_t>(m_Words)]())
    , m_Bit(nullptr, 1)
{}

// The proxy starts unbound instead of being copied, since the other's proxy may point into the
// other's words.
ZBitArray::ZBitArray(const ZBitArray& other)
    : m_Size(other.m_Size)
    , m_Words(other.m_Words)
    , m_Data(new int32_t[static_cast<size_t>(other.m_Words)])
    , m_Bit(nullptr, 1)
{
    std::memcpy(m_Data, other.m_Data, sizeof(int32_t) * static_cast<size_t>(m_Words));
}

ZBitArray::~ZBitArray()
{
    delete[] m_Data;
}

ZBitArray& ZBitArray::operator=(const ZBitArray& other)
{
    if (this == &other)
        return *this;
    // Afterwards this array has at least as many words as the other, and a larger size of its own
    // is kept.
    Resize(other.m_Size);
    // This array never shrinks, so it may have more words than the other: those are cleared rather than
    // read from beyond the other's storage.
    const int32_t copied = std::min(m_Words, other.m_Words);
    std::memcpy(m_Data, other.m_Data, sizeof(int32_t) * static_cast<size_t>(copied));
    std::fill(m_Data + copied, m_Data + m_Words, 0);
    return *this;
}

int32_t ZBitArray::IsEnabled(int32_t i) const
{
    // A negative index becomes a huge unsigned value, so one comparison rejects both ends.
    if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(m_Size))
        return 0;
    // Bit 31 comes back as a negative number, so test the result against zero, not for being
    // positive.
    return static_cast<int32_t>(static_cast<uint32_t>(m_Data[i >> 5]) & MaskOf(i));
}

void ZBitArray::Enable(int32_t i)
{
    if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(m_Size))
        return;
    WriteBit(m_Data, i);
}

void ZBitArray::EnableRange(int32_t first, int32_t count)
{
    int64_t begin = std::max<int64_t>(first, 0);
    // Summed in 64 bits so that first + count cannot overflow. A first of -3 with count 5 leaves
    // bits 0 and 1.
    const int64_t end = std::min<int64_t>(static_cast<int64_t>(first) + std::max(count, 0), m_Size);
    while (begin < end) {
        // The bits of this word from `begin` up to `end` or the word's last bit.
        const int64_t wordEnd = std::min<int64_t>((begin | 31) + 1, end);
        const uint32_t width = static_cast<uint32_t>(wordEnd - begin);
        // Bits 30 to 34 take two passes: width 2 shifted by 30, then width 3 shifted by 0. A full
        // word is handled apart because shifting a 32-bit value by 32 is undefined.
        const uint32_t mask = (width == 32 ? ~0u : ((1u << width) - 1u)) << static_cast<uint32_t>(begin & 31);
        m_Data[begin >> 5] = static_cast<int32_t>(static_cast<uint32_t>(m_Data[begin >> 5]) | mask);
        begin = wordEnd;
    }
}

void ZBitArray::Disable(int32_t i)
{
    if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(m_Size))
        return;
    m_Data[i >> 5] = static_cast<int32_t>(static_cast<uint32_t>(m_Data[i >> 5]) & ~MaskOf(i));
}

void ZBitArray::Set(int32_t i, int32_t value)
{
    if (value)
        Enable(i);
    else
        Disable(i);
}

void ZBitArray::EnableAll()
{
    // Keeps the single word of a zero-size array clear, so IsEmpty stays true for it.
    if (m_Size == 0)
        return;
    std::fill(m_Data, m_Data + m_Words, -1);
}

void ZBitArray::DisableAll()
{
    if (m_Size == 0)
        return;
    std::fill(m_Data, m_Data + m_Words, 0);
}

ZBit& ZBitArray::operator[](int32_t i)
{
    // The next call retargets the same proxy, so a reference kept from an earlier call then refers
    // to the new bit.
    m_Bit.Bind(m_Data + (i >> 5), static_cast<int32_t>(MaskOf(i)));
    return m_Bit;
}

int32_t ZBitArray::Resize(int32_t size)
{
    if (size <= m_Size)
        return 0;
    const int32_t words = WordsFor(size);
    int32_t* data = new int32_t[static_cast<size_t>(words)]();
    std::memcpy(data, m_Data, sizeof(int32_t) * static_cast<size_t>(m_Words));
    // Bits past the old size (set by EnableAll) must not show up as new bits.
    for (int64_t bit = m_Size; bit < size && (bit >> 5) < m_Words; ++bit)
        data[bit >> 5] = static_cast<int32_t>(static_cast<uint32_t>(data[bit >> 5]) & ~MaskOf(bit));
    delete[] m_Data;
    m_Data = data;
    m_Size = size;
    m_Words = words;
    return 0;
}

int32_t ZBitArray::Count() const
{
    int32_t count = 0;
    for (int32_t w = 0; w < m_Words; ++w)
        count += std::popcount(static_cast<uint32_t>(m_Data[w]));
    return count;
}

bool ZBitArray::IsEmpty() const
{
    for (int32_t w = 0; w < m_Words; ++w) {
        if (m_Data[w] != 0)
            return false;
    }
    return true;
}

void ZBitArray::Shift(ZBITSHIFT direction, int32_t n, bool rotate)
{
    if (m_Size <= 1)
        return;
    if (direction != ZBITSHIFT_DOWN && direction != ZBITSHIFT_UP)
        return;
    if (n > m_Size && !rotate) {
        std::fill(m_Data, m_Data + m_Words, 0);
        return;
    }
    const int64_t size = m_Size;
    // Widened before negating, as the lowest int32_t has no positive counterpart. A negative n
    // moves bits the opposite way.
    const int64_t offset = direction == ZBITSHIFT_DOWN ? int64_t{n} : -int64_t{n};
    // Bits are read from the old words while the result goes elsewhere, so no source is
    // overwritten early. Bits past the size are not carried over.
    int32_t* data = new int32_t[static_cast<size_t>(m_Words)]();
    for (int64_t i = 0; i < size; ++i) {
        // With size 10, rotating up by 3, bit 1 gets source -2; the remainder stays -2, and adding
        // 10 gives bit 8.
        int64_t source = i + offset;
        if (rotate)
            source = ((source % size) + size) % size;
        else if (source < 0 || source >= size)
            continue;
        if (ReadBit(m_Data, source))
            WriteBit(data, i);
    }
    delete[] m_Data;
    m_Data = data;
}
