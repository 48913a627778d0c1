/*
 * Drains a device into memory under one overall deadline, and views such bytes as unsigned without
 * copying them.
 */
#include "devices.h"

#include <QDeadlineTimer>

#include "qt_plugin_limits.h"

namespace devices {
using qt_plugin::limits::kClockToleranceMs, qt_plugin::limits::kPatienceMs;

std::optional<QByteArray> ReadToTheEnd(QIODevice* Device, qint64 Look) {
  QByteArray bytes;
  QDeadlineTimer deadline(kPatienceMs);
  while (bytes.size() < Look) {
    const QByteArray got = Device->read(Look - bytes.size());
    if (!got.isEmpty()) {
      bytes += got;
      continue;
    }
    if (!Device->isSequential()) break;  // a file's or a buffer's end
    const qint64 left = deadline.remainingTime();
    if (left > 0 && Device->waitForReadyRead(static_cast<int>(left))) continue;
    // A wait that fails with more than the tolerance left means the device ended; with less,
    // patience ran out and the partial bytes are dropped.
    if (deadline.remainingTime() <= kClockToleranceMs) return std::nullopt;
    break;  // the device ended
  }
  return bytes;
}

std::span<const std::uint8_t> BytesOf(const QByteArray& Bytes) {
  // The span borrows the array's storage, so Bytes must outlive it unchanged.
  return {reinterpret_cast<const std::uint8_t*>(Bytes.constData()),
          static_cast<std::size_t>(Bytes.size())};
}

}  // namespace devices
