#pragma once
// ZGameHost: the facade's answers to the lower folders' IGameHost questions, each one the member or state
// the matching flat API function reaches. Installed by ZEngineWiring when the library loads.
#include "render/IGameHost.h"

class ZGameHost : public IGameHost
{
public:
    unsigned long GetScreenWidth() const override;
    unsigned long GetScreenHeight() const override;
    unsigned long GetShadowMapSize() const override;
    bool GetShadowMapFiltering() const override;
    ZViewport* GetActiveViewport() const override;
    ZPluginManager* GetPluginManager() const override;
    long UpdateShadowMap() override;

    bool IsPlaying() const override;
    bool IsMenuActive() const override;
    float GetTimeElapsed() const override;
    long UpdateGame(float dt) override;
    float GetBattleModeStart() override;
    bool IsSpecialOptionEnabled(ZSPECIAL_OPTION option, float* remaining) const override;
    void GetSpecialOptionCoordinates(float* x, float* z) const override;
    long EnableSpecialOptions(ZSPECIAL_OPTION option) override;
    long SetWeather(char* name) override;
    uint32_t GetWeather() const override;
    unsigned long GetCurrentPlayerDifficulty() const override;
    int GetSkillLevel() const override;

    ZPlayer* GetActivePlayer() const override;
    long ActivatePlayer(const char* name, unsigned long side) override;
};
