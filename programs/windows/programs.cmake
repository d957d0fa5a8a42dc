# The Windows programs, each with its manifest (UTF-8 as the active code page, Windows 10 and 11),
# the program's icon and its version, and the zip a Windows user unpacks.
set(icon ${CMAKE_CURRENT_BINARY_DIR}/ravivozu.ico)
set(icon_pngs)
foreach(size 16 32 48 256)
  list(APPEND icon_pngs ${CMAKE_CURRENT_LIST_DIR}/../icons/ravivozu-${size}.png)
endforeach()
find_program(CONVERT_PROGRAM convert REQUIRED)
add_custom_command(OUTPUT ${icon} COMMAND ${CONVERT_PROGRAM} ${icon_pngs} ${icon}
                   DEPENDS ${icon_pngs} VERBATIM)
add_custom_target(ravivozu_ico DEPENDS ${icon})

# windows_program(NAME DESCRIPTION SUBSYSTEM SOURCE...): SUBSYSTEM is console or windows.
function(windows_program program description subsystem)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${program}.rc)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/resources.rc.in ${rc} @ONLY)
  add_executable(${program} ${ARGN} ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${icon})
  add_dependencies(${program} ravivozu_ico)
  windows_manifest(${program} "${description}")
  target_link_options(${program} PRIVATE -m${subsystem})
endfunction()

windows_program(ravivozu "RAVIVOZU, the membership application of Quorbel" console
                ${CMAKE_CURRENT_LIST_DIR}/../main.cpp ${CMAKE_CURRENT_LIST_DIR}/ravivozu.cpp
                ${CMAKE_CURRENT_LIST_DIR}/../door.cpp)
target_link_libraries(ravivozu PRIVATE ravivozu_app ravivozu_terminal ravivozu_window ravivozu_audio
                      ravivozu_door)
windows_program(ravivozu-vga "RAVIVOZU, the membership application of Quorbel, in a window"
                windows ${CMAKE_CURRENT_LIST_DIR}/../main.cpp ${CMAKE_CURRENT_LIST_DIR}/../ravivozu_vga.cpp)
target_link_libraries(ravivozu-vga PRIVATE ravivozu_app ravivozu_window ravivozu_audio)
windows_program(ravivozu-forms "The reader of RAVIVOZU's forms" console
                ${CMAKE_CURRENT_LIST_DIR}/../ravivozu_forms.cpp)
target_link_libraries(ravivozu-forms PRIVATE ravivozu_review ravivozu_about ravivozu_process)
set(windows_programs ravivozu ravivozu-vga ravivozu-forms)

# Nothing but Windows' own DLLs may be imported: a user has no other beside the programs.
set(checked)
foreach(program ${windows_programs})
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${program}.imports-checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DOBJDUMP=${CMAKE_OBJDUMP}
            -DSTAMP=${stamp} -P ${CMAKE_CURRENT_LIST_DIR}/check_imports.cmake
    DEPENDS ${program} ${CMAKE_CURRENT_LIST_DIR}/check_imports.cmake VERBATIM)
  list(APPEND checked ${stamp})
endforeach()

# The zip: the programs, a README for Windows users and the licences, in one folder.
set(zip_name ravivozu-${PROJECT_VERSION}-win64)
set(zip_root ${CMAKE_CURRENT_BINARY_DIR}/${zip_name})
set(zip ${CMAKE_BINARY_DIR}/${zip_name}.zip)
configure_file(${CMAKE_CURRENT_LIST_DIR}/README.txt.in ${CMAKE_CURRENT_BINARY_DIR}/README.txt @ONLY
               NEWLINE_STYLE CRLF)
# What a board that starts its doors where it is (Mystic, EleBBS, WWIV) runs: the door in its
# own folder.
configure_file(${CMAKE_CURRENT_LIST_DIR}/ravivozu-door.bat.in
               ${CMAKE_CURRENT_BINARY_DIR}/ravivozu-door.bat @ONLY NEWLINE_STYLE CRLF)
set(licences
  ${PROJECT_SOURCE_DIR}/LICENSE=RAVIVOZU.txt
  /usr/share/common-licenses/GPL-2=GPL-2.txt
  /usr/share/common-licenses/LGPL-2.1=LGPL-2.1.txt
  ${RAVIVOZU_WINDOWS_DEPS}/share/licenses/SDL2/LICENSE.txt=SDL2.txt
  ${CMAKE_BINARY_DIR}/chip-core/adplug/nukedopl.h=Nuked-OPL3.txt
  /usr/share/doc/mingw-w64-common/copyright=mingw-w64-runtime.txt
  /usr/share/doc/gcc-mingw-w64-base/copyright=gcc-runtime.txt)
set(copy_licences)
set(licence_files)
foreach(entry ${licences})
  string(REPLACE "=" ";" pair ${entry})
  list(GET pair 0 from)
  list(GET pair 1 to)
  list(APPEND copy_licences COMMAND ${CMAKE_COMMAND} -E copy ${from} ${zip_root}/licences/${to})
  list(APPEND licence_files ${from})
endforeach()
set(copy_programs)
foreach(program ${windows_programs})
  list(APPEND copy_programs COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${program}> ${zip_root}/)
endforeach()
add_custom_command(OUTPUT ${zip}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${zip_root} ${zip}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${zip_root}/licences
  ${copy_programs}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_BINARY_DIR}/README.txt
          ${CMAKE_CURRENT_BINARY_DIR}/ravivozu-door.bat ${zip_root}/
  ${copy_licences}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip ${zip_name}
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
  DEPENDS ${windows_programs} ${checked} ${CMAKE_CURRENT_BINARY_DIR}/README.txt
          ${CMAKE_CURRENT_BINARY_DIR}/ravivozu-door.bat ${licence_files}
  VERBATIM)
add_custom_target(ravivozu_zip ALL DEPENDS ${zip})
