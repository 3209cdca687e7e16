#pragma once
// XFileReader: reads the bytes of a DirectX ".x" file (text or binary, plain or compressed) into an
// XFileModel. Nothing in the file is trusted: the header must say "xof" with a known format, the file must
// pass XFileCheck, whose rewritten text alone is built into a scene by Assimp, Assimp's structure
// validation must pass, every number must be finite, a subset may hold at most 65536
// vertices (16-bit indices) and every index must name a vertex. A file that breaks any rule is refused with
// the reason. Frames, meshes, materials, skin weights and animation sets are kept; normals missing from the
// file are computed from the triangles.
//
// The playback rule of the loader: a set whose name begins with "Move" or "Idle" loops, every other set
// plays once.
#include <cstddef>
#include <string>

class XFileModel;

namespace XFileReader {
// True with model filled when the bytes are a readable ".x" model; false with the reason otherwise (model
// is then left empty).
bool Read(const void* data, size_t length, XFileModel& model, std::string& error);
} // namespace XFileReader
