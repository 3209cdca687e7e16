// The .x reader of the animated-mesh plug-in on arbitrary bytes: a file is either refused with a reason or
// read into a model whose every index is in range; then every animation set is posed at a few times and the
// skinned bind pose is computed, as the plug-in does when it draws.
#include "XAnimationController.h"
#include "XFileModel.h"
#include "XFileReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    XFileModel model;
    std::string error;
    if (!XFileReader::Read(data, size, model, error)) {
        if (error.empty())
            std::abort(); // a refusal always says why
        return 0;
    }
    for (const XMeshContainer& container : model.Containers) {
        if (container.Frame >= model.Frames.size())
            std::abort();
        for (const XSubset& subset : container.Subsets) {
            for (uint16_t index : subset.Indices)
                if (index >= subset.Vertices.size())
                    std::abort();
            for (const XVertexSkin& skin : subset.Skin)
                for (uint16_t bone : skin.Bone)
                    if (bone >= container.BoneNames.size() && !container.BoneNames.empty())
                        std::abort();
        }
    }
    XAnimationController controller(model);
    for (uint32_t set = 0; set < controller.GetNumAnimationSets(); ++set) {
        controller.SetTrackAnimationSet(0, static_cast<int32_t>(set));
        controller.SetTrackEnable(0, true);
        for (double step : {0.0, 0.1, 1.7, 100.0}) {
            controller.AdvanceTime(step);
            controller.ApplyPose(model);
        }
    }
    return 0;
}
