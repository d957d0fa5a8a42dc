# Puts the page's index.html into PAGE_DIR from INDEX, with the group's settings file SETTINGS
# beside it when there is one: checked first (a JSON object of strings, "email" one plain
# address and "line" a line of text, both optional), so that a page is never built with
# settings it would refuse, and named in the index, so that a page built without asks for none.
cmake_minimum_required(VERSION 3.25)

set(index_name "<meta name=\"ravivozu-settings\" content=\"\">")
file(READ ${INDEX} index)
string(FIND "${index}" "${index_name}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${INDEX} has no ${index_name} for the settings file to be named in")
endif()

if(NOT SETTINGS)
  file(REMOVE ${PAGE_DIR}/settings.json)
  file(WRITE ${PAGE_DIR}/index.html "${index}")
  return()
endif()

function(refuse why)
  message(FATAL_ERROR "RAVIVOZU_PAGE_SETTINGS: ${SETTINGS} ${why}; the page is not built with it")
endfunction()

if(NOT EXISTS ${SETTINGS} OR IS_DIRECTORY ${SETTINGS})
  refuse("is no file")
endif()
file(READ ${SETTINGS} settings)
string(JSON type ERROR_VARIABLE error TYPE "${settings}")
if(error)
  string(STRIP "${error}" error)
  refuse("is not JSON (${error})")
elseif(NOT type STREQUAL "OBJECT")
  refuse("is not one object such as { \"email\": \"forms@example.org\", \"line\": \"...\" }")
endif()
string(JSON count LENGTH "${settings}")
if(count GREATER 0)
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON key MEMBER "${settings}" ${i})
    if(NOT key STREQUAL "email" AND NOT key STREQUAL "line")
      refuse("names \"${key}\", which the page does not read (only \"email\" and \"line\")")
    endif()
    string(JSON type TYPE "${settings}" ${key})
    if(NOT type STREQUAL "STRING")
      refuse("has \"${key}\" as no string of text")
    endif()
  endforeach()
endif()
# The page's own rule: letters, digits and . _ + - around one @, nothing more.
string(JSON email ERROR_VARIABLE missing GET "${settings}" email)
if(missing)
  set(email "")
endif()
string(STRIP "${email}" email)
set(plain "^[A-Za-z0-9_+-]+(\\.[A-Za-z0-9_+-]+)*@[A-Za-z0-9_+-]+(\\.[A-Za-z0-9_+-]+)*$")
# An address with other than printable ASCII is not shown: a control or bidi character would
# cut the message short or turn it round.
string(HEX "${email}" bytes)
if(NOT bytes MATCHES "^([2-6][0-9a-f]|7[0-9a-e])*$")
  refuse("has characters in \"email\" other than letters, digits and . _ + - @, so it is not \
one plain e-mail address")
elseif(NOT email STREQUAL "" AND NOT email MATCHES "${plain}")
  refuse("has \"${email}\" as \"email\", which is not one plain e-mail address \
(letters, digits and . _ + - around one @)")
endif()

# Written out again as checked: CMake reads JSON more freely than a browser does (comments, a
# comma before the end), and the page must get the very settings taken here.
string(JSON settings SET "${settings}" email "\"${email}\"")
file(WRITE ${PAGE_DIR}/settings.json "${settings}\n")
string(REPLACE "${index_name}" "<meta name=\"ravivozu-settings\" content=\"settings.json\">"
       index "${index}")
file(WRITE ${PAGE_DIR}/index.html "${index}")
