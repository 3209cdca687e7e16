#pragma once
// The one export marker of libZavex.so: the library builds with hidden visibility, and exactly what carries
// ZAVEX_API (exported classes, the flat C API, exported static data) is visible to the game and plug-ins.
#define ZAVEX_API __attribute__((visibility("default")))
