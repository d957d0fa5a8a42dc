# The version of the newest entry of debian/changelog, as Debian writes it: an optional epoch
# ("1:"), the upstream version, and for a non-native package a revision after the last hyphen.
# Rebuilds and uploads by others than the maintainer add to it ("+b1" for a binary-only rebuild,
# "+nmu1", "~bpo12+1" for a backport, "+deb12u1" for a stable update); the programs say the whole
# of it, and CMake's project version is its leading numbers ("1.0.0" of "1:1.0.0~bpo12+1").
#
# changelog_version(HEAD FULL NUMERIC): HEAD is the changelog's first line; FULL and NUMERIC are
# set to the two versions, or both to "" when HEAD is no entry of this package.
function(changelog_version head full numeric)
  set(${full} "" PARENT_SCOPE)
  set(${numeric} "" PARENT_SCOPE)
  if(NOT head MATCHES "^ravivozu \\(([^)]*)\\) [A-Za-z]")
    return()
  endif()
  set(version "${CMAKE_MATCH_1}")
  # Debian's syntax: digits and a colon for the epoch; the upstream version begins with a digit;
  # a hyphen is taken as the start of the revision, which must then follow.
  if(NOT version MATCHES "^([0-9]+:)?([0-9][A-Za-z0-9.+~-]*)$")
    return()
  endif()
  set(upstream "${CMAKE_MATCH_2}")
  if(upstream MATCHES "-$")
    return()
  endif()
  if(NOT upstream MATCHES "^([0-9]+(\\.[0-9]+)?(\\.[0-9]+)?(\\.[0-9]+)?)")
    return()
  endif()
  set(${full} "${version}" PARENT_SCOPE)
  set(${numeric} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
