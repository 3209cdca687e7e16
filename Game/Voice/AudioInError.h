#pragma once
// AudioInError: the status codes of the microphone side (a VoiceSampleSource) and their texts. Every
// operation of a source gives one; 0 is success.
enum AudioInError : int
{
    AudioInSuccess = 0,
    AudioInNotSupported = 1000,
    AudioInNullPointer = 1001,
    AudioInNoMemory = 1002,
    AudioInInvalidArgument = 1003,
    AudioInInvalidDevice = 1004,
    AudioInNoDriver = 1005,
    AudioInCannotOpen = 1006,
    AudioInBadFormat = 1007,
    AudioInWrongState = 1008,
    AudioInOverrun = 1009,
    AudioInNoBuffers = 1010,
    AudioInVolume = 1011,
    AudioInTimeOut = 1012,
    AudioInBusy = 1013,
    AudioInEvents = 1014,
    AudioInCannotReset = 1015,
    AudioInCannotClose = 1016,
    AudioInCannotStart = 1017,
    AudioInCannotStop = 1018,
};

// The text of a code; "Unknown error" for a code not listed. Borrowed, static.
const char* AudioInErrorText(int code);
