#pragma once
// XFileCheck: the plug-in's own reader of the DirectX ".x" structure. It reads every form of the file (text,
// binary, and either one compressed), checks the data objects the model is built from, and writes them out
// again as a plain text file of one fixed shape; only that text ever reaches Assimp, whose own ".x" parser
// trusts counts and indices and can crash on a damaged file.
//
// Rules of the check (a file that breaks one is refused with the reason):
// - the header says "xof", a version, "txt ", "bin ", "tzip" or "bzip", and a float size of 32 or 64;
// - a compressed file is a 32-bit size and MSZIP blocks ("CK" and a deflate stream each), which inflate to
//   no more than MaxTextBytes;
// - braces pair up, data objects nest at most MaxDepth deep, and every number is finite;
// - a mesh's counts match its lists: every face has at least one index and each names a vertex; the normal
//   faces match the faces in number and name normals; texture coordinates and skin weights name vertices;
//   a material list has one index per face (or a single index for all faces), each naming a material of
//   the list;
// - animation keys are of type 0 (rotation, 4 values), 1 and 2 (scale and position, 3 values) or 3 and 4
//   (matrix, 16 values), at whole non-negative times.
//
// What the written text keeps: frames with their matrices, meshes with positions, faces of three or more
// indices, normals, the first set of texture coordinates, materials (a reference to a global material is
// replaced by the material itself, or by a plain white one when there is none of that name) and skin
// weights; the ticks per second; animation sets with the frame each animation moves and its keys. Templates
// and every other data object are read past and left out. Names keep their bytes, except that blanks,
// control bytes and the characters Assimp's text reader splits on ({ } ; , ") become '_'.
#include <cstddef>
#include <string>

namespace XFileCheck {
constexpr int MaxDepth = 200;
constexpr size_t MaxTextBytes = 16u << 20;

// True with text set to the checked model as a plain text ".x" file; false with the reason otherwise.
bool Rewrite(const void* data, size_t length, std::string& text, std::string& error);
} // namespace XFileCheck
