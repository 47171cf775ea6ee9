// libFuzzer target over the database reader: any bytes as a whole file and as a decrypted image.
// A transparent cipher lets the fuzzer reach the structure behind the encryption.
#include "database/DatabaseFile.h"
#include "tests/database/DatabaseTestCipher.h"

#include <cstddef>
#include <cstdint>

using namespace DatabaseFile;

namespace {

constexpr double Now = 45306.5;

const TestCipher &transparentCipher()
{
    static const TestCipher cipher = [] {
        TestCipher c;
        c.transparent = true;
        return c;
    }();
    return cipher;
}

void useImage(const QString &headerText, const QString &recordsText, const QList<qint32> &orderEntries)
{
    Header header;
    readHeaderFields(headerText, header);
    const QStringList records = splitRecords(recordsText);
    const QList<int> order = orderFromEntries(orderEntries, records.size());
    for (const int index : order) {
        if (index < 0 || index >= records.size())
            __builtin_trap();
    }
    if (!header.DatabaseId.isEmpty() && !isUsableDatabaseId(header.DatabaseId))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // No copy: a read past the input is a read past the fuzzer's buffer.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));

    const LoadedDatabase loaded = loadFileBytes(bytes, QStringLiteral("key"), transparentCipher(),
                                                QStringLiteral("phrase"), Now);
    if (loaded.imageRead) {
        if (!(loaded.eventCutoff <= Now))
            __builtin_trap();
        useImage(loaded.headerText, loaded.recordsText, loaded.orderEntries);
    }

    const ParsedImage image = parseImage(bytes);
    if (image.error == ReadError::None)
        useImage(image.headerText, image.recordsText, image.orderEntries);
    return 0;
}
