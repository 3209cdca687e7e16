/*
 * Keeps one call tree and a pointer to the node the code is in. StartProfile moves the pointer
 * down and counts a call; StopProfile closes the call and moves it back up, so the two must be
 * paired in nested order. Nodes read the time through GetTicks and GetTickFrequency and draw
 * through DrawOutputText, whose clock and font functions can be replaced. All this state is static
 * and unlocked.
 */
#include "core/ZProfileManager.h"

#include "core/ZProfileIterator.h"

#include <chrono>
#include <new>

ZProfileNode ZProfileManager::Root("GAME", nullptr);
ZProfileNode* ZProfileManager::CurrentNode = &ZProfileManager::Root;
long ZProfileManager::FrameCounter = 0;
int64_t ZProfileManager::ResetTime = 0;

namespace {
// The system's performance counter: a monotonic clock in nanoseconds.
int64_t SystemTicks()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t SystemFrequency()
{
    return 1000000000;
}

ZProfileCounter Counter = SystemTicks;
ZProfileFrequency Frequency = SystemFrequency;
// Ticks per second; -1 until first read.
float CachedFrequency = -1.0f;

// The engine's font functions, installed by the facade; null until then (no font, nothing drawn).
ZProfileFontCreate EngineFontCreate = nullptr;
ZProfileFontDrawText EngineFontDrawText = nullptr;
ZProfileFontCreate FontCreate = nullptr;
ZProfileFontDrawText FontDrawText = nullptr;
bool FontMade = false;
unsigned long Font = 0;

// StartProfile calls that found no node to enter (allocation failed); their StopProfile calls are
// swallowed so that the tree stays in step with the code.
long UnenteredProfiles = 0;

// One line, vertically centred.
constexpr unsigned long OutputFormat = 4;
} // namespace

void ZProfileManager::StartProfile(const char* name)
{
    if (UnenteredProfiles > 0 || name != CurrentNode->GetName()) {
        // After one start has failed, those nested in it are counted as well. If B fails inside A
        // and C starts within B, the count is 2; two stops bring it to 0 and the third ends A.
        ZProfileNode* node = UnenteredProfiles > 0 ? nullptr : CurrentNode->GetSubNode(name);
        if (!node) {
            ++UnenteredProfiles;
            return;
        }
        CurrentNode = node;
    }
    CurrentNode->Call();
}

void ZProfileManager::StopProfile()
{
    if (UnenteredProfiles > 0) {
        --UnenteredProfiles;
        return;
    }
    // Root has no parent, so CurrentNode stays on it and does not become null.
    if (CurrentNode->Return() && CurrentNode->GetParent())
        CurrentNode = CurrentNode->GetParent();
}

void ZProfileManager::Reset()
{
    // The nodes and CurrentNode are kept, so a reset inside open blocks leaves their stops in step
    // and iterators valid.
    Root.Reset();
    FrameCounter = 0;
    ResetTime = GetTicks();
}

float ZProfileManager::GetTimeSinceReset()
{
    // Subtracting in 64-bit integers first keeps the low digits that a float would lose from large
    // tick values. 1500000000 ticks at 1000000000 per second give 1.5.
    return static_cast<float>(GetTicks() - ResetTime) / GetTickFrequency();
}

ZProfileIterator* ZProfileManager::GetIterator()
{
    return new (std::nothrow) ZProfileIterator(&Root);
}

void ZProfileManager::ReleaseIterator(ZProfileIterator* iterator)
{
    delete iterator;
}

void ZProfileManager::OutputStatistic(ZRenderWindow* window)
{
    Root.OutputStatistic(window, 0, 0);
}

int64_t ZProfileManager::GetTicks()
{
    return Counter();
}

float ZProfileManager::GetTickFrequency()
{
    if (CachedFrequency == -1.0f)
        CachedFrequency = static_cast<float>(Frequency());
    return CachedFrequency;
}

void ZProfileManager::SetClock(ZProfileCounter counter, ZProfileFrequency frequency)
{
    Counter = counter ? counter : SystemTicks;
    Frequency = frequency ? frequency : SystemFrequency;
    // ResetTime still holds a tick of the former counter, so call Reset after changing the clock.
    CachedFrequency = -1.0f;
}

void ZProfileManager::SetFontFunctions(ZProfileFontCreate create, ZProfileFontDrawText draw)
{
    FontCreate = create ? create : EngineFontCreate;
    FontDrawText = draw ? draw : EngineFontDrawText;
    FontMade = false;
    Font = 0;
}

void ZProfileManager::SetEngineFontFunctions(ZProfileFontCreate create, ZProfileFontDrawText draw)
{
    // These are stored first because SetFontFunctions copies them when it is given null.
    EngineFontCreate = create;
    EngineFontDrawText = draw;
    SetFontFunctions(nullptr, nullptr);
}

unsigned long ZProfileManager::GetOutputFont()
{
    // FontMade, not Font, marks the attempt, so a create function that yields 0 is not called
    // again for the next line.
    if (!FontMade) {
        Font = FontCreate ? FontCreate(16, 0, 700, false, "Verdana") : 0;
        FontMade = true;
    }
    return Font;
}

bool ZProfileManager::DrawOutputText(const char* text, unsigned long colour, ZRect* rect)
{
    return FontDrawText && FontDrawText(GetOutputFont(), text, OutputFormat, colour, rect, -1);
}
