// Screen-file decoder: turns a ZX Spectrum screen file (.scr) into pixels.
//
// A screen file is a dump of the Spectrum's display memory: a 6144-byte bitmap
// (one bit per pixel, in the machine's interleaved line order) followed by 768
// attribute bytes, one per 8 x 8 colour cell. There is no header; any file is
// taken as a screen file and only its first 6912 bytes are looked at.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "screen.h"
#include "surface.h"

// The sixteen colours: entries 0-7 normal, 8-15 bright.
extern const std::array<TGraphicsColor, 16> defaultsspal;

// Paints the screen file FILENAME (used as given, relative to the current
// directory) onto TARGETIMAGE, one SetPixel per pixel, in file order.
//
// - A file that cannot be opened (missing, unreadable, a directory, an empty
//   name, anything open(2) refuses) gets kCannotOpenText at
//   (kMessageLeft, kMessageTop) and nothing else; the call returns normally.
// - The first 6912 bytes are read in one pass, so pipes and devices work; a
//   shorter file draws the bitmap bytes it has, and cells whose attribute byte
//   is missing are black on black. Bytes after 6912 are never read.
// - A read that fails after the file was opened throws std::system_error with
//   the errno value; nothing has been drawn by then.
void SHOWSCRFILE(const std::string& FILENAME, TDrawingSurface& TARGETIMAGE);

// The decoding core that every program reading screens shares: paints the
// picture held by BYTES, the first bytes of a screen file, onto TARGETIMAGE,
// exactly as SHOWSCRFILE paints a file that holds them. Knows no file or
// toolkit; bytes after the first 6912 are ignored, and a short span draws
// the bitmap bytes it has (cells without an attribute byte black on black).
void PAINTSCREEN(std::span<const std::uint8_t> BYTES, TDrawingSurface& TARGETIMAGE);
