# SPDX-License-Identifier: Apache-2.0
# cmake -DINPUT=<file> -DOUTPUT=<file.cpp> -P embed_lexicon.cmake
# Writes the bytes of INPUT as the definition of sentiment::embeddedLexicon().
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR byte_count "${hex_length} / 2")
string(REGEX REPLACE "(..)" "0x\\1," bytes "${hex}")
file(WRITE ${OUTPUT}
  "// Generated from ${INPUT} at build time; do not edit.\n"
  "#include \"sentiment/embedded_lexicon.h\"\n\n"
  "namespace sentiment {\n"
  "namespace {\n"
  "const unsigned char kBytes[${byte_count}] = {${bytes}};\n"
  "}  // namespace\n\n"
  "std::string_view embeddedLexicon() noexcept {\n"
  "    return {reinterpret_cast<const char*>(kBytes), sizeof kBytes};\n"
  "}\n"
  "}  // namespace sentiment\n")
