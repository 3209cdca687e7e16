#pragma once
// ZDecalManager: the battlefield's timed decals, a lazy singleton. It keeps the decals added to it in a list
// (order of addition), ages them on its own clock each frame, fades them and deletes them when their life
// ends, and draws those inside the view in the alpha-blended pass. It also owns what every decal draws with:
// one dynamic vertex buffer of 2048 vertices (format 0x45) that each decal refills before it draws, and the
// index buffers of every grid size (square n = 1..22, rectangle w, h = 1..22), made on the render device of
// the driver statics when the manager is constructed. A grid without an index buffer is never drawn.
//
// Life: 0 never expires. A plain decal stays opaque for the first half of its life and fades linearly to 0 in
// the second; an expanding decal grows from radius 1 to 6 (times its scale) while its opacity falls from 1 to
// 0. A decal is deleted on the first Update whose clock reaches its end time.
//
// The list is bounded: once it holds EvictionThreshold records, adding a decal first evicts the timed record
// that would expire soonest (permanent decals are never evicted; with only permanent ones the list grows).
//
// Free decals (CreateDecal) belong to their creator, who draws them with Render(true) and deletes them. The
// facade deletes the manager with the level's resources; the next use makes a new, empty one with its clock at
// 0. Main thread only.
#include "ZExport.h"
#include "core/ZSingleton.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ZDecal;
class ZRect;
class ZRenderDevice;
class ZTexture;
class ZVector2;

class ZAVEX_API ZDecalManager : public ZSingleton<ZDecalManager>
{
public:
    static constexpr long VertexCapacity = 2048;
    static constexpr unsigned long MaxGridSize = 22;
    static constexpr size_t EvictionThreshold = 2300;
    static constexpr float EdgeMin = 1.0f;
    static constexpr float EdgeMax = 510.0f;

    struct DecalList
    {
        ZDecal* Decal; // owned by the record
        bool Expanding;
        float Radius; // the decal's radius when it was added
        double EndTime;
        double Life; // seconds; 0 never expires
    };

    ZDecalManager();
    // The buffers belong to the render device and the decals to the records: a copy could only share them.
    ZDecalManager(const ZDecalManager&) = delete;
    ZDecalManager& operator=(const ZDecalManager&) = delete;
    // Gives every buffer back to the render device and deletes every listed decal.
    virtual ~ZDecalManager();

    // Centred decal; false (nothing made) when x - radius <= 1, x + radius >= 510, z - radius <= 1 or
    // z + radius >= 510 (the unscaled radius).
    bool AddDecal(float x, float z, float radius, ZTexture* texture, float keep, float scale, bool techniqueFlag,
                  float opacity, unsigned long lifeMs, bool expanding);
    // Strip decal from (x1, z1) to (x2, z2).
    bool AddDecal(float x1, float z1, float x2, float z2, float width, ZTexture* texture, unsigned long lifeMs,
                  bool expanding);
    // Quadrilateral decal.
    bool AddDecal(const ZVector2& c0, const ZVector2& c1, const ZVector2& c2, const ZVector2& c3, ZTexture* texture,
                  unsigned long lifeMs, bool expanding);

    // Free decals, owned by the caller (delete). The centred form is null under AddDecal's bounds.
    ZDecal* CreateDecal(float x, float z, float radius, ZTexture* texture, float keep, float scale, bool techniqueFlag,
                        float opacity);
    ZDecal* CreateDecal(float x1, float z1, float x2, float z2, float width, ZTexture* texture);
    ZDecal* CreateDecal(const ZVector2& c0, const ZVector2& c1, const ZVector2& c2, const ZVector2& c3,
                        ZTexture* texture);

    // Appends the record (the list owns it from now on); true.
    bool InsertInList(DecalList* record);
    // Ages, fades and expires the listed decals.
    void Update(float elapsedSeconds);
    // With null, the number of records; otherwise the number whose tile rectangle intersects rect.
    long GetCount(const ZRect* rect) const;
    // The decal of record i (borrowed); i must be below GetCount(nullptr).
    ZDecal* operator[](unsigned long i) const;
    const DecalList* GetRecord(unsigned long i) const { return m_List[i]; }
    // Draws the listed decals whose tile rectangle intersects view; nothing during the shadow pass.
    void RenderAllDecals(const ZRect& view);

    // The device buffers (borrowed handles); null outside 1..22 or when the buffer could not be made.
    void* GetSquareIndexBuffer(unsigned long n) const;
    void* GetRectangleIndexBuffer(unsigned long w, unsigned long h) const;
    void* GetVertexBuffer() const { return m_VertexBuffer; }
    double GetClock() const { return m_Clock; }

private:
    bool AddDecal(ZDecal* decal, unsigned long lifeMs, bool expanding);
    // Index of the timed record that ends soonest, or -1.
    long ChooseEviction() const;
    void RemoveRecord(size_t index);

    std::vector<DecalList*> m_List; // owned records
    void* m_VertexBuffer;
    void* m_SquareIndexBuffers[MaxGridSize + 1];                     // entry 0 stays empty
    void* m_RectangleIndexBuffers[MaxGridSize + 1][MaxGridSize + 1]; // entries with 0 stay empty
    double m_Clock;
    ZRenderDevice* m_Device; // borrowed: the device that made the buffers
};

template <> ZAVEX_API ZDecalManager* ZSingleton<ZDecalManager>::Instance;
