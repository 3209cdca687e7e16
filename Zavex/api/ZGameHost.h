#pragma once
// ZGameHost: the facade's answers to the lower folders' questions about the game: the render folder's
// IGameHost (display, viewport, menu, weather and special-option readings) and the scene's IMissionHost (the
// mission played, its clock, the map script's switches, the active player), each one the member or state the
// matching flat API function reaches. Installed as both by ZEngineWiring when the library loads.
#include "render/IGameHost.h"
#include "scene/IMissionHost.h"

class ZGameHost : public IGameHost, public IMissionHost
{
public:
    unsigned long GetScreenWidth() const override;
    unsigned long GetScreenHeight() const override;
    unsigned long GetShadowMapSize() const override;
    bool GetShadowMapFiltering() const override;
    ZViewport* GetActiveViewport() const override;
    ZPluginManager* GetPluginManager() const override;
    long UpdateShadowMap() override;
    bool IsMenuActive() const override;
    uint32_t GetWeather() const override;
    bool IsSpecialOptionEnabled(ZSPECIAL_OPTION option, float* remaining) const override;
    void GetSpecialOptionCoordinates(float* x, float* z) const override;

    bool IsPlaying() const override;
    float GetTimeElapsed() const override;
    long UpdateGame(float dt) override;
    float GetBattleModeStart() override;
    long EnableSpecialOptions(ZSPECIAL_OPTION option) override;
    long SetWeather(char* name) override;
    unsigned long GetCurrentPlayerDifficulty() const override;
    int GetSkillLevel() const override;
    ZPlayer* GetActivePlayer() const override;
    long ActivatePlayer(const char* name, unsigned long side) override;
};
