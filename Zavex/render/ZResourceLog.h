#pragma once
// Messages of the resource loaders (textures, shaders, materials). Failures go to the error log through
// ZLog::ReportError. Progress messages ("Loaded ...") belong to the engine log, which is reached through the
// engine-wide record; until a log is attached with ZResourceLogAttach they are dropped, as Print would drop
// them anyway (a log's Print writes nothing; only an observer sees the message).
#include "ZExport.h"

class ZLog;

// The engine log that progress messages go to (borrowed; null detaches).
ZAVEX_API void ZResourceLogAttach(ZLog* engineLog);
void ZResourceLogInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
