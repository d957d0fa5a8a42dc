# Draws the program's icon in every size desktops look for, with vgashot, into OUT as
# ravivozu-SIZE.png; with KEPT, then checks that the icons kept there are the same, byte for byte.
# The icon is the Q of the menu's picture on a transparent ground. The letter is 16 by 18 half
# cells (its tail below), with one more across on each side: at 16 and 32 pixels each half cell
# is one pixel or a square of them (a few left out at 16), so the Q's strokes stay sharp.
#   cmake -DVGASHOT=path -DOUT=folder [-DKEPT=folder] -P icons.cmake
cmake_policy(VERSION 3.25)
file(MAKE_DIRECTORY ${OUT})
set(differ)
foreach(size 16 32 48 64 128 256)
  set(icon ${OUT}/ravivozu-${size}.png)
  execute_process(COMMAND ${VGASHOT} --keys <enter><esc> --key 2=${icon} --crop 99,16,162,144
                          --icon ${size} -- NOSOUND
                  RESULT_VARIABLE failed OUTPUT_QUIET)
  if(failed)
    message(FATAL_ERROR "vgashot did not draw the ${size} pixel icon: ${failed}")
  endif()
  if(DEFINED KEPT)
    file(SHA256 ${icon} drawn)
    file(SHA256 ${KEPT}/ravivozu-${size}.png kept)
    if(NOT drawn STREQUAL kept)
      list(APPEND differ ${size})
    endif()
  endif()
endforeach()
if(differ)
  message(FATAL_ERROR "The icons of ${differ} pixels in ${KEPT} are not as vgashot draws them "
          "now (${OUT}); `cmake --build BUILD --target ravivozu_icons` draws them there again.")
endif()
