#include "devices.h"

#include <QDeadlineTimer>

namespace devices {
namespace {

// How long a read waits, in all, for a sequential device (a pipe, a
// process, a socket) to give the rest of its bytes.
constexpr int kPatienceMs = 5000;
// A wait that returns with less than this left of the patience ran out the
// clock; one that returns earlier saw the device end.
constexpr int kClockToleranceMs = 100;

}  // namespace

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
    if (deadline.remainingTime() <= kClockToleranceMs) return std::nullopt;
    break;  // the device ended
  }
  return bytes;
}

std::span<const std::uint8_t> BytesOf(const QByteArray& Bytes) {
  return {reinterpret_cast<const std::uint8_t*>(Bytes.constData()),
          static_cast<std::size_t>(Bytes.size())};
}

}  // namespace devices
