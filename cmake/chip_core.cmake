# The Nuked OPL3 core for builds that cannot link Debian's prebuilt libadplug (WebAssembly,
# Windows): compiled from Debian's adplug source package, fetched into the build directory when
# the build is configured. Its header is found as <adplug/nukedopl.h>, as the installed one is.
set(chip_core_dir ${CMAKE_BINARY_DIR}/chip-core)
execute_process(COMMAND sh ${PROJECT_SOURCE_DIR}/cmake/fetch_chip_core.sh ${chip_core_dir}
                RESULT_VARIABLE fetched)
if(NOT fetched EQUAL 0)
  message(FATAL_ERROR "The chip core's source could not be fetched")
endif()
add_library(ravivozu_chip_core STATIC ${chip_core_dir}/adplug/nukedopl.c)
target_include_directories(ravivozu_chip_core SYSTEM PUBLIC ${chip_core_dir})
# C that calls nothing back: no unwinding through it, so no exception helpers to import where
# it is linked alone (the audio worklet's module).
set_target_properties(ravivozu_chip_core PROPERTIES COMPILE_OPTIONS "")
