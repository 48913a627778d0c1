// What must hold for every screen file the decoder is given, checked on an
// in-memory surface. Kept apart from the fuzzer's entry so that the checks
// themselves are not coverage-instrumented: only the decoder is explored.
#pragma once

#include <cstdint>
#include <span>

// Paints bytes with the decoding core, looks for the screen in them as the
// companions do, and aborts when any rule is broken.
void PaintAndCheck(std::span<const std::uint8_t> bytes);
