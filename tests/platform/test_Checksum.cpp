/*
 * Pins Checksum::crc32 to fixed outputs for four inputs, including 0 for empty input and the value
 * for a single zero byte.
 */
#include "platform/Checksum.h"

#include <gtest/gtest.h>

namespace {

TEST(Checksum, Crc32KnownValues)
{
    EXPECT_EQ(Checksum::crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(Checksum::crc32(""), 0u);
    EXPECT_EQ(Checksum::crc32(QByteArrayView("\x00", 1)), 0xD202EF8Du);
    EXPECT_EQ(Checksum::crc32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
}

} // namespace
