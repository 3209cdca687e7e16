#pragma once
// The platform layer's ways to report: a failure goes to the sink the engine's log installs when the
// library loads (ZPlatformSetLogSink), a note of what went well (a module loaded) to the note sink
// (ZPlatformSetNoteSink); without a sink it is dropped. The platform layer knows nothing of the
// engine's logs. Set the sink before threads start; reports come from the main thread.
#include "ZExport.h"

// Receives one finished message line (no line end); the text is valid only during the call.
typedef void (*ZPlatformLogSink)(const char* message);

// Installs the sink (null: reports are dropped).
ZAVEX_API void ZPlatformSetLogSink(ZPlatformLogSink sink);
// Installs the note sink (null: notes are dropped).
ZAVEX_API void ZPlatformSetNoteSink(ZPlatformLogSink sink);
// Formats the message as printf does and hands it to the sink.
ZAVEX_API void ZPlatformReport(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same for a note.
ZAVEX_API void ZPlatformNote(const char* format, ...) __attribute__((format(printf, 1, 2)));
