#pragma once
// Zavex: the engine facade, one instance behind ZSingleton. It owns the engine-wide record (Global), the
// viewport manager and the plug-in manager, starts and stops the engine, and offers what the game and an
// editing tool need as a COM-like list of virtual operations returning a long status (0 or E_FAIL); most
// have a flat C function over them (ZavexAPI.h). The order of the virtual operations below is the order of
// the facade's virtual table. Main thread only.
#include "ZExport.h"
#include "ZWinTypes.h"
#include "render/ZLevelOptions.h"
#include "render/ZViewportType.h"
#include "core/ZRect.h"
#include "core/ZSingleton.h"
#include "core/ZTCLSID.h"
#include "core/ZTPath.h"
#include "core/ZVector3.h"

#include <cstdint>

class ZCamera;
class ZNode;
class ZObject;
class ZObjectProperty;
class ZPluginManager;
class ZRenderWindow;
class ZSceneManager;
class ZViewport;
class ZViewportManager;

// Declared before the class, whose inline members read it (clang refuses a later specialization).
class Zavex;
template <> ZAVEX_API Zavex* ZSingleton<Zavex>::Instance;

class ZAVEX_API Zavex : public ZSingleton<Zavex>
{
public:
    static constexpr int OutputStringSize = 256;

    Zavex();
    Zavex(const Zavex&) = delete;
    Zavex& operator=(const Zavex&) = delete;

    /* 0 */ virtual ~Zavex();
    /* 1 */ virtual long Init(uint64_t window, bool fullScreen, bool editorMode);
    /* 2 */ virtual long get_Version(unsigned long* version);
    /* 3 */ virtual long get_DriverCount(unsigned long* count);
    /* 4 */ virtual long GetDriverInfo(unsigned long index);
    /* 5 */ virtual long ConfigureDriver(unsigned long ignored);
    /* 6 */ virtual long InitializeDriver(uint64_t window, bool fullScreen);
    /* 7 */ virtual long CreateViewportWindow(char* name, ZVIEWPORTTYPE type, uint64_t window, unsigned long* id);
    /* 8 */ virtual long get_ActiveViewport(unsigned long* id);
    /* 9 */ virtual long put_ActiveViewport(unsigned long id);
    /* 10 */ virtual long get_WorkingViewport(unsigned long* id);
    /* 11 */ virtual long put_WorkingViewport(unsigned long id);
    /* 12 */ virtual long GetViewportSize(unsigned long* width, unsigned long* height);
    /* 13 */ virtual long UpdateViewportSize();
    /* 14 */ virtual long CameraMove(unsigned char direction, float amount);
    /* 15 */ virtual long CameraShowSelected();
    /* 16 */ virtual long SwitchMode();
    /* 17 */ virtual long DisplayObjective();
    /* 18 */ virtual long Click(unsigned long x, unsigned long y, unsigned long button);
    /* 19 */ virtual long Hover();
    /* 20 */ virtual long ApplySelectionBox();
    /* 21 */ virtual long Render(bool allViewports, ZRect* rect);
    /* 22 */ virtual long LoadGeometry(char* file);
    /* 23 */ virtual long ClearResources();
    /* 24 */ virtual long GetSelectedObj(ZObject** object);
    /* 25 */ virtual long SelectNextObject();
    /* 26 */ virtual long SelectPreviousObject();
    /* 27 */ virtual long SetSelectObjectNo();
    /* 28 */ virtual long SelectObject(ZObject* object);
    /* 29 */ virtual long SelectObject(ZTCLSID classId, char* name);
    /* 30 */ virtual long SelectChildObject(ZTCLSID classId, char* name);
    /* 31 */ virtual long GetPropertyValue(char* name, char** value);
    /* 32 */ virtual long SetPropertyValue(char* name, char* value);
    /* 33 */ virtual long get_PropertyCount(unsigned long* count);
    /* 34 */ virtual long get_PropertyIndex(unsigned long* index);
    /* 35 */ virtual long put_PropertyIndex(unsigned long index);
    /* 36 */ virtual long get_PropertyName(char** name);
    /* 37 */ virtual long put_PropertyValue(char* value);
    /* 38 */ virtual long get_PropertyValue(char* name, char** value);
    /* 39 */ virtual long get_PropertyValue(unsigned long index, char** value);
    /* 40 */ virtual long get_PropertyValue(char** value);
    /* 41 */ virtual long get_PropertyValueAsString(char* name, char* text);
    /* 42 */ virtual long get_PropertyValueAsString(unsigned long index, char* text);
    /* 43 */ virtual long get_PropertyValueAsString(char* text);
    /* 44 */ virtual long get_PropertyCLSID(ZTCLSID* classId);
    /* 45 */ virtual long GetFirstFile(ZTFILESYSPATH kind, char** name);
    /* 46 */ virtual long GetNextFile(char** name);
    /* 47 */ virtual long CloseFileFind();
    /* 48 */ virtual long CreateObject(ZTCLSID classId, unsigned long param, ZObject** object);
    /* 49 */ virtual long CreateObject(ZTCLSID classId, char* name);
    /* 50 */ virtual long ReleaseObject(ZTCLSID classId, char* name);
    /* 51 */ virtual long SaveObject(ZTCLSID classId, char* name);
    /* 52 */ virtual long InsertObject(char* propertyName, char* objectName, char* nameOut);
    /* 53 */ virtual long RemoveObjectByName(char* propertyName, char* objectName);
    /* 54 */ virtual long RemoveObjectByIndex(char* propertyName, unsigned long index);
    /* 55 */ virtual long CollectionSize(char* propertyName, unsigned long* size);
    /* 56 */ virtual long SwapByIndex(char* propertyName, unsigned long i, unsigned long j);
    /* 57 */ virtual long SwapByName(char* propertyName, char* a, char* b);
    /* 58 */ virtual long GetSelectedClassID(ZTCLSID* classId);
    /* 59 */ virtual long GetSelectedName(char** name);
    /* 60 */ virtual long DrawCursor(bool draw);
    /* 61 */ virtual long SetCursorPos(unsigned long x, unsigned long y);
    /* 62 */ virtual long ShowMic(bool show);
    /* 63 */ virtual long DisplayVoice(bool show);
    /* 64 */ virtual long ShowPause(bool show);
    /* 65 */ virtual long IsPaused(bool* paused);
    /* 66 */ virtual long ShowSelectionBox(bool show);
    /* 67 */ virtual long SetSelectionBox(ZRect& box);
    /* 68 */ virtual long SetWeather(char* name);
    /* 69 */ virtual long ShadowMapUpdate();
    /* 70 */ virtual long SpecialOptionsDisableAll();
    /* 71 */ virtual long SpecialOptionsEnable(ZSPECIAL_OPTION option);
    /* 72 */ virtual long SpecialOptionsDisable(ZSPECIAL_OPTION option);
    /* 73 */ virtual long SpecialOptionsIsEnabled(ZSPECIAL_OPTION option, bool* enabled);

