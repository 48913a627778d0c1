// What must hold for every screen file the decoder is given, checked on an
// in-memory surface. Kept apart from the fuzzer's entry so that the checks
// themselves are not coverage-instrumented: only the decoder is explored.
#pragma once

#include <cstdint>
#include <span>

// Decodes the file at path, whose contents are bytes, and aborts when any
// rule is broken.
void DecodeAndCheck(const char* path, std::span<const std::uint8_t> bytes);
