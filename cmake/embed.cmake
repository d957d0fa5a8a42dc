# Turns one binary file into a C++ source holding it as a constant array.
# Usage: cmake -DINPUT=file -DOUTPUT=file.cpp -DSYMBOL=name [-DOFFSET=n -DLIMIT=n] -P embed.cmake
if(NOT DEFINED OFFSET)
  set(OFFSET 0)
endif()
if(DEFINED LIMIT)
  file(READ "${INPUT}" hex OFFSET ${OFFSET} LIMIT ${LIMIT} HEX)
else()
  file(READ "${INPUT}" hex OFFSET ${OFFSET} HEX)
endif()
string(LENGTH "${hex}" hexlen)
math(EXPR size "${hexlen} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n" body "${body}")
file(WRITE "${OUTPUT}"
  "// Generated from ${INPUT}; do not edit.\n"
  "#include <cstddef>\n"
  "namespace assets::data {\n"
  "extern const unsigned char ${SYMBOL}[] = {\n${body}\n};\n"
  "extern const std::size_t ${SYMBOL}_size = ${size};\n"
  "}\n")
