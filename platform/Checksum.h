#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace Checksum {

// CRC-32 (the zlib/PNG polynomial) of the bytes.
[[nodiscard]] quint32 crc32(QByteArrayView bytes);

} // namespace Checksum
