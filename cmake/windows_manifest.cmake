# windows_manifest(TARGET DESCRIPTION): gives a Windows program the project's manifest: UTF-8 as
# its active code page (file names, arguments and the narrow calls in UTF-8, as on Linux),
# Windows 10 and 11 as the systems it was made for.
function(windows_manifest target description)
  set(program ${target})
  set(manifest ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest.rc)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/windows.manifest.in ${manifest} @ONLY)
  file(WRITE ${rc} "1 24 \"${manifest}\"\n")
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${manifest})
endfunction()
