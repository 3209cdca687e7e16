/*
 * Runs a level's Lua script and turns each call in it into engine state: terrain textures,
 * entities, water, regions, goals and atmosphere. Run counts the line feeds first, because the
 * progress percentage divides by that count, and then executes the file; Lua calls back into the
 * Z_ functions, which read their arguments through Arg from the shared script state and not from
 * the lua_State they receive. The functions must therefore be registered on that state before Run.
 * Order in the script matters: a terrain type sets the cursor its textures are stored under, and
 * patrol, weapon and property calls act on the entity or weapon chosen by earlier calls. Objects
 * from the class farm arrive with a reference that the function must release or hand over on every
 * path.
 */
#include "scene/ZMapScript.h"
#include "scene/IMissionHost.h"

#include "ZWinTypes.h"
#include "render/ZGameState.h"
#include "sound/ZSound.h"
#include "core/ZBoundAABB.h"
#include "core/ZClassFarm.h"
#include "core/ZFile.h"
#include "core/ZFileSystem.h"
#include "core/ZGlobal.h"
#include "core/ZLog.h"
#include "core/ZMatrix4.h"
#include "core/ZObjectProperty.h"
#include "core/ZRect.h"
#include "core/ZScript.h"
#include "core/ZStringConvert.h"
#include "core/ZVector3.h"
#include "render/ZCamera.h"
#include "scene/ZSceneManager.h"
#include "render/ZSunMorpher.h"
#include "render/ZTexture.h"
#include "units/ZEntity.h"
#include "units/ZLandMineManager.h"
#include "units/ZMovableEntity.h"
#include "units/ZPlayer.h"
#include "units/ZWater.h"
#include "units/ZWeaponEntity.h"
#include "world/ZMap.h"
#include "world/ZMapScriptEntity.h"
#include "world/ZPath.h"
#include "world/ZRegion.h"
#include "core/ZClassIds.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

ZWeaponEntity* ZMapScript::LastActivatedWeapon = nullptr;
// ReportProgress divides by this, so Run raises it to at least 1 before the script executes.
long ZMapScript::m_LineCount = 0;
long ZMapScript::m_LineCounter = 0;
long ZMapScript::m_Percentage = 0;
// Set together with its context just for the time DoFile runs; null means progress is computed but
// not reported.
ZMapScript::ProgressSink ZMapScript::m_Sink = nullptr;
void* ZMapScript::m_SinkContext = nullptr;

