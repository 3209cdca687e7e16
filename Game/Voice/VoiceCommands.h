#pragma once
// VoiceCommands: whether a command code can run now and what it does. Speech proposes, Space confirms:
// the frame's voice step shows the last phrase, green when its command is available and white when not,
// and runs the command when Space is released, available or not (only the special options check their own
// enabling). Speech that was heard but rejected shows as "not understood" in white and leaves nothing for
// Space to run.
#include <cstdint>

class VoiceGame;
class VoicePhraseBuffer;

constexpr uint32_t VoiceColourAvailable = 0xFF00FF00;
constexpr uint32_t VoiceColourUnavailable = 0xFFFFFFFF;
// What the voice line says for speech that was rejected.
constexpr const char VoiceNotUnderstood[] = "not understood";

bool IsCommandAvailable(const VoiceGame& game, int code);
// Code 0 and codes outside 1 to 117 do nothing.
void ExecuteCommand(VoiceGame& game, int code);

// The voice step of one frame (the caller skips it while a movie plays and when voice is off): takes the
// phrase buffer's text, shows a new phrase (or "not understood" for a rejection) during a mission, colours
// and shows the phrase's command (or hides the voice line for a text that is none; a rejection stays shown
// in white) and executes it when Space was released. The text is kept, so the last phrase stays shown and
// executable until other speech is heard. Gives the code.
int VoiceStep(VoiceGame& game, VoicePhraseBuffer& phrases);
