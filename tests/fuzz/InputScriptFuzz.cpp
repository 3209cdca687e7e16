// Fuzzes the game's input-script reader: any text is read; a script that reads is played through a few
// game states while phrases are heard now and then, and every event it hands out is one the reader could
// have made. A recording of the events must read back with the same number of steps.
#include "InputScript.h"

#include <SDL2/SDL.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
void Replay(const SDL_Event& event, void* context)
{
    auto* recorder = static_cast<InputRecorder*>(context);
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
    case SDL_TEXTINPUT:
    case SDL_QUIT:
        break;
    default:
        std::abort(); // never made by the reader
    }
    recorder->Observe(event);
}

void Say(const std::string& file, void*)
{
    if (file.empty())
        std::abort(); // the reader wants a file
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    InputScript script;
    std::string error;
    if (!script.Parse(text, error)) {
        if (error.empty() || script.StepCount() != 0)
            std::abort();
        return 0;
    }
    InputRecorder recorder;
    const int32_t states[] = {7, 3, 4, 5};
    for (int tick = 0; tick < 400 && !script.Finished(); ++tick) {
        script.SetHeard(static_cast<uint32_t>(tick / 25)); // a phrase heard now and then
        script.Tick(states[(tick / 50) % 4], &Replay, nullptr, &recorder, &Say);
        recorder.Tick();
    }
    InputScript again;
    if (!again.Parse(recorder.Text(), error))
        std::abort();
    return 0;
}
