#include "api/ZHiddenSequences.h"

#include "api/ZInputDevice.h"
#include "api/Zavex.h"

namespace {
// Key codes of the letters used: E 18, L 38, N 49, T 20, A 30, M 50, C 46, R 19, D 32, S 31, O 24, W 17.
const uint8_t TeamKeys[] = {18, 38, 49, 20, 18, 30, 50};        // E L N T E A M
const uint8_t CreditsKeys[] = {18, 38, 49, 46, 19, 18, 32, 31}; // E L N C R E D S
const uint8_t ModeKeys[] = {18, 38, 49, 50, 24, 32, 18};        // E L N M O D E

const char* const CreditsText = "Ember Line\n\n"
                                "Engine, tools and game: the Ember Line team\n"
                                "Demo data made with the project's own tools\n\n"
                                "Thank you for playing.";

void SwitchPlayMode()
{
    if (Zavex* engine = Zavex::FindInstance())
        engine->SwitchMode();
}
} // namespace

ZHiddenSequences& ZHiddenSequences::Get()
{
    static ZHiddenSequences sequences;
    return sequences;
}

ZHiddenSequences::ZHiddenSequences()
    : m_Records{
          {TeamKeys, 0, static_cast<int32_t>(sizeof TeamKeys), "GUI\\Team.dds", nullptr},
          {CreditsKeys, 0, static_cast<int32_t>(sizeof CreditsKeys), CreditsText, nullptr},
          {ModeKeys, 0, static_cast<int32_t>(sizeof ModeKeys), nullptr, SwitchPlayMode},
      }
{}

void ZHiddenSequences::Check(const ZInputDevice* input)
{
    if (!input)
        return;
    for (int i = 0; i < Count; ++i) {
        Record& record = m_Records[i];
        if (!input->IsKeyUp(record.Keys[record.Progress]))
            continue;
        ++record.Progress;
        if (record.Progress == record.Length) {
            m_Shown[i] = !m_Shown[i];
            for (Record& each : m_Records)
                each.Progress = 0;
            return;
        }
    }
}

void ZHiddenSequences::Reset()
{
    for (int i = 0; i < Count; ++i) {
        m_Records[i].Progress = 0;
        m_Shown[i] = false;
    }
}
