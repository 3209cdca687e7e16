// The plug-in entry of ZRender.zp: one plug-in of version 1.0 with one class, the render stand-in's driver
// (plug-in type 1).
#include "ZRenderPluginDriver.h"
#include "core/ZPlugin.h"
#include "core/ZPluginClassDesc.h"

namespace {
constexpr uint32_t DriverClassID = 0x5A520001;
constexpr uint32_t PluginVersion = 0x10000;

class ZRenderDriverClassDesc : public ZPluginClassDesc
{
public:
    // Any value but index 0 in GetClassDesc finds no class, so this one class is the whole
    // plug-in.
    int PublicPlugin() override { return 1; }
    int Create(void** instance) override
    {
        // A null out pointer gives 0 and makes no driver. The cast to ZRenderDriver comes before
        // the conversion to void*, so the reader has to cast back to ZRenderDriver.
        if (!instance)
            return 0;
        *instance = static_cast<ZRenderDriver*>(ZRenderPluginDriver::CreateForEngine());
        return 1;
    }
    int CreateDlg(void** dialog) override
    {
        if (dialog)
            *dialog = nullptr;
        return 0;
    }
    ZPLUGIN_TYPE PluginType() override { return ZPLUGIN_RENDER; }
    uint32_t PluginClassID() override { return DriverClassID; }
    const char* PluginName() override { return "ZRender driver"; }
    const char* AuthorName() override { return "Zavex"; }
};

class ZRenderPluginEntry : public ZPlugin
{
public:
    // The leading :: reaches the constant; inside the class the bare name means this method.
    uint32_t PluginVersion() override { return ::PluginVersion; }
    unsigned long ClassCount() override { return 1; }
    ZPluginClassDesc* GetClassDesc(unsigned long index) override
    {
        // No pointer is kept here: each call for index 0 makes another descriptor.
        return index == 0 ? new ZRenderDriverClassDesc : nullptr;
    }
};
} // namespace

long ZavexPluginFunction(ZPlugin** plugin)
{
    if (plugin)
        *plugin = new ZRenderPluginEntry;
    return 0;
}
