# zavex_add_plugin(<name> <sources...>): a plug-in module <name>.zp in the runnable tree's Plugins folder.
function(zavex_add_plugin name)
  add_library(${name} MODULE ${ARGN})
  target_link_libraries(${name} PRIVATE Zavex)
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".zp"
    LIBRARY_OUTPUT_DIRECTORY ${ZAVEX_PLUGIN_DIR})
endfunction()
