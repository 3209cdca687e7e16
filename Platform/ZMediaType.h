#pragma once
// ZMediaType: what a movie decoder offers a video renderer, and one decoded picture (a sample), for renderers
// that take the decoder's pictures as they come. A 24-bit RGB picture is bottom-up (its first row is the
// picture's bottom row) with rows of (width x 3 + 3) bytes with the two lowest bits cleared, bytes blue,
// green, red.
#include "ZWinTypes.h"

#include <cstddef>
#include <cstdint>

constexpr long VFW_E_NOT_FOUND = static_cast<long>(static_cast<int32_t>(0x80040216u));
constexpr long VFW_E_TYPE_NOT_ACCEPTED = static_cast<long>(static_cast<int32_t>(0x8004022Au));

enum class ZMediaMajorType : uint32_t
{
    Video,
    Audio,
};

enum class ZMediaSubType : uint32_t
{
    RGB24,
    RGB32,
    Other,
};

enum class ZMediaFormatType : uint32_t
{
    VideoInfo, // Width and Height below are given
    Other,
};

struct ZMediaType
{
    ZMediaMajorType MajorType = ZMediaMajorType::Video;
    ZMediaSubType SubType = ZMediaSubType::RGB24;
    ZMediaFormatType FormatType = ZMediaFormatType::VideoInfo;
    int32_t Width = 0;
    int32_t Height = 0; // negative for a top-down picture
};

struct ZMediaSample
{
    const uint8_t* Data = nullptr;
    size_t Size = 0;
};
