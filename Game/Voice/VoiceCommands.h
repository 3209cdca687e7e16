#pragma once
// VoiceCommands: whether a command code can run now and what it does. Speech proposes, Space confirms:
// the frame's voice step shows the last phrase, green when its command is available and white when not,
// and runs the command when Space is released, available or not (only the special options check their own
// enabling).
#include <cstdint>

class VoiceGame;
class VoicePhraseBuffer;

constexpr uint32_t VoiceColourAvailable = 0xFF00FF00;
constexpr uint32_t VoiceColourUnavailable = 0xFFFFFFFF;

bool IsCommandAvailable(const VoiceGame& game, int code);
// Code 0 and codes outside 1 to 117 do nothing.
void ExecuteCommand(VoiceGame& game, int code);

// The voice step of one frame (the caller skips it while a movie plays and when voice is off): takes the
// phrase buffer's text, shows a new phrase during a mission, colours and shows the phrase's command (or
// hides the voice line for a text that is none) and executes it when Space was released. The text is never
// cleared, so the last phrase stays shown and executable until another is recognised. Gives the code.
int VoiceStep(VoiceGame& game, VoicePhraseBuffer& phrases);
