# The version of debian/changelog's head in each form Debian gives it, and heads that are none.
#   cmake -P changelog_version_test.cmake
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/changelog_version.cmake)

# head | whole version | project version (both empty: not a version)
set(cases
  "ravivozu (1.0.0) unstable\; urgency=medium|1.0.0|1.0.0"
  "ravivozu (1.0.0+b1) UNRELEASED\; urgency=medium, binary-only=yes|1.0.0+b1|1.0.0"
  "ravivozu (1.0.0+nmu1) unstable\; urgency=medium|1.0.0+nmu1|1.0.0"
  "ravivozu (1.0.0~bpo12+1) bookworm-backports\; urgency=medium|1.0.0~bpo12+1|1.0.0"
  "ravivozu (1.0.0+deb12u1) bookworm\; urgency=medium|1.0.0+deb12u1|1.0.0"
  "ravivozu (1.1.0~rc1) experimental\; urgency=medium|1.1.0~rc1|1.1.0"
  "ravivozu (2:1.0.0) unstable\; urgency=medium|2:1.0.0|1.0.0"
  "ravivozu (1.2.3-1) unstable\; urgency=medium|1.2.3-1|1.2.3"
  "ravivozu (1.2.3-0.1~bpo12+1+b2) bookworm-backports\; urgency=low|1.2.3-0.1~bpo12+1+b2|1.2.3"
  "ravivozu (1:1.2.3-rc-1) unstable\; urgency=medium|1:1.2.3-rc-1|1.2.3"
  "ravivozu (2) unstable\; urgency=medium|2|2"
  "ravivozu (1.2.3.4.5) unstable\; urgency=medium|1.2.3.4.5|1.2.3.4"
  "ravivozu (1.0.0-) unstable\; urgency=medium||"
  "ravivozu (v1.0.0) unstable\; urgency=medium||"
  "ravivozu (:1.0.0) unstable\; urgency=medium||"
  "ravivozu (a:1.0.0) unstable\; urgency=medium||"
  "ravivozu (1.0 0) unstable\; urgency=medium||"
  "ravivozu (1.0.0_1) unstable\; urgency=medium||"
  "ravivozu () unstable\; urgency=medium||"
  "ravivozu (1.0.0 unstable\; urgency=medium||"
  "ravivozu-forms (1.0.0) unstable\; urgency=medium||"
  "  * First release||")
set(failed 0)
foreach(case IN LISTS cases)
  string(REGEX MATCH "^(.*)[|](.*)[|](.*)$" parts "${case}")
  set(head "${CMAKE_MATCH_1}")
  set(want_full "${CMAKE_MATCH_2}")
  set(want_numeric "${CMAKE_MATCH_3}")
  changelog_version("${head}" full numeric)
  if(NOT full STREQUAL want_full OR NOT numeric STREQUAL want_numeric)
    message(SEND_ERROR "'${head}': '${full}' and '${numeric}', not '${want_full}' and '${want_numeric}'")
    set(failed 1)
  endif()
endforeach()
list(LENGTH cases count)
if(NOT failed)
  message(STATUS "ok: ${count} changelog heads")
endif()
