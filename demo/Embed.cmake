# Writes a C++ file whose function NAME returns the bytes of file IN.
# Run as: cmake -DIN=... -DOUT=... -DNAME=... -P Embed.cmake
file(READ "${IN}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# A line break after every 16 bytes keeps the generated file readable.
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUT}.tmp"
  "// Generated from ${IN}; do not edit.\n"
  "#include <string_view>\n\n"
  "namespace pelorin::demo {\n\n"
  "static const unsigned char kData[] = {\n${bytes}0x00};\n\n"
  "std::string_view ${NAME}() {\n"
  "    return {reinterpret_cast<const char*>(kData), sizeof(kData) - 1};\n}\n\n"
  "}  // namespace pelorin::demo\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
