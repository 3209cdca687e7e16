/*
 * Turns an audio-in status code into a fixed English text by indexing a table with the code's
 * distance from the first error code; success and codes out of range are answered apart.
 */
#include "AudioInError.h"

namespace {

// The order is that of the AudioInError values, so a new code needs its text at the matching
// position. The time-out text is two adjacent literals joined into one entry; a comma between them
// would shift the later texts by one.
const char* const Texts[] = {
    "Feature is not supported.",
    "Nullpointer as argument.",
    "Not enough memory.",
    "Argument is not valid.",
    "The Specified ID for the device is an invalid one.",
    "No audio driver was found for the specified device.",
    "Could not open the audio-in device.",
    "The audio-in device does not support the specified waveformat.",
    "The current state of the audio-in device does not allow this operation.",
    "Overrun detected in audio-in. The buffer has been flushed by now.",
    "No audio-in buffers, audio-in device might be blocked.",
    "The component can not set or get the volume on/from the specified audio device.",
    "The audio-in component timed out while waiting for samples from the device or while trying to open the "
    "device.",
    "The specified audio input resource is busy or already opened by another application.",
    "Error while creating internal audio-in events for syncronization.",
    "The audio-in component can not reset the audio input channel on the system.",
    "The audio-in component can not close the audio input channel on the system.",
    "The audio-in component can not start the aquisition of audio from the audion input channel.",
    "The audio-in component can not stop the aquisition of audio from the audion input channel.",
};

} // namespace

const char* AudioInErrorText(int code)
{
    if (code == AudioInSuccess)
        return "Success.";
    // Keeps the index within 0 to 18: 1009 gives Texts[9], the overrun text, while 1019 falls
    // through.
    if (code >= AudioInNotSupported && code <= AudioInCannotStop)
        return Texts[code - AudioInNotSupported];
    return "Unknown error";
}
