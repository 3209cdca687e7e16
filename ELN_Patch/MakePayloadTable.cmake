# cmake -DGAME=... -DENGINE=... -DPLUGIN=... -DOUT=... -P MakePayloadTable.cmake
# Writes the payload table (sizes and SHA-256 digests of the carried files, in payload order) as C++ source;
# the file is rewritten only when its text changes.
function(entry var name target file)
  file(SIZE "${file}" size)
  file(SHA256 "${file}" digest)
  string(REGEX REPLACE "(..)" "0x\\1," bytes "${digest}")
  set(${var} "    {\"${name}\", \"${target}\", ${size}u, {${bytes}}},\n" PARENT_SCOPE)
endfunction()
entry(game "Game" "Game" "${GAME}")
entry(engine "libZavex.so" "libZavex.so" "${ENGINE}")
entry(plugin "XAnimLoader.zp" "Plugins/XAnimLoader.zp" "${PLUGIN}")
set(text "// Made by the build (MakePayloadTable.cmake): the files appended to ELN_Patch, in order.
#include \"ZPatchPayload.h\"

const std::vector<ZPatchEntry>& ZPatchTable()
{
    static const std::vector<ZPatchEntry> table = {
${game}${engine}${plugin}    };
    return table;
}
")
file(CONFIGURE OUTPUT "${OUT}" CONTENT "${text}" @ONLY)
