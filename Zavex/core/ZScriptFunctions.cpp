#include "core/ZScript.h"

// The engine's script functions, registered in every state the engine opens. Their global names and C
// functions are added here, in their registration order.
void ZScript::RegisterZavexFunctions()
{
}
