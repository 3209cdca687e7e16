#pragma once
// ZBitArray: a growable set of bits in 32-bit words. Bit i lives in word i / 32 at position i % 32 (bit 0
// least significant). There are always size / 32 + 1 words; bits past size exist in the last word and are
// counted by Count and IsEmpty but never read by IsEnabled, and Resize clears them as it grows over them.
// The array never shrinks.
#include "ZExport.h"
#include "core/ZBit.h"

#include <cstdint>

// Direction of ZBitArray::Shift.
enum ZBITSHIFT : int32_t
{
    ZBITSHIFT_DOWN = 0, // toward lower indices: bit i takes bit i + n
    ZBITSHIFT_UP = 1,   // toward higher indices: bit i takes bit i - n
};

class ZAVEX_API ZBitArray
{
public:
    // size / 32 + 1 zeroed words. A negative size counts as 0.
    explicit ZBitArray(int32_t size = 0);
    ZBitArray(const ZBitArray& other);
    ~ZBitArray();
    // Grows to the other's size if needed, copies its words and clears any words of this array beyond them.
    ZBitArray& operator=(const ZBitArray& other);

    // Non-zero when bit i is set (the bit's value in its word); 0 for i outside 0..size-1.
    int32_t IsEnabled(int32_t i) const;
    // Indices outside 0..size-1 are ignored.
    void Enable(int32_t i);
    void Disable(int32_t i);
    void Set(int32_t i, int32_t value);
    // Sets bits first..first+count-1 a word at a time; the part outside 0..size-1 is ignored.
    void EnableRange(int32_t first, int32_t count);
    // Fill every word, including the bits past size in the last one.
    void EnableAll();
    void DisableAll();
    // A proxy for bit i (retargets the one proxy this array owns). No range check: i must be 0..size-1.
    ZBit& operator[](int32_t i);
    // Grows only: a smaller or equal size changes nothing. New bits are clear. Always returns 0.
    int32_t Resize(int32_t size);
    // Set bits in all words, past-size bits included.
    int32_t Count() const;
    bool IsEmpty() const;
    // Moves bits n places (see ZBITSHIFT); rotate wraps them around within 0..size-1, otherwise vacated
    // bits are 0. Any other direction, or a size of 0 or 1, changes nothing.
    void Shift(ZBITSHIFT direction, int32_t n, bool rotate);

    int32_t GetSize() const { return m_Size; }
    int32_t GetWordCount() const { return m_Words; }
    const int32_t* GetWords() const { return m_Data; }
    // The words for writing whole words at once (bits past size must stay clear for IsEnabled's callers).
    int32_t* GetWords() { return m_Data; }

private:
    int32_t m_Size;
    int32_t m_Words;
    int32_t* m_Data;
    ZBit m_Bit;
};