    // The viewport the game renders into (borrowed; null before one is active).
    ZViewport* GetActiveViewport() const { return m_ActiveViewport; }
    // The scene manager singleton (made on first use; borrowed).
    ZSceneManager* GetSceneManager() const;
    // The facade's plug-in manager (borrowed).
    ZPluginManager* GetPluginManager() const { return m_PluginManager; }
    unsigned long GetCursorPosX() const { return m_CursorX; }
    unsigned long GetCursorPosY() const { return m_CursorY; }
    // Keeps at most 255 characters of text (null empties it).
    void SetOutputString(const char* text);
    const char* GetOutputString() const { return m_OutputString; }
    // A new viewport for a native window or for a render window made elsewhere; it becomes the active and
    // the working viewport. Borrowed (the viewport manager owns it); null when it cannot be made.
    ZViewport* CreateViewPort(ZVIEWPORTTYPE type, uint64_t window);
    ZViewport* CreateViewPort(ZVIEWPORTTYPE type, ZRenderWindow* window);

    // Facade state read across the engine.
    bool IsPlaying() const { return m_Playing; }
    void SetPlaying(bool playing) { m_Playing = playing; }
    uint32_t GetWeather() const { return m_Weather; }
    bool IsShadowMapDirty() const { return m_ShadowMapDirty; }
    void ClearShadowMapDirty() { m_ShadowMapDirty = false; }
    bool IsSpecialOptionEnabled(ZSPECIAL_OPTION option) const;
    bool IsShowingSelectionBox() const { return m_ShowSelectionBox; }
    const ZRect& GetSelectionBox() const { return m_SelectionBox; }
    bool IsInitialised() const { return m_Initialised; }

