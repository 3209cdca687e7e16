#pragma once
// The engine's flat C API: plain functions named Zavex + family + operation, exported by plain name.
// Each one reaches the facade or a service, forwards to one member and lets no exception out. Status
// results are longs, 0 for success and E_FAIL for failure; values come back through pointer arguments,
// which are not checked. Everything here runs on the game program's main thread.
#include "ZExport.h"
#include "ZWinTypes.h"
#include "sound/ZSoundDriver.h"
#include "render/ZLevelOptions.h"
#include "render/ZViewportType.h"
#include "core/ZMessage.h"
#include "core/ZScript.h"
#include "core/ZTPath.h"
#include "core/ZTCLSID.h"
#include "core/ZVector3.h"
#include "gui/ZGUITypes.h"
#include "units/ZUnitTypes.h"

class ZNode;
class ZObject;
class ZPlayer;
class ZSound;
class ZSample;
class ZTexture;
class ZMaterial;
class ZRect;
class ID3DXFont;
class ZMessagePacket;
class ZMatrix4;
class ZRenderDevice;
class ZVector3;

// Called by the input object when a device cannot be read.
typedef void (*ZINPUTCALLBACK)();

extern "C" {

// ---------------------------------------------------------------------------------------------------
// Engine
// ---------------------------------------------------------------------------------------------------

// Starts the engine: texture detail "me", the facade's start-up for the window (full screen only when
// fullScreen is exactly 1), then the input object unless start-up failed. The status of the start-up.
ZAVEX_API long ZavexEngineInit(uint32_t window, int fullScreen, ZINPUTCALLBACK callback, bool editorMode);
// Shuts the engine down and deletes the facade. Always 0.
ZAVEX_API long ZavexEngineRelease();
// A viewport for the game's window in windowed mode (nothing in full screen); the low 32 bits of the
// handle are used. Status of the facade's CreateViewportWindow.
ZAVEX_API long ZavexEngineCreateViewportWindow(char* name, ZVIEWPORTTYPE type, int64_t window, unsigned long* id);
// Draws one frame (each viewport once when allViewports) and presents it; 0, or E_FAIL when the camera
// had to be pushed back onto the map.
ZAVEX_API long ZavexEngineRender(bool allViewports, ZRect* rect);
// Draws one node into the screen rectangle (framed by its bounding box). Always 0.
ZAVEX_API long ZavexRenderModelInRect(ZRect* rect, ZNode* node);
// Shows or hides the pause picture over the frame. Always 0.
ZAVEX_API long ZavexEngineShowPause(bool show);
ZAVEX_API bool ZavexEngineIsPaused();
// What the active render window's ScreenShot returns; E_FAIL without one.
ZAVEX_API long ZavexEngineScreenShot();
// Drops every queued message and clears the level's resources. Always 0.
ZAVEX_API long ZavexEngineClearResources();
// Hands the file to the geometry plug-ins in order; 0 when one loaded it, else E_FAIL.
ZAVEX_API long LoadGeometryC(char* file);
// Loads a level file: clears the previous level, loads the geometry, fills the obstacle maps, starts
// the path thread and places the player's units. Always 0.
ZAVEX_API long ZavexEngineLoadLevel(char* levelFile);
// Stores the facade's playing flag, which gates the mission part of the scene update. Always 0.
ZAVEX_API long ZavexEnginePlayingStatus(bool playing);
// The terrain height at (x, z); 0.0 when no map is loaded.
ZAVEX_API float ZavexEngineGetMapHeight(float x, float z);
// Starts the selected object when it is a particle system.
ZAVEX_API void ZavexEnginePlayParticleSystem();

// ---------------------------------------------------------------------------------------------------
// Engine: what an editing tool uses (the game program calls none of these). Each forwards to the facade's
// object and property services (Zavex.h) and returns its status unless it says otherwise.
// ---------------------------------------------------------------------------------------------------
// Copies the selected object's name into the caller's buffer (*name points at it).
ZAVEX_API long ZavexEngineGetSelectedObjectName(char** name);
// Moves the active camera's look-at point to the point and its position by the same offset.
ZAVEX_API void ZavexEngineSetCameraLookAt(ZVector3 point);
// Sets the active camera's position; the look-at point stays.
ZAVEX_API void ZavexEngineSetCameraPositon(ZVector3 position);
// The active camera's position and look-at point (nothing is written without a camera).
ZAVEX_API void ZavexEngineGetCameraPositon(float* x, float* y, float* z);
ZAVEX_API void ZavexEngineGetCameraLookAt(float* x, float* y, float* z);
// Do nothing. Always 0.
ZAVEX_API long ZavexEngineLookAtNextNode();
ZAVEX_API long ZavexEngineLookAtPreviousNode();
ZAVEX_API long ZavexEngineGetPropertyCount(unsigned long* count);
ZAVEX_API long ZavexEngineGetPropertyIndex(unsigned long* index);
ZAVEX_API long ZavexEngineSetPropertyIndex(unsigned long index);
ZAVEX_API long ZavexEngineGetPropertyCLSID(ZTCLSID* classId);
ZAVEX_API long ZavexEngineGetPropertyName(char** name);
// The raw value of the current property.
ZAVEX_API long ZavexEngineGetPropertyValue(char** value);
// Value texts copied into the caller's buffer: of property index, of the named property.
ZAVEX_API long ZavexEngineGetPropertyValueByIndex(unsigned long index, char* text);
ZAVEX_API long ZavexEngineGetPropertyValueByName(char* name, char* text);
// Sets the current property from text.
ZAVEX_API long ZavexEngineSetPropertyValue(char* text);
ZAVEX_API long ZavexEngineGetPropertyValueAsString(char* text);
ZAVEX_API long ZavexEngineUpdateViewportSize();
ZAVEX_API long ZavexEngineLoadGeometry(char* file);
// Has the class farm create an object of the class without loading it; its name comes back through *name
// (a buffer kept until the next call). A description object is handed to the class farm; any other object is
// released again (nothing holds it).
ZAVEX_API long ZavexEngineCreateObject(ZTCLSID classId, unsigned long kind, char** name);
// The walk over the data files of a search-path kind: an empty text (never null) when there are no more.
ZAVEX_API long ZavexEngineGetFirstFile(ZTFILESYSPATH kind, char** name);
ZAVEX_API long ZavexEngineGetNextFile(char** name);
ZAVEX_API long ZavexEngineCloseFileFind();
// Collection properties of the selected object.
ZAVEX_API long ZavexEngineInsertObject(char* propertyName, char* objectName, char* nameOut);
ZAVEX_API long ZavexEngineRemoveObject(char* propertyName, char* objectName);
ZAVEX_API long ZavexEngineSwap(char* propertyName, unsigned long i, unsigned long j);
// Writes the object file of the held object of that class and name; E_FAIL when nothing was written.
ZAVEX_API long ZavexEngineSaveObject(ZTCLSID classId, char* name);
ZAVEX_API long ZavexEngineSelectObject(ZTCLSID classId, char* name);
ZAVEX_API long ZavexEngineSelectChildObject(ZTCLSID classId, char* name);
// The selected object's class id; 0 when nothing is selected.
ZAVEX_API ZTCLSID ZavexEngineGetSelectedObjectCLSID();
// The file extension of the class's object files (borrowed; an empty text for a class without one).
// Always 0.
ZAVEX_API long ZavexEngineGetObjectsFileExtension(ZTCLSID classId, char** extension);
// Updates the scene by the time since the previous call (at most half a second). Always 0.
ZAVEX_API long ZavexEngineSceneUpdate();
// Selects the object of that class and name, found or loaded by the class farm, when there is one. Always 0.
ZAVEX_API long ZavexEngineGetObject(ZTCLSID classId, char* name);
// Selects the sun. Always 0.
ZAVEX_API long ZavexEngineSelectSun();
// The ground point under the screen point (x, y) of the active viewport, on the map's plane at medium
// height: its x into *x and its z into *y. Without a map or a viewport -1.0 into both and E_FAIL.
ZAVEX_API long ZavexEngineWordToScreen(float* x, float* y);
// Entry index of the class's sub-type table (ZClassFarm::GetInfo).
ZAVEX_API bool ZavexEngineGetObjectInfo(ZTCLSID classId, int index, int* value, char** name);
// Does nothing; the object managers call it.
ZAVEX_API void CheckHeap();

// ---------------------------------------------------------------------------------------------------
// Game
// ---------------------------------------------------------------------------------------------------

// Advances the mission clock by dt and ends expired special options; dt above 3.0 is ignored, a negative
// dt resets the clock, the option timers and battle mode. Always 0.
ZAVEX_API long ZavexGameUpdate(float dt);
// The mission clock in seconds.
ZAVEX_API float ZavexGameGetTimeElapsed();
// Starts an option's effect for the given seconds, with the option's sound. Always 0.
ZAVEX_API long ZavexGameEnableSpecialOption(ZSPECIAL_OPTION option, float duration);
// Whether the option's effect runs; writes its end time minus the clock to *remaining in any case.
ZAVEX_API bool ZavexGameIsSpecialOptionEnabled(ZSPECIAL_OPTION option, float* remaining);
// The ground point of the latest strike.
ZAVEX_API void ZavexGameGetSpecialOptionCoordinates(float* x, float* z);
// Arms a strike option (0, 1, 2, 3, 7: the next ground click fires it) or starts an immediate one (4 and 5
// while available, 6). Options above 7 do nothing. Always 0.
ZAVEX_API long ZavexGameInitiateSpecialOption(ZSPECIAL_OPTION option);
// Fires the armed option at the ground point (x, z): its entity, when the level has one, is ordered to
// attack there; a strike's effect starts and the option is used up.
ZAVEX_API void ZavexGameStartInitiatedSpecialOption(float x, float z);
// Whether the effect of any of the eight options runs.
ZAVEX_API bool ZavexGameIsSpecialOptionInitiated();
// The decal drawn under the pointer while a strike is armed, or null. Borrowed.
ZAVEX_API ZTexture* ZavexGameGetSpecialOptionDecalTexture();
// Notes a battle event (entering battle mode when off).
ZAVEX_API void ZavexGameStartBattleMode();
// Leaves battle mode and starts the 5-second tail.
ZAVEX_API void ZavexGameEndBattleMode();
// Seconds into battle mode, or during the 5 seconds after it the time left of that tail, else 0. Ends
// battle mode first when 30 seconds have passed since the last battle event.
ZAVEX_API float ZavexGameGetBattleModeStart();
ZAVEX_API bool ZavexGameIsMenuActive();
// Sets the menu flag; returns the value.
ZAVEX_API bool ZavexGameMenuActivate(bool active);
ZAVEX_API int ZavexGameGetLevelIndex();
// Sets the campaign level index (not checked); returns the value.
ZAVEX_API int ZavexGameSetLevelIndex(int index);
// The difficulty of the game state, 1 to 3.
ZAVEX_API unsigned long ZavexGameGetCurrentPlayerDifficulty();
// Takes 1, 2 or 3; other values are ignored.
ZAVEX_API void ZavexGameSetCurrentPlayerDifficulty(unsigned long difficulty);
// The default player profile's difficulty, 0 to 3.
ZAVEX_API int ZavexGameGetSkillLevel();
// Registers the player object manager (class id 31) with the class farm. Always 0.
// The level file of the chosen campaign level (search-path kind 13 and the level table's name) into out;
// an empty text outside 0 to 15. The characters written.
ZAVEX_API int ZavexGameGetLevelFilePath(char* out);
// The default profile's difficulty, at most 3 (not saved).
ZAVEX_API void ZavexGameSetSkillLevel(unsigned long level);
// The default profile's voice switch; enabling also shows the voice text and the options' voice frame.
ZAVEX_API bool ZavexGameIsVoiceEnabled();
ZAVEX_API void ZavexGameVoiceEnable(bool enable);
// The default profile's name, in a buffer of the engine (256 bytes).
ZAVEX_API char* ZavexGameGetCurrentPlayerName();
// Shows the default profile's name in the player-name boxes; without refresh also writes its mission count
// back (which saves the profiles).
ZAVEX_API void ZavexGameSetCurrentPlayerName(bool refresh);
// Makes profile index the default one and shows its name; false when the second name box is missing.
ZAVEX_API bool ZavexGameSetDefaultPlayer(int index);
// The default profile's campaign status; setting it saves every profile.
ZAVEX_API int ZavexGameGetCurrentPlayerMissionCount();
ZAVEX_API void ZavexGameSetCurrentPlayerMissionCount(unsigned long count);
// Reads the old profile table file (Player.profiles beside the program), creating it empty when missing.
ZAVEX_API void ZavexLoadProfiles();
// Presses the first (true) or second compass radio button. Always true.
ZAVEX_API bool ZavexGUISetCompassButton(bool first);
// Copies the three vectors into the sun's direction (not normalised), diffuse and ambient colours. 0.
ZAVEX_API long ZavexSetSunValues(ZVector3* direction, ZVector3* diffuse, ZVector3* ambient);
ZAVEX_API long ZavexGamePlayerInit();

// ---------------------------------------------------------------------------------------------------
// GP: players
// ---------------------------------------------------------------------------------------------------

// Finds the player of that name or creates it with the side as its kind, and makes it the active player.
// Side 1 also names the scene's human player, side 0 its neutral player. E_FAIL when it cannot be created.
ZAVEX_API long ZavexGPActivatePlayer(const char* name, unsigned long side);
// The active player (borrowed); E_FAIL when there is none.
ZAVEX_API long ZavexGPGetActivePlayer(ZPlayer** player);
// The active player's unique id; E_FAIL, leaving *id unchanged, when there is none.
ZAVEX_API long ZavexGPGetActivePlayerUniqueID(unsigned long* id);

// ---------------------------------------------------------------------------------------------------
// GUI
// ---------------------------------------------------------------------------------------------------

// Prepares the GUI: registers the managers of GUI sheets (class id 29) and GUI callbacks (30), the sheet
// script functions "GUIADDCONTROL" and "SETACTIVEGUI", the engine's scene for the sheets, and the engine's
// named callbacks. Call once after the engine has started, before any sheet loads. Always 0.
ZAVEX_API long ZavexPGUIInit();
// Registers a named GUI callback; the first registration of a name wins (a later one still gives 0).
// E_FAIL when no callback object can be made.
ZAVEX_API long ZavexRegisterPGUICallbackFunction(const char* name, ZGUICALLBACK function);
// Binds the function to that message of the control with that id in the active sheet (no shortcut).
// E_FAIL without an active sheet, else 1 (also for an id the sheet lacks).
ZAVEX_API long ZavexRegisterFunction(unsigned long id, ZGUI_MESSAGE_TYPE message, ZGUICALLBACK function);
// Makes the sheet of that name (found or loaded by the class farm) the active one; E_FAIL when there is no
// such sheet (the active sheet stays).
ZAVEX_API long ZavexSetActiveGUI(const char* name);
// The active sheet (borrowed) or null.
ZAVEX_API ZGUI* ZavexGetActiveGUI();
// Forward to the active sheet: 23, E_FAIL and false when there is none.
ZAVEX_API long ZavexGUIUpdate(float elapsed, ZMatrix4* matrix);
ZAVEX_API long ZavexGUIRender(ZRenderDevice* device, ZMatrix4* matrix);
ZAVEX_API bool ZavexGUIHandleMessage(ZMessagePacket* packet);
// Arms the unit command that the next click in the scene gives. Always true.
ZAVEX_API bool ZavexGUISetDefaultAction(ZUNITCOMMANDS command);
// Runs the registered "CMDSTOP" callback with no control and gives its result; false when none is registered.
ZAVEX_API bool ZavexGUIStopAllActions();
// Run the named mode or formation callback with no control ("MOVE_STRICT" for 8, "MOVE_LOOSE" for 16;
// "FIRE_HOLD", "FIRE_RETURN", "FIRE_ATWILL" for 1, 2, 4; "FORMTRIANGLE" to "FORMVEE" for 0 to 4) and give
// its result; other values do nothing and give false.
ZAVEX_API bool ZavexSetMovingMode(int mode);
ZAVEX_API bool ZavexSetFireMode(int mode);
ZAVEX_API bool ZavexSetFormation(E_FORMATION_TYPE type);
// Makes the sheet "Pool" the active GUI and has its "Frame" control, a unit pool, fill itself. False when the
// active GUI has no "Frame" control or it is not a unit pool (the sheet stays active).
ZAVEX_API bool ZavexShowMissionPool();
// Stores the two GUI scale factors (screen size against 1024 by 768). Always true.
ZAVEX_API bool ZavexGUISetScaleFactor(float horizontal, float vertical);
// Stores the GUI offset (read by nothing); returns it.
ZAVEX_API long ZavexSetGUIOffset(long offset);

// ---------------------------------------------------------------------------------------------------
// Font
// ---------------------------------------------------------------------------------------------------

// Creates a font; its id (from 1, never reused), or 0 when it cannot be created.
ZAVEX_API unsigned long ZavexFontCreate(int height, unsigned int width, unsigned int weight, bool italic,
                                        const char* face);
// Draws text into the rectangle; count -1 for a zero-terminated text. True for an id not in the table.
ZAVEX_API bool ZavexFontDrawText(unsigned long id, const char* text, unsigned long format, unsigned long colour,
                                 ZRect* rect, int count);
// Releases that font and removes its record; an id not in the table does nothing. Always 0.
ZAVEX_API long ZavexFontRelease(unsigned long id);
// Releases every font. Always 0.
ZAVEX_API long ZavexFontReleaseAll();
// Renders the glyphs of the text ahead of drawing: true for an id not in the table, else whether it worked.
ZAVEX_API bool ZavexFontCacheText(unsigned long id, const char* text);
// Measures the text with that font into the rectangle (from its left and top): 0, or 1 for an id not in
// the table or a failure.
ZAVEX_API long ZavexFontGetTextExtents(unsigned long id, ZRect* rect, const char* text);
// Measures the text, trailing spaces included: 0, or 1 for a failure or an empty text (whose rectangle gets
// its right edge at its left).
ZAVEX_API long ZavexFontGetTextExtentsF(ID3DXFont* font, ZRect* rect, const char* text);
// The font of that id (borrowed), or null.
ZAVEX_API ID3DXFont* ZavexFontGetFontPtr(unsigned long id);

// ---------------------------------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------------------------------

// Creates the input object for the window; true when it exists.
ZAVEX_API bool ZavexInputInit(ZINPUTCALLBACK callback, uint64_t window);
// Releases the devices and deletes the input object.
ZAVEX_API void ZavexInputDestroy();
// Reads both devices; once per frame. The queries below answer for the latest read (false or 0 without the
// input object). Keys are the engine's key codes, buttons 0 left, 1 right, 2 middle.
ZAVEX_API void ZavexInputUpdate();
ZAVEX_API bool ZavexInputIsKey(unsigned char code);
// The key is up now and was down at the read before: released since then.
ZAVEX_API bool ZavexInputIsKeyUp(unsigned char code);
ZAVEX_API bool ZavexInputIsAnyKeyDown();
// The highest pressed key that is no modifier times 65536 plus the modifier bits (1 left Shift, 2 right
// Shift, 4 left Ctrl, 8 right Ctrl, 16 left Alt, 32 right Alt).
ZAVEX_API long ZavexInputGetKeyPressed();
ZAVEX_API bool ZavexInputIsMouse(unsigned char button);
// The button's down state differs from the read before.
ZAVEX_API bool ZavexInputIsMButtonChanged(unsigned char button);
ZAVEX_API bool ZavexInputIsWheel();
ZAVEX_API bool ZavexInputIsWheelUp();
ZAVEX_API bool ZavexInputIsWheelDown();
// Relative movement of the latest read (the wheel counts 120 per notch).
ZAVEX_API long ZavexInputGetMouseX();
ZAVEX_API long ZavexInputGetMouseY();
ZAVEX_API long ZavexInputGetMouseZ();
// Always false.
ZAVEX_API bool ZavexInputIsMouseAction();

// ---------------------------------------------------------------------------------------------------
// Material
// ---------------------------------------------------------------------------------------------------

// Registers the material manager (class id 17) with the class farm and keeps it. Always 0.
ZAVEX_API long ZavexMaterialInit();
// The material of that name, found or loaded by the class farm (one reference for the caller), or null.
ZAVEX_API ZMaterial* ZavexMaterialLoad(const char* name);
ZAVEX_API ZMaterial* ZavexMaterialFindByName(const char* name);
// Takes the material manager out of the class farm and deletes it, when there is one. Always 0.
ZAVEX_API long ZavexMaterialUninitialize();
// A new material named name, not loaded and not held by the class farm (the caller's reference), or null.
ZAVEX_API ZMaterial* ZavexMaterialCreateInstance(const char* name);
// The material manager releases every material it holds. Always 0.
ZAVEX_API long ZavexMaterialUnloadAll();
// The number of materials the class farm holds.
ZAVEX_API int ZavexMaterialCount();
// Do nothing. Always 0.
ZAVEX_API long ZavexMaterialFindByID();
ZAVEX_API long ZavexMaterialUnload();

// ---------------------------------------------------------------------------------------------------
// Texture
// ---------------------------------------------------------------------------------------------------

// Registers the texture manager (class id 19) with the class farm and keeps it. Always 0.
ZAVEX_API long ZavexTextureInit();
// The texture of that name, found or loaded by the class farm (one reference for the caller), or null.
// Some callers pass two further numbers; they are not read.
ZAVEX_API ZObject* ZavexTextureLoad(const char* name, unsigned long unused1 = 0, unsigned long unused2 = 0);
// Takes the texture manager out of the class farm and deletes it, when there is one. Always 0.
ZAVEX_API long ZavexTextureUninitialize();
// A render-target texture of that size made by the render device (one reference for the caller), or null.
ZAVEX_API ZTexture* ZavexTextureCreateRenderTarget(long width, long height);
// The render device's freeing of texture memory; E_FAIL without a device.
ZAVEX_API long ZavexTextureFreeMemory();
// Do nothing. Always 0.
ZAVEX_API long ZavexTextureAllocatedMemory();
ZAVEX_API long ZavexTextureCount();
ZAVEX_API long ZavexTextureCreateNormalMap();
ZAVEX_API long ZavexTextureFindByID();
ZAVEX_API long ZavexTextureFindByName();

// ---------------------------------------------------------------------------------------------------
// Script
// ---------------------------------------------------------------------------------------------------

// Creates the engine's script state (which runs "Data/Scripts/init.zls") and then runs
// "Data/Scripts/addpath.zls" from the root folder. Always 0.
ZAVEX_API long ZavexScriptInit();
// Deletes the script state when there is one. Always 0.
ZAVEX_API long ZavexScriptUninitialize();
ZAVEX_API void ZavexScriptRegister(const char* name, lua_CFunction function);
// 0 on success, 2 when the file did not open, else the script's error code.
ZAVEX_API long ZavexScriptProcessFile(char* file, ZTFILESYSPATH kind);
// These two hand a C++ value object back: only C++ callers use them.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
// The value at stack index i: the i-th argument (from 1) of the running script function.
ZAVEX_API ZScript::Object ZavexScriptGetObject(long index);
// Pushes the named global and returns an object for it; the caller pops it.
ZAVEX_API ZScript::Object ZavexScriptGetGlobal(const char* name);
#ifdef __clang__
#pragma clang diagnostic pop
#endif
// Pushes a pointer as a user datum. Always 0.
ZAVEX_API long ZavexScriptPushUserData(void* data);
// Removes one value from the script stack. Always 0.
ZAVEX_API long ZavexScriptPop();

// ---------------------------------------------------------------------------------------------------
// Sound
// ---------------------------------------------------------------------------------------------------

// Creates the sound driver into SoundDriver and starts it; 0, or 1 when it cannot be allocated.
ZAVEX_API long ZavexSoundInit(unsigned char softwareChannels);
// Deletes the sound driver and sets SoundDriver to null.
ZAVEX_API void ZavexSoundDestroy();
ZAVEX_API ZSample* ZavexSoundGetSample(const char* file, ZFMS_TYPE kind);
ZAVEX_API void ZavexSoundRemoveSample(ZSample* sample);
ZAVEX_API ZSample* ZavexSoundCreateSample(const char* file, ZFMS_TYPE kind);
ZAVEX_API void ZavexSoundDeleteSample(void* handle, ZFMS_TYPE kind);
// Plays the sound, or a class-farm copy of it; the channel or -1.
ZAVEX_API int ZavexSoundPlaySound(ZSound* sound, bool playCopy);
ZAVEX_API bool ZavexSoundIsPlayingSound(ZSound* sound);
ZAVEX_API void ZavexSoundStopPlayingSound(ZSound* sound);
ZAVEX_API void ZavexSoundSetObjectPosition(ZSound* sound, float step);
ZAVEX_API void ZavexSoundSetObjectFrequency(ZSound* sound);
ZAVEX_API void ZavexSoundSetObjectVolume(ZSound* sound);
ZAVEX_API void ZavexSoundSetSampleRange(ZSound* sound);
ZAVEX_API void ZavexSoundSetListenerAbsolutePosition(float x, float y, float z, float step);
ZAVEX_API void ZavexSoundPauseAll();
ZAVEX_API void ZavexSoundContinueAll();
// The following test for a missing driver; the others above call it as it is.
ZAVEX_API void ZavexSoundUpdate();
ZAVEX_API void ZavexSoundSetMasterVolume(unsigned long volume);
ZAVEX_API void ZavexSoundSetMusicVolume(unsigned long volume);
ZAVEX_API void ZavexSoundSet2DSFXVolume(unsigned long volume);
ZAVEX_API void ZavexSoundSet3DSFXVolume(unsigned long volume);
ZAVEX_API unsigned long ZavexSoundGetMasterVolume();
ZAVEX_API unsigned long ZavexSoundGetMusicVolume();
ZAVEX_API unsigned long ZavexSoundGet2DSFXVolume();
ZAVEX_API unsigned long ZavexSoundGet3DSFXVolume();

// ---------------------------------------------------------------------------------------------------
// Video
// ---------------------------------------------------------------------------------------------------

// Starts playing the movie file (the engine's own player, full screen); 0, or E_FAIL for a name with
// ".asf", ".wma" or ".wmv" in it or a movie that is missing or cannot be read (the reason goes to the error
// log).
ZAVEX_API long ZavexVideoPlay(uint64_t window, const char* file);
// Takes the newest picture and draws it over the whole screen.
ZAVEX_API void ZavexVideoOnPaint();
// False at once while any key is down; otherwise waits up to 23 ms for the movie to end and returns true
// while it has not ended (false when nothing plays).
ZAVEX_API bool ZavexVideoIsPlaying();
// Stops the movie and tears the playback down. Always 0.
ZAVEX_API long ZavexVideoStop();
// Does nothing. Always 0.
ZAVEX_API long ZavexVideoPause();

// ---------------------------------------------------------------------------------------------------
// Render
// ---------------------------------------------------------------------------------------------------

ZAVEX_API long ZavexRenderBegin();
ZAVEX_API long ZavexRenderEnd();
ZAVEX_API long ZavexRenderClear(bool clear);
// The render window presents the render device's frame.
ZAVEX_API long ZavexRenderBlit();
// Draws a textured screen rectangle (right and bottom edges, not a size) from a source rectangle in
// texture pixels; nothing for a null texture. Always 0.
ZAVEX_API long ZavexDrawSprite(ZTexture* texture, long left, long top, long right, long bottom, ZRect* source,
                               bool flag, float opacity);
// Drawing into a texture: the render device's begin (with the flag) and end. Always 0.
ZAVEX_API long ZavexRenderToTextureBegin(ZTexture* texture, long flag);
ZAVEX_API long ZavexRenderToTextureEnd(ZTexture* texture);
// Stores the fade to black drawn over the frame (0 none, 1 black). Always 0.
ZAVEX_API long ZavexSetFadeFactor(float factor);
// Draws a tool tip beside the pointer at (x, y) (Zavex::DrawToolTip). Always 0.
ZAVEX_API long ZavexDrawToolTip(char* text, int x, int y, int background, int colour);

// ---------------------------------------------------------------------------------------------------
// Picking and selection
// ---------------------------------------------------------------------------------------------------

// A click at window point (x, y): an aimed special option is launched at the ground there; otherwise the
// local player's units whose boxes the pick ray meets are selected (added to the selection while a control
// key is held; deselected while an alt key is held). The button is ignored. Always 0.
ZAVEX_API long ZavexEngineClick(unsigned long x, unsigned long y, unsigned long button);
// The click of a double click: a unit hit selects every own unit of its sub-type and nothing else.
ZAVEX_API long ZavexEngineDoubleClick(unsigned long x, unsigned long y);
// The rubber band: shown or hidden, its window rectangle, and selecting the own units whose positions lie
// inside it (a band under 2 pixels both ways is a click at its middle; nothing while the pause is shown).
ZAVEX_API long ZavexShowSelectionBox(bool show);
ZAVEX_API long ZavexSetSelectionBox(ZRect& box);
ZAVEX_API long ZavexApplySelectionBox();
// What lies under the pointer: the GUI's pointer kind, the unit's tool tip and the targeting decal.
ZAVEX_API long ZavexEngineHover();
// Groups 0 to 9 (other numbers do nothing): made from the selection, emptied, selected. Always 0.
ZAVEX_API long ZavexEngineCreateGroup(int group);
ZAVEX_API long ZavexEngineDisbandGroup(int group);
ZAVEX_API long ZavexEngineSelectGroup(int group);
ZAVEX_API bool ZavexEngineGroupExists(int group);
// Selects the local player's living units of that description name (deselecting the others when told).
ZAVEX_API long ZavexEngineSelectBySubType(char* name, bool deselectOthers);
ZAVEX_API bool ZavexEngineIsSelectableBySubType(char* name);
ZAVEX_API unsigned long ZavexEngineSelectionCount();
// ---------------------------------------------------------------------------------------------------
// HUD
// ---------------------------------------------------------------------------------------------------

// Slides the mission objective picture of the level in, or out again; E_FAIL while the in-game panel is
// hidden.
ZAVEX_API long ZavexEngineDisplayObjective();
// The software cursor's position (screen pixels), set by the program every frame.
ZAVEX_API long ZavexEngineSetCursorPos(unsigned long x, unsigned long y);
ZAVEX_API unsigned long ZavexGetCursorPosX();
ZAVEX_API unsigned long ZavexGetCursorPosY();
// The microphone picture and the recognised voice phrase (ZavexSetOutputString) in its colour (ARGB).
ZAVEX_API long ZavexEngineShowMic(bool show);
ZAVEX_API long ZavexEngineDisplayVoice(bool show);
ZAVEX_API void ZavexSetVoiceTextColor(uint32_t colour);
ZAVEX_API uint32_t ZavexGetVoiceTextColor();
ZAVEX_API void ZavexSetOutputString(char* text);
// The obstacle map's debug view: on or off, and the quarter shown (1 to 4; anything else: all); the
// quadrant setter answers 1.
ZAVEX_API long ZavexEngineShowDynamicObstacles(bool show);
ZAVEX_API bool ZavexEngineDoesShowDynamicObstacles();
ZAVEX_API long ZavexEngineDynamicObstaclesQuadrant(int quadrant);

// ---------------------------------------------------------------------------------------------------
// Camera control
// ---------------------------------------------------------------------------------------------------

// A camera input of the working viewport by letter (case ignored): W S A D pan, F H spin, T G zoom in and
// out, Q turns the view at once; outside editor mode pan, spin and zoom are applied by the frame with
// inertia and limits. Always 0.
ZAVEX_API long ZavexEngineCameraMove(unsigned char direction, float amount);
// Brings the look-at point over the first unit of the selection panel, at unchanged height. Always 0.
ZAVEX_API long ZavexEngineCameraShowSelected();
// The camera follows the first selected unit, or lets it go when it follows it already. Always 0.
ZAVEX_API long ZavexEngineSwitchMode();
// The spin limit in radians per second (0.23 at start).
ZAVEX_API void ZavexSetMaxCameraRotateSpeed(float speed);

// The frame of the pointer strip to draw: index below 9, else 0. Always 0.
ZAVEX_API long ZavexEngineSetPointerAnimIndex(unsigned index);
// The shadow-drawing switch (on at start): while off the shadow pass begins and ends but draws nothing.
ZAVEX_API bool ZavexGameIsShadowMappingEnabled();
// Sets the shadow-drawing switch; returns the value.
ZAVEX_API bool ZavexGameShadowMappingEnable(bool enable);
// Sets the facade's shadow-map-dirty flag; the next shadow pass clears it. Always 0.
ZAVEX_API long ZavexShadowMapUpdate();

// ---------------------------------------------------------------------------------------------------
// Messaging
// ---------------------------------------------------------------------------------------------------

// Starts the message server with room for size messages; its result.
ZAVEX_API int ZavexMessagingInit(unsigned long size);
ZAVEX_API void ZavexPostMessage(ZMessagePacket* packet);
ZAVEX_API void ZavexPostGlobalMessage(ZMessage* message, ZObject* sender, float delay, ZMessagePriority priority,
                                      const unsigned char* data, unsigned long size);
ZAVEX_API void ZavexPostLocalMessage(ZMessage* message, ZObject* sender, ZObject* receiver, float delay,
                                     ZMessagePriority priority, const unsigned char* data, unsigned long size);
ZAVEX_API void ZavexReleaseMessage(ZMessagePacket* packet);
ZAVEX_API void ZavexMessagingUninitialize();

// ---------------------------------------------------------------------------------------------------
// Special options
// ---------------------------------------------------------------------------------------------------

// Grants an option in the level (its counter + 1). Always 0.
ZAVEX_API long ZavexSpecialOptionsEnable(ZSPECIAL_OPTION option);
ZAVEX_API long ZavexSpecialOptionsDisable(ZSPECIAL_OPTION option);
ZAVEX_API long ZavexSpecialOptionsDisableAll();
ZAVEX_API bool ZavexSpecialOptionsIsEnabled(ZSPECIAL_OPTION option);
// Adds the weather flag named exactly "Sun", "Rain", "Fog", "Clouds" or "Thunder". Always 0.
ZAVEX_API long ZavexSetWeather(char* name);

// ---------------------------------------------------------------------------------------------------
// Configuration and profiles
// ---------------------------------------------------------------------------------------------------

// Reads cfg.dat beside the program; without it (and without a configuration tool) the defaults apply:
// 800 x 600, shadow map 1024, texture detail 2, 60 Hz, tracks on, 32 bits, filtering on.
ZAVEX_API void ZavexLoadConfiguration();
ZAVEX_API unsigned long ZavexGetScreenWidth();
ZAVEX_API unsigned long ZavexGetScreenHeight();
ZAVEX_API unsigned long ZavexGetShadowMapSize();
ZAVEX_API bool ZavexGetShadowMapFiltering();
// True when the stored track-rendering value is 1.
ZAVEX_API bool ZavexGetTrackRender();
ZAVEX_API unsigned long ZavexGetRefreshRate();
// 16 or 32.
ZAVEX_API unsigned long ZavexGetBitDepth();
ZAVEX_API bool ZavexGetForce11Shaders();
// Overwrites the shadow-map size; returns it.
ZAVEX_API long ZavexSetShadowMapSize(long size);

} // extern "C"
