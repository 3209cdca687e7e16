// The Font family of the flat API: the engine's font table. Fonts are D3DX fonts made on the raw device the
// render plug-in publishes (ZRenderDevice::Device); each record keeps the font (one reference; fonts made with
// the same device, size, weight, slant and face share one font object), its id (from an engine-wide counter:
// the first id is 1, ids are never reused, 0 names no font) and the width of one space in it, measured at
// creation so that measured texts can count their trailing spaces (the font's own measuring leaves them out).
// Lookups take the first record with the id. Main thread only.
#include "api/ZavexAPI.h"
#include "api/ZApiFailure.h"

#include "ID3DXFont.h"
#include "IDirect3DDevice9.h"

#include "core/ZLog.h"
#include "core/ZRect.h"
#include "render/ZRenderDevice.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {
struct FontRecord
{
    ID3DXFont* Font;
    int32_t Id;
    int32_t SpaceWidth;
    // What the font was made from: a font asked for again with the same takes the same font object.
    IDirect3DDevice9* Device;
    int Height;
    unsigned int Width;
    unsigned int Weight;
    bool Italic;
    std::string Face;
};

std::vector<FontRecord> FontTable;
int32_t FontCounter = 0;

constexpr DWORD MeasureFormat = DT_CALCRECT | DT_NOCLIP; // 1280

FontRecord* FindRecord(unsigned long id)
{
    for (FontRecord& record : FontTable) {
        if (static_cast<unsigned long>(static_cast<uint32_t>(record.Id)) == id)
            return &record;
    }
    return nullptr;
}

// The width of a text measured from an all-zero rectangle.
int32_t MeasureWidth(ID3DXFont* font, const char* text)
{
    RECT rect{0, 0, 0, 0};
    font->DrawTextA(nullptr, text, -1, &rect, MeasureFormat, 0);
    return rect.right - rect.left;
}

void SetDepthTest(DWORD enable)
{
    if (auto* device = static_cast<IDirect3DDevice9*>(ZRenderDevice::Device))
        device->SetRenderState(D3DRS_ZENABLE, enable);
}

RECT ToRect(const ZRect& rect)
{
    return RECT{rect.MinX, rect.MinY, rect.MaxX, rect.MaxY};
}

void FromRect(const RECT& rect, ZRect& out)
{
    out.MinX = rect.left;
    out.MinY = rect.top;
    out.MaxX = rect.right;
    out.MaxY = rect.bottom;
}
} // namespace

unsigned long ZavexFontCreate(int height, unsigned int width, unsigned int weight, bool italic, const char* face)
try {
    auto* device = static_cast<IDirect3DDevice9*>(ZRenderDevice::Device);
    const std::string faceName = face ? face : "";
    // The text boxes of the GUI sheets ask for a few sizes of one face many times over: they share one font
    // (its face opened once, each glyph rendered once), each under an id of its own.
    for (const FontRecord& record : FontTable) {
        if (record.Device == device && record.Height == height && record.Width == width && record.Weight == weight &&
            record.Italic == italic && record.Face == faceName) {
            record.Font->AddRef();
            const int32_t id = ++FontCounter;
            FontTable.push_back(
                FontRecord{record.Font, id, record.SpaceWidth, device, height, width, weight, italic, faceName});
            return static_cast<unsigned long>(static_cast<uint32_t>(id));
        }
    }
    ID3DXFont* font = nullptr;
    if (FAILED(D3DXCreateFontA(device, height, width, weight, 0, italic == true ? 1 : 0, 1, 0, 0, 0, face, &font)) ||
        !font) {
        ZLog::ReportError("Font \"%s\" (height %d, weight %u) could not be created: %s\n", face ? face : "(null)",
                          height, weight, D3DXGetLastFontError());
        return 0;
    }
    const int32_t id = ++FontCounter;
    const int32_t spaceWidth = MeasureWidth(font, " .") - MeasureWidth(font, ".");
    FontTable.push_back(FontRecord{font, id, spaceWidth, device, height, width, weight, italic, faceName});
    return static_cast<unsigned long>(static_cast<uint32_t>(id));
} catch (...) {
    return ZApiFailure(__func__, 0);
}

long ZavexFontRelease(unsigned long id)
try {
    for (auto it = FontTable.begin(); it != FontTable.end(); ++it) {
        if (static_cast<unsigned long>(static_cast<uint32_t>(it->Id)) == id) {
            it->Font->Release();
            FontTable.erase(it);
            break;
        }
    }
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexFontReleaseAll()
try {
    for (FontRecord& record : FontTable)
        record.Font->Release();
    FontTable.clear();
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

bool ZavexFontDrawText(unsigned long id, const char* text, unsigned long format, unsigned long colour, ZRect* rect,
                       int count)
try {
    SetDepthTest(0);
    FontRecord* record = FindRecord(id);
    if (!record || !rect) {
        SetDepthTest(1);
        return true;
    }
    RECT area = ToRect(*rect);
    const int32_t height =
        record->Font->DrawTextA(nullptr, text, count, &area, static_cast<DWORD>(format), static_cast<D3DCOLOR>(colour));
    if (format & DT_CALCRECT)
        FromRect(area, *rect);
    SetDepthTest(1);
    return height != 0;
} catch (...) {
    return ZApiFailure(__func__, false);
}

bool ZavexFontCacheText(unsigned long id, const char* text)
try {
    FontRecord* record = FindRecord(id);
    if (!record)
        return true;
    return SUCCEEDED(record->Font->PreloadTextA(text, -1));
} catch (...) {
    return ZApiFailure(__func__, false);
}

long ZavexFontGetTextExtents(unsigned long id, ZRect* rect, const char* text)
try {
    FontRecord* record = FindRecord(id);
    if (!record)
        return 1;
    return ZavexFontGetTextExtentsF(record->Font, rect, text);
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

long ZavexFontGetTextExtentsF(ID3DXFont* font, ZRect* rect, const char* text)
try {
    if (!font || !rect)
        return 1;
    if (!text || !*text) {
        rect->MaxX = rect->MinX;
        return 1;
    }
    RECT area = ToRect(*rect);
    if (font->DrawTextA(nullptr, text, -1, &area, MeasureFormat, 0) == 0)
        return 1;
    size_t spaces = 0;
    for (size_t i = std::strlen(text); i > 0 && text[i - 1] == ' '; --i)
        ++spaces;
    if (spaces > 0) {
        for (const FontRecord& record : FontTable) {
            if (record.Font == font) {
                area.right += static_cast<int32_t>(spaces) * record.SpaceWidth;
                break;
            }
        }
    }
    FromRect(area, *rect);
    return 0;
} catch (...) {
    return ZApiFailure(__func__, E_FAIL);
}

ID3DXFont* ZavexFontGetFontPtr(unsigned long id)
try {
    FontRecord* record = FindRecord(id);
    return record ? record->Font : nullptr;
} catch (...) {
    return ZApiFailure(__func__, nullptr);
}
