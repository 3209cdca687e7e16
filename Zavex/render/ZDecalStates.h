#pragma once
// The device states of the decal pass, shared by ZDecal and ZDecalManager (engine-internal): Begin sets
// less-or-equal depth, source-alpha blending, border addressing with a zero border on sampler 0 and wrapping
// on sampler 2; End restores less depth, no blending, no alpha test and the driver's address mode.
class IDirect3DDevice9;

namespace ZDecalStates {
void Begin(IDirect3DDevice9* device);
void End(IDirect3DDevice9* device);
} // namespace ZDecalStates
