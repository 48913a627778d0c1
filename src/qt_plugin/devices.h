// The bytes of the devices Qt hands the plugin: those a device holds now,
// left in it, and those it gives, taken, to its end. Qt asks plugins under
// a lock that every image read in the program needs, so nothing here waits
// but a read, which has a patience of its own.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <cstdint>
#include <optional>
#include <span>

#include "screen.h"

namespace devices {

// One byte more than the longest file that holds a screen: enough to tell a
// longer file.
inline constexpr qint64 kLook = static_cast<qint64>(screen::kLargestFile) + 1;

// Up to Look of the bytes the device holds now, left in it for the next
// reader. It never waits for more: a device that is slow to give its bytes
// must not hold Qt's lock. A sequential device that has not given enough
// yet is not taken for a picture here.
inline QByteArray HeadNow(QIODevice* Device, qint64 Look = kLook) {
  return Device->peek(Look);
}

// The device's bytes, taken from it, up to Look or its end. A sequential
// device gets one overall patience for the rest; one that stops giving
// bytes without ending within it gives nothing, so that no picture is
// drawn from part of its bytes.
std::optional<QByteArray> ReadToTheEnd(QIODevice* Device, qint64 Look = kLook);

// The bytes as the core reads them.
std::span<const std::uint8_t> BytesOf(const QByteArray& Bytes);

}  // namespace devices
