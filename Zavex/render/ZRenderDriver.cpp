/*
 * Defines the driver's exported statics with their values before anything is published, and the
 * deletion path. The static Release filters null and calls the virtual Release, which ends in the
 * virtual destructor, so a derived driver is destroyed completely. The placeholder slots have
 * empty bodies so that a derived driver need not override them.
 */
#include "render/ZRenderDriver.h"

ZRenderDevice* ZRenderDriver::RenderDevice = nullptr;
const char* ZRenderDriver::ShaderVersion = nullptr;
ZMatrix4 ZRenderDriver::ProjectionView;
ZMatrix4 ZRenderDriver::ShadowProjectionView;
ZMatrix4 ZRenderDriver::ShadowBiasProjectionView;
ZMatrix4 ZRenderDriver::ViewMatrix;
ZMatrix4 ZRenderDriver::ViewIT;
ZMatrix4 ZRenderDriver::ProjectionMatrix;
ZMatrix4 ZRenderDriver::ShadowProjectionMatrix;
ZMatrix4 ZRenderDriver::ShadowViewMatrix;
ZMatrix4 ZRenderDriver::ShadowBiasMat;
float ZRenderDriver::ZBias = 0.0f;
int32_t ZRenderDriver::TextureAddresMode = 1;
bool ZRenderDriver::RenderAlphaBlended = true;
float ZRenderDriver::R = 0.0f;
float ZRenderDriver::G = 0.0f;
float ZRenderDriver::B = 0.0f;

ZRenderDriver::~ZRenderDriver() = default;

void ZRenderDriver::Release()
{
    // Needs a driver made with new; no member may be touched afterwards.
    delete this;
}

void ZRenderDriver::Release(ZRenderDriver* driver)
{
    if (driver)
        driver->Release();
}

void ZRenderDriver::Reserved2() {}
void ZRenderDriver::Reserved8() {}
void ZRenderDriver::Reserved14() {}
void ZRenderDriver::Reserved15() {}
void ZRenderDriver::Reserved16() {}
void ZRenderDriver::Reserved17() {}
void ZRenderDriver::Reserved21() {}
void ZRenderDriver::Reserved24() {}
