#pragma once
// ZVIEWPORTTYPE: the kind of a viewport (1: it uses the camera it is given; any other value: it makes
// its own camera). Declared here without its enumerators so that the facade's interface can name it; the
// viewport code completes it with the same 32-bit underlying type.
#include <cstdint>

enum ZVIEWPORTTYPE : int32_t;
