/*
 * Computes CRC-32 through Botan, building the hash once and cloning it per call so calls share no
 * running state.
 */
#include "platform/Checksum.h"

#include <botan/hash.h>

namespace Checksum {

quint32 crc32(QByteArrayView bytes)
{
    static const std::unique_ptr<Botan::HashFunction> prototype = Botan::HashFunction::create("CRC32");
    // Without CRC32 in the library, every checksum is 0.
    if (!prototype)
        return 0;
    // clone() hands over a new object that nothing else owns.
    const std::unique_ptr<Botan::HashFunction> hash(prototype->clone());
    hash->update(reinterpret_cast<const uint8_t *>(bytes.data()), static_cast<size_t>(bytes.size()));
    const Botan::secure_vector<uint8_t> digest = hash->final();
    quint32 value = 0;
    // Digest bytes fold big-endian: 12 34 56 78 gives 0x12345678.
    for (const uint8_t byte : digest)
        value = value << 8 | byte;
    return value;
}

} // namespace Checksum