namespace {
constexpr size_t TexturePathSkip = 14; // the "Data\\Textures\\" folder in front of every terrain texture
constexpr int PatrolCapacity = 100;
constexpr long TileGridSide = 512; // patrol points index the path grids of 512 x 512 tiles

// The arguments of the running script function, by position from 1.
ZScript::Object Arg(long index)
{
    // Without a script state the result is a default-constructed object instead of a call through
    // a null pointer.
    return ZScript::Script ? ZScript::Script->GetObjectA(index) : ZScript::Object();
}

// Both ends are included: AreNumbers(1, 3) tests arguments 1, 2 and 3, and one that is not a
// number fails the whole range.
bool AreNumbers(long first, long last)
{
    for (long i = first; i <= last; ++i) {
        if (!Arg(i).IsNumber())
            return false;
    }
    return true;
}

// A map-script coordinate on the 512 x 512 tile grid: numbers beyond its edges (and NaN) are taken to the
// nearest edge, so that nothing downstream walks or scales a span beyond the map.
float GridCoordinate(float value)
{
    // A comparison with NaN is false, so NaN takes the 0 branch together with negative values; 600
    // becomes 512 and 40.5 stays as it is.
    return value > 0.0f ? std::min(value, static_cast<float>(TileGridSide)) : 0.0f;
}

long GridCoordinate(long value)
{
    // Both ends are allowed, so 512 itself passes. That suits the edge of an area, but it is one
    // past the last tile index, 511.
    return std::clamp(value, 0L, TileGridSide);
}

bool IsText(long index)
{
    // One object serves both tests. The pointer test matters because callers hand the text
    // straight to strlen, strcmp or std::string, none of which accepts null.
    const ZScript::Object object = Arg(index);
    return object.IsString() && object.GetString();
}

std::string ToLower(const char* text)
{
    std::string lower(text);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // plain char can hold for characters above 127.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool EqualsIgnoringCase(const char* a, const char* b)
{
    return ToLower(a) == ToLower(b);
}

// The texture named by a map-script path without its folder prefix, with one reference; null (logged) for a
// path too short to carry a name.
ZTexture* LoadTerrainTexture(const char* function, const char* path)
{
    // This test must come before the pointer is moved forward: a shorter path would put it past
    // the terminator, and one of exactly 14 characters would leave an empty name.
    if (std::strlen(path) <= TexturePathSkip) {
        ZLog::ReportError("%s: texture path \"%s\" has no name after its %zu-character folder", function, path,
                          TexturePathSkip);
        return nullptr;
    }
    // With the folder skipped, "Data\\Textures\\sand.dds" is looked up as "sand.dds".
    ZObject* object = ZClassFarm::GetInstance().GetObjectA(ZTexture::ClassID, path + TexturePathSkip);
    ZTexture* texture = dynamic_cast<ZTexture*>(object);
    // An object of another class still carries the reference from the lookup. The caller sees just
    // null and could not release it, so it is released here.
    if (object && !texture)
        object->Release();
    return texture;
}

// Puts texture into a class-wide table slot, releasing what the slot held.
void StoreTexture(ZTexture*& slot, ZTexture* texture)
{
    // The slot owns one reference. The new texture already holds its own, so storing the texture
    // that is in the slot already does not destroy it. Passing null empties the slot.
    if (slot)
        slot->Release();
    slot = texture;
}

// The unit behind an entity, or null for any other entity.
ZMovableEntity* AsUnit(ZEntity* entity)
{
    return dynamic_cast<ZMovableEntity*>(entity);
}

// Pairs the wording used in map scripts with the option it switches on.
struct SpecialOptionName
{
    const char* Name;
    ZSPECIAL_OPTION Option;
};

// Z_AddSpecOpt compares these texts exactly, including case and spaces, so rewording an entry
// stops existing scripts from enabling that option.
constexpr SpecialOptionName SpecialOptionNames[] = {
    {"Air strike", AirStrike},
    {"Artillery strike", Artillery},
    {"Laser bomb", LaserBomb},
    {"Satellite reconnaissance", SatelliteReconnaissance},
    {"Special force team", Special_forces},
    {"Reinforcement", Reinforcement},
    {"Intelligence activity", IntelligenceActivity},
    {"Long range missile", long_range_missile},
};

// These words serve both as the accepted script arguments and as the flags passed to the mission
// host. "Sun" is not listed because Z_AddWeather sets it before looking at the name.
constexpr const char* WeatherNames[] = {"Rain", "Clouds", "Fog", "Thunder"};

// Ties the name a script calls to its handler; two names may share one handler.
struct FunctionEntry
{
    const char* Name;
    lua_CFunction Function;
};

// The registration order of the map-script functions.
const FunctionEntry Functions[] = {
    {"Z_AddCameraPosition", &ZMapScript::Z_AddCameraPosition},
    {"Z_AddWeather", &ZMapScript::Z_AddWeather},
    {"Z_AddSunBehaviour", &ZMapScript::Z_AddSunBehaviour},
    {"Z_AddTrigger", &ZMapScript::Z_AddTrigger},
    {"Z_AddMusic", &ZMapScript::Z_AddMusic},
    {"Z_AddSpecOpt", &ZMapScript::Z_AddSpecOpt},
    {"Z_AddLandMine", &ZMapScript::Z_AddLandMine},
    {"Z_AddTerrainType", &ZMapScript::Z_AddTerrainType},
    {"Z_AddTerrainTexture", &ZMapScript::Z_AddTerrainTexture},
    {"Z_AddTerrainMesh", &ZMapScript::Z_AddTerrainMesh},
    {"Z_AddTerrainMeshGroup", &ZMapScript::Z_AddTerrainMesh},
    {"Z_AddEntity", &ZMapScript::Z_AddEntity},
    {"Z_AddRegion", &ZMapScript::Z_AddRegion},
    {"Z_ActivateWeapon", &ZMapScript::Z_ActivateWeapon},
    {"Z_ModifyProperty", &ZMapScript::Z_ModifyProperty},
    {"Z_AddMissionGoal", &ZMapScript::Z_AddMissionGoal},
    {"Z_AddMissionGoalCombiner", &ZMapScript::Z_AddMissionGoalCombiner},
    {"Z_AddWater", &ZMapScript::Z_AddWater},
    {"Z_AddCameraRange", &ZMapScript::Z_AddCameraRange},
    {"Z_AddReinforcement", &ZMapScript::Z_AddReinforcement},
    {"Z_AddPatrolRoute", &ZMapScript::Z_AddPatrolRoute},
};
} // namespace

// ---- Registration and run ------------------------------------------------------------------------------------

void ZMapScript::RegisterFunctions()
{
    // Without a script state nothing is registered and nothing is reported; Run refuses to start
    // under the same condition.
    if (!ZScript::Script)
        return;
    for (const FunctionEntry& entry : Functions) {
        if (entry.Name && entry.Function)
            ZScript::Script->Register(entry.Name, entry.Function);
    }
}

long ZMapScript::CountLines(const char* scriptName)
{
    if (!scriptName)
        return -1;
    ZFileSystem& fileSystem = ZFileSystem::GetInstance();
    ZFile* file = fileSystem.Create();
    if (!file)
        return -1;
    // Stays -1 unless the file opens, so a failed open still reaches Destroy below and is told
    // apart from an opened file without line feeds, which gives 0.
    long lines = -1;
    // Run passes the same path kind to DoFile, so the file counted is the file executed.
    file->SetPathFilter(ZFSP_ASGIVEN);
    if (file->Open(scriptName, ZFM_READ)) {
        // The length is read as the position after seeking to the largest offset, which relies on
        // the seek stopping at the end of the file.
        file->Seek(ZFile::MaxLength, ZFS_SET);
        const long length = file->Tell();
        const char* bytes = static_cast<const char*>(file->GetDataPtr());
        // Line feeds are counted, not lines: "a\nb" gives 1, because the last line has no line
        // feed.
        lines = static_cast<long>(std::count(bytes, bytes + length, '\n'));
        file->Close();
    }
    fileSystem.Destroy(file);
    return lines;
}

long ZMapScript::Run(const char* scriptName, ProgressSink sink, void* context)
{
    // The counters are reset before the early returns, so a run that fails to start does not leave
    // the figures of the previous level behind.
    m_LineCount = 1;
    m_LineCounter = 0;
    m_Percentage = 0;
    // The current weapon belongs to an entity of an earlier level that may be gone.
    LastActivatedWeapon = nullptr;
    // Without a script state nothing can run, and the script is not looked for.
    if (!scriptName || !ZScript::Script)
        return ZSCRIPT_ERRFILE;
    const long lines = CountLines(scriptName);
    if (lines < 0)
        return ZSCRIPT_ERRFILE; // reported once, by the file system, when the count looked for it
    // A script without a line feed is one line: the progress step divides by the count.
    m_LineCount = std::max(lines, 1L);
    // The sink is installed after the checks, so a run that ends early never calls it.
    m_Sink = sink;
    m_SinkContext = context;
    // DoFile is given a writable buffer, so the name is copied instead of casting away the const
    // of the argument.
    std::string name(scriptName);
    const long result =
        ZScript::Script ? ZScript::Script->DoFile(name.data(), ZFSP_ASGIVEN) : static_cast<long>(ZSCRIPT_ERRFILE);
    // The context belongs to the caller of Run and may not outlive the call, so no later report
    // may reach it.
    m_Sink = nullptr;
    m_SinkContext = nullptr;
    return result;
}

void ZMapScript::ReportProgress()
{
    // Multiplying before dividing keeps the integer result useful: 3 steps of 8 lines give 300 / 8
    // = 37, while 3 / 8 first would give 0. Several calls on one line can push the value above
    // 100.
    m_Percentage = m_LineCounter * 100 / m_LineCount;
    if (m_Sink)
        m_Sink(m_SinkContext, m_Percentage, 0);
}

void ZMapScript::ProgressStep()
{
    ++m_LineCounter;
    ReportProgress();
}

// ---- Terrain -------------------------------------------------------------------------------------------------

int ZMapScript::Z_AddTerrainType(lua_State*)
{
    if (IsText(1) && IsText(2)) {
        // A refused type still counts, so that its textures are refused too instead of joining another type.
        ++ZMap::CurrentType;
        // Texture numbering restarts for each type, so the textures that follow fill the new
        // type's slots from 0.
        ZMap::CurrentTexture = 0;
        if (ZMap::CurrentType >= ZMap::MaxTerrainTypes) {
            ZLog::ReportError("Z_AddTerrainType: more than %d terrain types; \"%s\" refused", ZMap::MaxTerrainTypes,
                              Arg(1).GetString());
        } else {
            // A mask that could not be loaded stores null in the slot. The type itself stays
            // current and still accepts textures.
            StoreTexture(ZMap::AlphaTextures[ZMap::CurrentType],
                         LoadTerrainTexture("Z_AddTerrainType", Arg(2).GetString()));
        }
    }
    ProgressStep();
    return 0;
}

int ZMapScript::Z_AddTerrainTexture(lua_State*)
{
    // The movement kind (third argument, "tankmove" when absent) is not used.
    if (IsText(1) && IsText(2)) {
        // The cursor must be checked at both ends before it is used, since the slot index below is
        // computed from it without further tests.
        if (ZMap::CurrentType < 0) {
            ZLog::ReportError("Z_AddTerrainTexture: \"%s\" comes before any terrain type", Arg(1).GetString());
        } else if (ZMap::CurrentType >= ZMap::MaxTerrainTypes) {
            ZLog::ReportError("Z_AddTerrainTexture: \"%s\" belongs to a refused terrain type", Arg(1).GetString());
        } else if (ZMap::CurrentTexture < 0 || ZMap::CurrentTexture >= ZMap::TexturesPerType) {
            ZLog::ReportError("Z_AddTerrainTexture: more than %d textures in terrain type %d; \"%s\" refused",
                              ZMap::TexturesPerType, ZMap::CurrentType, Arg(1).GetString());
        } else {
            // The table is flat, with a block of TexturesPerType slots for each type: with 8 per
            // type, texture 3 of type 2 goes to slot 2 * 8 + 3 = 19.
            const int index = ZMap::CurrentType * ZMap::TexturesPerType + ZMap::CurrentTexture;
            StoreTexture(ZMap::Textures[index], LoadTerrainTexture("Z_AddTerrainTexture", Arg(2).GetString()));
            // Advances even when the load gave null, so the textures after it keep the positions
            // the script intends for them.
            ++ZMap::CurrentTexture;
        }
    }
    ProgressStep();
    return 0;
}

int ZMapScript::Z_AddTerrainMesh(lua_State*)
{
    // The arguments are not read; the call just counts towards progress, so a script containing it
    // still moves the bar forward.
    ProgressStep();
    return 0;
}

// ---- Camera --------------------------------------------------------------------------------------------------

int ZMapScript::Z_AddCameraPosition(lua_State*)
{
    // Arguments 1 to 3 are the camera position and 4 to 6 the point it looks at. Without an active
    // camera the values are dropped, but the step still counts.
    if (AreNumbers(1, 6)) {
        if (ZCamera* camera = Global ? Global->ActiveCamera : nullptr) {
            camera->SetPosition(ZVector3(Arg(1).GetNumber(), Arg(2).GetNumber(), Arg(3).GetNumber()));
            camera->SetLookAt(ZVector3(Arg(4).GetNumber(), Arg(5).GetNumber(), Arg(6).GetNumber()));
        }
    }
    ProgressStep();
    return 0;
}

int ZMapScript::Z_AddCameraRange(lua_State*)
{
    // This function does not advance the line counter, whether or not the arguments are accepted.
    if (!AreNumbers(1, 4))
        return 0;
    const float x1 = GridCoordinate(Arg(1).GetNumber());
    const float z1 = GridCoordinate(Arg(2).GetNumber());
    const float x2 = GridCoordinate(Arg(3).GetNumber());
    const float z2 = GridCoordinate(Arg(4).GetNumber());
    // The two corners may come in either order: (120, 8) and (8, 120) give the range 8 to 120 on
    // both axes. The limits are class-wide, not tied to one camera.
    ZCamera::RangeXMin = std::min(x1, x2);
    ZCamera::RangeZMin = std::min(z1, z2);
    ZCamera::RangeXMax = std::max(x1, x2);
    ZCamera::RangeZMax = std::max(z1, z2);
    return 0;
}

// ---- Atmosphere ----------------------------------------------------------------------------------------------

int ZMapScript::Z_AddWeather(lua_State*)
{
    if (IsText(1)) {
        char sun[] = "Sun";
        // Sun is set first and the named weather after it, so an unknown name leaves just the sun
        // request. Names must match exactly, so "rain" is not recognised.
        ZGetMissionHost().SetWeather(sun);
        const std::string name = Arg(1).GetString();
        for (const char* weather : WeatherNames) {
            if (name == weather) {
                std::string flag(weather);
                ZGetMissionHost().SetWeather(flag.data());
                break;
            }
        }
    }
    ProgressStep();
    return 0;
}

int ZMapScript::Z_AddSunBehaviour(lua_State*)
{
    if (AreNumbers(1, 10)) {
        float v[10];
        for (long i = 0; i < 10; ++i)
            v[i] = Arg(i + 1).GetNumber();
        // The first number is the key of the entry, followed by one vector and two colours of
        // three numbers each. All ten must be numbers or no entry is added.
        ZSunMorpher::GetInstance().AddValue(v[0], ZVector3(v[1], v[2], v[3]), ZColorRGB(v[4], v[5], v[6]),
                                            ZColorRGB(v[7], v[8], v[9]));
    }
    ProgressStep();
    return 0;
}

int ZMapScript::Z_AddMusic(lua_State*)
{
    if (IsText(1) && IsText(2)) {
        // Pointers to the two global tracks let one loop treat both; argument 1 names the level
        // music and argument 2 the battle music.
        ZSound** tracks[] = {&LevelMusic, &BattleMusic};
        // Both old tracks are released and set to null before the lookups, so a name that is not
        // found leaves silence in that slot and not a released pointer.
        for (ZSound** track : tracks) {
            if (*track)
                (*track)->Release();
            *track = nullptr;
        }
        ZClassFarm& farm = ZClassFarm::GetInstance();
        for (int i = 0; i < 2; ++i) {
            ZObject* object = farm.GetObjectA(ZCLSID_SOUND, Arg(i + 1).GetString());
            *tracks[i] = dynamic_cast<ZSound*>(object);
            if (object && !*tracks[i])
                object->Release();
        }
    }
    ProgressStep();
    return 0;
}

int ZMapScript::Z_AddSpecOpt(lua_State*)
{
    if (IsText(1)) {
        const std::string name = Arg(1).GetString();
        // An unknown option name enables nothing and is not logged; the progress step still
        // counts.
        for (const SpecialOptionName& entry : SpecialOptionNames) {
            if (name == entry.Name) {
                ZGetMissionHost().EnableSpecialOptions(entry.Option);
                break;
            }
        }
    }
    ProgressStep();
    return 0;
}

int ZMapScript::Z_AddTrigger(lua_State*)
{
    Arg(1);
    ProgressStep();
    return 0;
}

// ---- Units and objects ---------------------------------------------------------------------------------------

int ZMapScript::Z_AddEntity(lua_State*)
{
    // The counter is advanced at the start and reported at the end, after the entity is built.
    // Calls that return early are still counted, and the next report includes them.
    ++m_LineCounter;
    const ZScript::Object skillArgument = Arg(7);
    // The seventh argument is optional. When it is not a number, the current player difficulty
    // takes its place as the level required.
    const unsigned long requiredSkill = skillArgument.IsNumber()
                                            ? static_cast<unsigned long>(skillArgument.GetInteger())
                                            : ZGetMissionHost().GetCurrentPlayerDifficulty();
    // An entity asking for 2 is left out at skill level 1 and created at 2 or higher; 0 places it
    // at every level.
    if (requiredSkill > static_cast<unsigned long>(ZGetMissionHost().GetSkillLevel()))
        return 0; // the entity does not exist at this skill level

    ZSceneManager& scene = ZSceneManager::GetInstance();
    if (AreNumbers(1, 3) && IsText(4) && IsText(5) && IsText(6)) {
        // This matrix is shared through the scene, so it is set to identity before the entity is
        // built and again before the closing report.
        scene.GetConcatenateMatrix().Identity();
        ZMatrix4 transformation;
        ZString2Matrix4(transformation, Arg(6).GetString());
        // The position arguments are applied after the matrix text is parsed, so they and not the
        // text decide the translation. For example 64, 0, 40 replaces whatever offset the text
        // held.
        transformation.SetOnlyTranslation(Arg(1).GetNumber(), Arg(2).GetNumber(), Arg(3).GetNumber());

        const char* side = Arg(4).GetString();
        // Any side not matched below stays Neutral with kind 0. The first two names match in any
        // case and keep the script's spelling, with kind 2, while "America" must match exactly and
        // becomes "US" with kind 1.
        std::string playerName = "Neutral";
        unsigned long sideKind = 0;
        if (EqualsIgnoringCase(side, "Iraq") || EqualsIgnoringCase(side, "Afghan")) {
            playerName = side;
            sideKind = 2;
        } else if (std::strcmp(side, "America") == 0) {
            playerName = "US";
            sideKind = 1;
        }
        // A nonzero result means that no player could be made active; the call then ends before
        // any entity is created.
        if (ZGetMissionHost().ActivatePlayer(playerName.c_str(), sideKind) != 0)
            return 0;
        if (ZPlayer* player = ZGetMissionHost().GetActivePlayer())
            scene.AddObject(player);

        // Lower case makes the lookups and the extension tests below independent of how the script
        // spells the name.
        const std::string name = ToLower(Arg(5).GetString());
        ZClassFarm& farm = ZClassFarm::GetInstance();
        ZEntity* entity = nullptr;
        ZObject* found = nullptr;
        // A name containing ".mvo" denotes a mesh, so the entity lookup is skipped and the second
        // branch builds a plain entity around it.
        if (name.find(".mvo") == std::string::npos)
            found = farm.GetObjectA(ZCLSID_ENTITY, name.c_str());
        if (found) {
            // The object found is a shared template. Placing it directly would make every unit of
            // that name the same object, so a clone is placed and the lookup's reference is
            // dropped.
            ZObject* clone = farm.CloneObject(found, nullptr);
            found->Release();
            entity = dynamic_cast<ZEntity*>(clone);
            if (clone && !entity)
                clone->Release();
            if (entity) {
                const ENTID id = entity->GetEntityID();
                // Entity ids 1 to 127 count as player units. The flag set here decides further
                // down whether movement, fire and weather settings are applied.
                if (id >= 1 && id <= 127)
                    entity->FlagEnable(ZSceneManager::FlagPlayerUnit);
                entity->SetTransformation(transformation);
            }
        } else {
            // The text is searched anywhere in the name, not just at its end: "flag.x" makes an
            // animated entity and "house.mvo" a plain one.
            const bool animated = name.find(".x") != std::string::npos;
            ZObject* created = farm.ForbidenCreateObject(ZCLSID_ENTITY, animated ? ENTID_ANIMATED : ENTID_ENTITY);
            entity = dynamic_cast<ZEntity*>(created);
            if (created && !entity)
                created->Release();
            if (entity) {
                ZObject* meshObject = farm.GetObjectA(ZCLSID_MESH, name.c_str());
                if (ZNode* mesh = dynamic_cast<ZNode*>(meshObject)) {
                    entity->AddChildren(mesh);
                    // The entity's own volume is extended by the two extreme corners of the mesh's
                    // box, so that it covers the mesh attached to it. This is skipped when the
                    // mesh has no axis-aligned box or the entity has no volume.
                    const ZBoundAABB* box = dynamic_cast<ZBoundAABB*>(mesh->GetBoundingVolume());
                    ZBoundVolume* volume = entity->GetBoundingVolume();
                    if (box && volume) {
                        ZVector3 corners[] = {box->CornerMin(true), box->CornerMax(true)};
                        volume->AddPoint(corners[0]);
                        volume->AddPoint(corners[1]);
                    }
                } else if (!meshObject) {
                    // The entity is kept even without a mesh, so the script's following calls
                    // still have a target.
                    ZLog::ReportError("Z_AddEntity: no entity or mesh named \"%s\"", name.c_str());
                }
                entity->SetTransformation(transformation);
                if (meshObject)
                    meshObject->Release();
            }
        }

        // The weapon belonged to the previous entity. Z_ModifyProperty prefers a weapon over the
        // entity, so keeping it would send the next property changes to the wrong object.
        LastActivatedWeapon = nullptr;
        // This is stored even when creation failed: null makes the patrol, weapon and property
        // calls that follow do nothing instead of changing an earlier entity.
        LastAddedEntity = entity;
        if (entity) {
            if (entity->IsFlagSet(ZSceneManager::FlagPlayerUnit)) {
                if (ZMovableEntity* unit = AsUnit(entity)) {
                    // American units get strict movement and neutral ones fire just in return;
                    // units of kind 2 keep the modes they were cloned with. The weather adjustment
                    // applies to all three.
                    if (sideKind == 1)
                        unit->SetMovingMode(ZMM_STRICT);
                    else if (sideKind == 0)
                        unit->SetFireMode(ZFM_RETURNFIRE);
                    scene.AdjustUnitParamsForWeather(unit);
                }
            }
            if (entity->GetEntityID() == ENTID_GENERAL)
                entity->AdjustBoundVolume();
            scene.AddObject(entity);
            // Drops the creation reference after the scene has taken the entity. LastAddedEntity
            // adds none of its own, so it relies on the scene keeping the entity alive.
            entity->Release();
        }
    }
    scene.GetConcatenateMatrix().Identity();
    ReportProgress();
    return 0;
}

int ZMapScript::Z_AddReinforcement(lua_State*)
{
    if (!AreNumbers(1, 3) || !IsText(4))
        return 0;
    ZClassFarm& farm = ZClassFarm::GetInstance();
    // The name is used as written, without the lower-casing that Z_AddEntity applies.
    ZObject* found = farm.GetObjectA(ZCLSID_ENTITY, Arg(4).GetString());
    if (!found)
        return 0;
    ZObject* clone = farm.CloneObject(found, nullptr);
    found->Release();
    if (!clone)
        return 0;
    ZMovableEntity* unit = dynamic_cast<ZMovableEntity*>(clone);
    if (!unit) {
        ZLog::ReportError("Z_AddReinforcement: \"%s\" is no unit", Arg(4).GetString());
        clone->Release();
        return 0;
    }
    // The flag is set for any unit here, without the id test of Z_AddEntity. LastAddedEntity is
    // not assigned, so the clone does not become the current entity through this function.
    unit->FlagEnable(ZSceneManager::FlagPlayerUnit);
    unit->SetMovingMode(ZMM_STRICT);
    unit->SetPosition(ZVector3(Arg(1).GetNumber(), Arg(2).GetNumber(), Arg(3).GetNumber()));
    ZSceneManager& scene = ZSceneManager::GetInstance();
    scene.AdjustUnitParamsForWeather(unit);
    scene.AddReinforcement(unit); // the list takes over the clone's reference
    return 0;
}

int ZMapScript::Z_AddPatrolRoute(lua_State*)
{
    ZEntity* entity = LastAddedEntity;
    // General and plain entities are passed over silently. Other entities that turn out not to be
    // units are logged below.
    if (!entity || entity->GetEntityID() == ENTID_GENERAL || entity->GetEntityID() == ENTID_ENTITY)
        return 0;
    if (!AreNumbers(1, 2))
        return 0;
    ZMovableEntity* unit = AsUnit(entity);
    if (!unit) {
        ZLog::ReportError("Z_AddPatrolRoute: entity \"%s\" is no unit", entity->GetName());
        return 0;
    }
    ZPath route(PatrolCapacity);
    // Points are read as pairs from argument 3 until a pair is incomplete or not numeric. Five
    // numbers from there give two points, and the fifth is ignored.
    for (long i = 3; Arg(i).IsNumber() && Arg(i + 1).IsNumber(); i += 2) {
        const long x = Arg(i).GetInteger();
        const long y = Arg(i + 1).GetInteger();
        // The upper bound is exclusive because the values index tiles: 511 is the last one
        // accepted. Points are not moved to the edge; the route keeps those read before the bad
        // one.
        if (x < 0 || x >= TileGridSide || y < 0 || y >= TileGridSide) {
            ZLog::ReportError("Z_AddPatrolRoute: point (%ld, %ld) lies outside the tile grid; route ends before it", x,
                              y);
            break;
        }
        route.AddPoint(static_cast<unsigned long>(x), static_cast<unsigned long>(y));
    }
    // A route needs at least two points, so a single point adds nothing. Any nonzero second
    // argument counts as true.
    if (route.GetCount() > 1)
        unit->AddPatrolRoute(Arg(1).GetNumber(), Arg(2).GetNumber() != 0.0f, route);
    return 0;
}

int ZMapScript::Z_ActivateWeapon(lua_State*)
{
    ZEntity* entity = LastAddedEntity;
    if (!entity || entity->GetEntityID() == ENTID_GENERAL)
        return 0;
    // Cleared before the search, so a name that matches no weapon leaves the entity itself as the
    // target of the property calls that follow.
    LastActivatedWeapon = nullptr;
    ZMovableEntity* unit = AsUnit(entity);
    if (!unit || !IsText(1))
        return 0;
    const char* name = Arg(1).GetString();
    for (long i = 0; i < unit->GetWeaponsCount(); ++i) {
        ZWeaponEntity* weapon = unit->GetWeapon(i);
        const ZObject* description = weapon ? weapon->GetDescriptionPtr() : nullptr;
        // The name is compared with that of the weapon's description, not of the weapon. Case
        // matters, and the first match wins when a unit carries two of the same kind.
        if (description && std::strcmp(description->GetName(), name) == 0) {
            LastActivatedWeapon = weapon;
            break;
        }
    }
    return 0;
}

int ZMapScript::Z_ModifyProperty(lua_State*)
{
    // A selected weapon takes precedence over its entity. To change the entity again, the script
    // must call Z_ActivateWeapon with a name that matches nothing or add a new entity.
    ZObject* target = LastActivatedWeapon ? static_cast<ZObject*>(LastActivatedWeapon) : LastAddedEntity;
    if (!target || !IsText(1) || !IsText(2))
        return 0;
    // The value is passed on as text, so both arguments must be strings in the script. A property
    // the target does not have is ignored without a log line.
    if (ZObjectProperty* property = target->GetProperty(Arg(1).GetString()))
        property->SetPropertyValueAsString(Arg(2).GetString());
    return 0;
}

int ZMapScript::Z_AddLandMine(lua_State*)
{
    if (AreNumbers(1, 3)) {
        // Just the value 1 selects the antipersonnel mine; any other number places an antivehicle
        // one.
        const ZLANDMINETYPE type = Arg(1).GetInteger() == 1 ? ZLMT_ANTIPERSONNEL : ZLMT_ANTIVEHICLE;
        ZLandMineManager::GetInstance().AddMine(type, Arg(2).GetNumber(), Arg(3).GetNumber());
    }
    ProgressStep();
    return 0;
}

int ZMapScript::Z_AddWater(lua_State*)
{
    // All 17 arguments are required and are checked before anything is created, so a refused call
    // leaves nothing to undo.
    if (!AreNumbers(1, 6) || !IsText(7) || !IsText(8) || !AreNumbers(9, 17))
        return 0;
    // Water belongs to no side, so the neutral player is made active before the surface is
    // created; a nonzero result ends the call.
    if (ZGetMissionHost().ActivatePlayer("Neutral", 0) != 0)
        return 0;
    ZObject* object = ZClassFarm::GetInstance().ForbidenCreateObject(ZCLSID_ENTITY, ENTID_WATER);
    ZWater* water = dynamic_cast<ZWater*>(object);
    // This covers both a null object and one of another class, and the latter must still be
    // released.
    if (!water) {
        ZLog::ReportError("Z_AddWater: the entity manager made no water surface for entity id %d", ENTID_WATER);
        if (object)
            object->Release();
        return 0;
    }
    const ZVector3 position(Arg(1).GetNumber(), Arg(2).GetNumber(), Arg(3).GetNumber());
    const ZColorRGB specular(Arg(10).GetNumber(), Arg(11).GetNumber(), Arg(12).GetNumber());
    const long result =
        water->Initialize(Arg(4).GetNumber(), Arg(5).GetNumber(), Arg(6).GetNumber(), position, Arg(7).GetString(),
                          Arg(8).GetString(), Arg(9).GetInteger(), specular, Arg(13).GetNumber(), Arg(14).GetNumber(),
                          Arg(15).GetNumber(), Arg(16).GetInteger(), Arg(17).GetNumber());
    // A surface that could not be set up would draw from missing cells: it stays out of the scene.
    if (result == 0)
        ZSceneManager::GetInstance().AddObject(water);
    else
        ZLog::ReportError("Z_AddWater: the surface at (%g, %g, %g) could not be set up (0x%lx)", position.x, position.y,
                          position.z, static_cast<unsigned long>(result));
    // Runs on both paths: after success the scene holds the surface, and after a failed setup this
    // gives up the function's reference to it.
    water->Release();
    return 0;
}

// ---- Regions and goals ---------------------------------------------------------------------------------------

int ZMapScript::Z_AddRegion(lua_State*)
{
    if (!IsText(1) || !AreNumbers(2, 5))
        return 0;
    const char* name = Arg(1).GetString();
    ZClassFarm& farm = ZClassFarm::GetInstance();
    ZObject* object = farm.GetObjectA(ZCLSID_REGION, name);
    if (!object)
        return 0;
    ZRegion* region = dynamic_cast<ZRegion*>(object);
    // The corner heights come from the map, so without a map in the scene the region is left
    // unchanged and released below.
    const ZMap* map = ZSceneManager::GetInstance().GetMap();
    bool handedOver = false;
    if (region && map) {
        const float x1 = Arg(2).GetNumber();
        const float z1 = Arg(3).GetNumber();
        const float x2 = Arg(4).GetNumber();
        const float z2 = Arg(5).GetNumber();
        // Opposite corners may come in any order: 40, 30, 10, 10 gives a minimum of (10, 10) and a
        // maximum of (40, 30). The heights are then sampled at these sorted corners.
        const float minX = std::min(x1, x2);
        const float minZ = std::min(z1, z2);
        const float maxX = std::max(x1, x2);
        const float maxZ = std::max(z1, z2);
        region->Min(ZVector3(minX, map->GetHeight(minX, minZ), minZ));
        region->Max(ZVector3(maxX, map->GetHeight(maxX, maxZ), maxZ));
        region->SetName(name);
        // The manager takes the reference over when it did not hold the region already.
        handedOver = farm.ForbidenAddObject(region);
    }
    // Reached with the reference still held when the object is no region, when there is no map, or
    // when the manager already had the region. Releasing after a handover would drop the manager's
    // reference.
    if (!handedOver)
        object->Release();
    return 0;
}

int ZMapScript::Z_AddMissionGoal(lua_State*)
{
    if (!AreNumbers(1, 8))
        return 0;
    const long x1 = GridCoordinate(Arg(5).GetInteger());
    const long z1 = GridCoordinate(Arg(6).GetInteger());
    const long x2 = GridCoordinate(Arg(7).GetInteger());
    const long z2 = GridCoordinate(Arg(8).GetInteger());
    // Corners are limited to the grid first and sorted after: 600, 30, 40, -5 becomes 512, 30, 40,
    // 0 and gives the area from (40, 0) to (512, 30).
    const ZRect area(static_cast<int32_t>(std::min(x1, x2)), static_cast<int32_t>(std::min(z1, z2)),
                     static_cast<int32_t>(std::max(x1, x2)), static_cast<int32_t>(std::max(z1, z2)));
    // The goal's target is the current entity.
    ZSceneManager::GetInstance().AddMissionGoal(
        Arg(1).GetInteger() == 1, static_cast<ZMISSIONGOALTYPE>(Arg(2).GetInteger()),
        static_cast<unsigned long>(Arg(3).GetInteger()), &area, Arg(4).GetNumber());
    return 0;
}

int ZMapScript::Z_AddMissionGoalCombiner(lua_State*)
{
    if (!AreNumbers(1, 2))
        return 0;
    ZSceneManager& scene = ZSceneManager::GetInstance();
    const unsigned long combiner = static_cast<unsigned long>(Arg(2).GetInteger());
    // The value 1 sets how success goals combine; any other number sets the rule for failure
    // goals.
    if (Arg(1).GetInteger() == 1)
        scene.SetMissionSuccessCombiner(combiner);
    else
        scene.SetMissionFailedCombiner(combiner);
    return 0;
}