    // The ground point under the window point (x, y) of the active viewport: where the pick ray meets the
    // terrain tiles; (-10, -10, -10) without a map, a viewport or a hit.
    ZVector3 PickGroundPoint(unsigned long x, unsigned long y);
    // The camera's motion of this frame (outside editor mode, with a working camera): E_FAIL when the view
    // came too near a map edge and was pushed back, else 0.
    long MoveCamera();
    // Draws and deletes the targeting decal that Hover made for this frame (nothing when there is none).
    void RenderHoverDecal();
    void ShowObstacleMap(bool show) { m_ShowObstacleMap = show; }
    bool IsShowingObstacleMap() const { return m_ShowObstacleMap; }
    void SetObstacleQuadrant(int32_t quadrant) { m_ObstacleQuadrant = quadrant; }
    bool IsMicShown() const { return m_ShowMic; }
    bool IsVoiceTextShown() const { return m_ShowVoiceText; }
    // The camera of the working viewport (borrowed); null when there is none.
    ZCamera* WorkingCamera();
    bool IsObjectiveShown() const { return m_ObjectiveShown; }
    void SetObjectiveShown(bool shown) { m_ObjectiveShown = shown; }
    int32_t GetPointerAnimIndex() const { return m_PointerAnimIndex; }
    void SetPointerAnimIndex(int32_t index) { m_PointerAnimIndex = index; }

    // Loads the pointer, microphone and pause pictures into the pointer-texture fields (a picture that
    // cannot be loaded leaves its field null). Always 0.
    long PreloadTextures();
    // The frame's passes: the shadow map (only when the driver can), the scene through the drawing camera,
    // the nodes of either pass, and the HUD with the active GUI. Always 0.
    long RenderShadowMap();
    long RenderScene();
    long RenderNodes();
    long RenderHUD();
    // Draws one node into a screen rectangle through a camera that frames its bounding box, then restores
    // the device viewport and the camera. Always 0.
    long RenderModelInRect(ZRect* rect, ZNode* node);
    // A tool tip beside the lower right of the pointer at (x, y): the text measured with the tool-tip font
    // and grown by 1.23, kept on the screen, filled with the background, outlined and written centred in
    // the text colour (ARGB). Always 0.
    long DrawToolTip(const char* text, int x, int y, int background, int colour);

private:
    // Loads every "*.zp" of the folder of the loaded render module ZRender.zp, else of the Plugins folder
    // beside the program.
    long LoadPlugins();
    // Deletes the plug-in manager (releasing every plug-in object); the modules stay loaded.
    long FreePlugins();
    // The render window of the working viewport (borrowed); null when there is none.
    ZRenderWindow* WorkingRenderWindow();
    // Clears the level's resources and deletes the engine's services in shut-down order.
    void ShutDown();
    // Makes object (with the reference the caller hands over; may be null) the selected object and releases
    // the one before. The current property becomes the new object's property at the kept property index
    // (none when it has fewer), so it never points into an object that is gone.
    void ChangeSelection(ZObject* object);
    // Depth first below node, in child order: the first node of that class whose name equals name without
    // regard to case, or null. Borrowed.
    static ZNode* FindChild(ZNode* node, ZTCLSID classId, const char* name);
    // The selected object's property by name, or null (also without a selected object). Borrowed.
    ZObjectProperty* SelectedProperty(const char* name) const;

protected:
    bool m_ShowObstacleMap;
    bool m_ShadowMapDirty;
    int32_t m_ObstacleQuadrant;
    bool m_Playing;
    uint32_t m_Weather;
    int32_t m_PointerAnimIndex;
    uint32_t m_SpecialOptions[ZSPECIAL_OPTION_COUNT];
    bool m_ShowVoiceText;
    char m_OutputString[OutputStringSize];
    ZViewport* m_ActiveViewport;
    ZViewportManager* m_ViewportManager; // owned
    uint32_t m_LastViewportID;
    uint32_t m_ActiveViewportID;
    uint32_t m_WorkingViewportID;
    ZPluginManager* m_PluginManager;    // owned
    ZObject* m_SelectedObject;          // one reference
    ZObjectProperty* m_CurrentProperty; // borrowed
    ZObject* m_PointerTextures[3];      // pointer, microphone, pause pictures (class id 19), one reference each
    bool m_PauseShown;
    uint32_t m_PropertyIndex;
    uint32_t m_CursorX;
    uint32_t m_CursorY;
    uint32_t m_CursorWidth;
    uint32_t m_CursorHeight;
    bool m_DrawCursor;
    bool m_ShowMic;
    bool m_ShowSelectionBox;
    ZRect m_SelectionBox;
    bool m_ObjectiveShown = false; // the mission objective panel is out
    bool m_Initialised;            // Init ran: shut-down has the engine's services to tear down
};
