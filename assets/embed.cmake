# Writes INPUT as a C++ byte array StartFotoJpeg into OUTPUT (cmake -P, no other tools).
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE ${OUTPUT}
  "// Generated from ${INPUT} at build time.\n"
  "#include \"assets.h\"\n\n"
  "const unsigned char StartFotoJpeg[] = {\n${bytes}\n};\n"
  "const std::size_t StartFotoJpegSize = ${size};\n")
