# The unit and scenario tests built for Windows and run under wine (the build's emulator): all
# but those of what has no Windows side yet (the terminal: a test that includes its headers) and
# those that plant POSIX entries (links, pipes, modes, sockets), limit resources or hold a
# pseudo-terminal.
list(TRANSFORM unit_tests PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/unit/ OUTPUT_VARIABLE unit_srcs)
set(line_family_headers "#include \"(pc/terminal/|coder_run\\.h|terminal_screen\\.h)")
foreach(src ${unit_srcs})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${src})
  file(STRINGS ${src} line_family REGEX "${line_family_headers}" LIMIT_COUNT 1)
  if(line_family)
    list(REMOVE_ITEM unit_srcs ${src})
  endif()
endforeach()
# Each of those says in its opening comment why it has no Windows side.
foreach(posix_only character_set standard_error file_ops form_file_folder door_input
                   line_session)
  list(REMOVE_ITEM unit_srcs ${CMAKE_CURRENT_SOURCE_DIR}/unit/${posix_only}_test.cpp)
endforeach()
add_executable(ravivozu_tests ${unit_srcs} unit/windows/line_ends.cpp
               unit/windows/console_keys_test.cpp)
# The programs' manifest, so that the tests' file names are UTF-8 as the programs' are.
windows_manifest(ravivozu_tests "The tests of RAVIVOZU")
target_link_libraries(ravivozu_tests PRIVATE ravivozu_app ravivozu_headless ravivozu_terminal ravivozu_window
                      ravivozu_door ravivozu_web_keys ravivozu_review GTest::gtest_main)
target_include_directories(ravivozu_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/unit)
target_compile_definitions(ravivozu_tests PRIVATE
  RAVIVOZU_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
# Each test a run of its own under wine, listed when ctest starts (the build runs no wine).
gtest_discover_tests(ravivozu_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                     PROPERTIES LABELS windows)

# The programs themselves under wine, beside the Linux programs of a native build.
set(RAVIVOZU_NATIVE_BUILD "" CACHE PATH "A native build of the same sources, for the comparisons")
foreach(name door_under_wine programs_under_wine sound_under_wine terminal_under_wine
             terminal_screens_under_wine window_layouts_under_wine window_under_wine)
  add_test(NAME windows.${name} COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/${name}.sh
           ${CMAKE_BINARY_DIR} ${PROJECT_SOURCE_DIR} ${RAVIVOZU_NATIVE_BUILD})
  set_tests_properties(windows.${name} PROPERTIES LABELS windows TIMEOUT 300 SKIP_RETURN_CODE 77)
endforeach()
# The window test reckons its moments from the wall clock: alone, on a machine not busy with
# other runs.
set_tests_properties(windows.window_under_wine PROPERTIES RUN_SERIAL TRUE)
# Wine's desktop belongs to the X display of the first program of the prefix that has windows
# (or of none, for a console program started with no display): a window program started while
# it lives gets no window. The tests of window programs run alone.
set_tests_properties(windows.window_layouts_under_wine windows.sound_under_wine PROPERTIES
                     RUN_SERIAL TRUE)

# A board that starts ravivozu.exe as a Win32 door on an inherited socket, for the door's test.
add_executable(door_board windows/door_board.cpp)
target_link_libraries(door_board PRIVATE ws2_32)
target_link_options(door_board PRIVATE -static)

# The terminal host with the console's ends as pipes, for the screens' test.
add_executable(terminal_on_pipes windows/terminal_on_pipes.cpp)
target_link_libraries(terminal_on_pipes PRIVATE ravivozu_app ravivozu_terminal)
target_link_options(terminal_on_pipes PRIVATE -static)

# A console's shell starting a window program, which gets no standard handles.
add_executable(bare_start windows/bare_start.cpp)
target_link_options(bare_start PRIVATE -static)

# Runs a program in its console and reports whether the console was given back as it was.
add_executable(console_check windows/console_check.cpp)
target_link_options(console_check PRIVATE -municode -static)
