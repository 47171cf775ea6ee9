/*
 * Tests the path helpers: program-folder lookup, opening and reading only regular files, replacing
 * files through a temporary file, splitting paths, shortening them for display and reading them
 * back, formatting file sizes per locale, finding the per-user data folder, and making GUIDs and
 * the machine serial. Tests that change environment variables save them and put them back, so
 * later tests see the original values. Files are made in QTemporaryDir folders, which are removed
 * when each test ends.
 */
#include "foundation/api_paths.h"

#include "common/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include <sys/stat.h>

namespace {

TEST(ApiPaths, ProgramFolderFollowsTheOverride)
{
    // Saved so that the override can be restored after the test sets and clears it.
    const QByteArray saved = qgetenv("KORVANLET_PROGRAM_DIR");
    qputenv("KORVANLET_PROGRAM_DIR", "/opt/korvanlet-test");
    EXPECT_EQ(api::ProgramFolder(), QStringLiteral("/opt/korvanlet-test"));
    qunsetenv("KORVANLET_PROGRAM_DIR");
    EXPECT_EQ(api::ProgramFolder(), QCoreApplication::applicationDirPath());
    // An empty earlier value is not put back and the variable stays unset.
    if (!saved.isEmpty())
        qputenv("KORVANLET_PROGRAM_DIR", saved);
}

// Only regular files are opened; nothing that could wait for a writer or a device is.
TEST(ApiPaths, OpenRegularFileRefusesWhatCouldBlock)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString regular = dir.filePath(QStringLiteral("notes.dat"));
    // These six bytes are a UTF-16LE byte order mark followed by "hi".
    ASSERT_TRUE(TestSupport::writeAll(regular, QByteArray("\xFF\xFEh\0i\0", 6)));
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    ASSERT_TRUE(TestSupport::makeFifo(fifo));
    const QString linked = dir.filePath(QStringLiteral("link"));
    // Both links are followed, so the target's type decides: a link to a regular file opens and a
    // link to a fifo does not.
    ASSERT_TRUE(QFile::link(regular, linked));
    const QString linkedFifo = dir.filePath(QStringLiteral("link-to-pipe"));
    ASSERT_TRUE(QFile::link(fifo, linkedFifo));

    const struct {
        QString path;
        bool opens;
    } cases[] = {
        {regular, true},          {linked, true},
        {fifo, false},            {linkedFifo, false},
        {dir.path(), false},      {QStringLiteral("/dev/null"), false},
        {dir.filePath(QStringLiteral("missing")), false}, {QString(), false},
    };
    for (const auto &c : cases) {
        QFile file;
        EXPECT_EQ(api::OpenRegularFile(file, c.path), c.opens) << c.path.toStdString();
        // On refusal, the file is left closed.
        EXPECT_EQ(file.isOpen(), c.opens) << c.path.toStdString();
        if (c.opens) {
            EXPECT_EQ(file.readAll().size(), 6);
        }
        // ReadUnicodeFile follows the same rule: each refused path gives an empty string.
        EXPECT_EQ(api::ReadUnicodeFile(c.path), c.opens ? QStringLiteral("hi") : QString()) << c.path.toStdString();
    }
}

// Returns the permission, set-id and sticky bits. It returns 0 when stat fails, which cannot be
// told apart from a file that has no rights.
mode_t accessMode(const QString &path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// The safe writer replaces the file a link names, keeps or sets its rights, refuses anything but
// a regular file, and leaves no temporary file behind, whether it succeeds or is cancelled.
TEST(ApiPaths, WriteFileSafelyReplacesOnlyRegularFilesAndLeavesNoTemporaryFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("notes.dat"));
    ASSERT_TRUE(TestSupport::writeAll(target, "old"));
    // The target gets mode 0640 so that KeepExisting can be checked below.
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    const QString link = dir.filePath(QStringLiteral("link.dat"));
    ASSERT_TRUE(QFile::link(target, link));

    // A callback that returns false cancels the write, and the target keeps "old".
    EXPECT_FALSE(api::WriteFileSafely(link, "cancelled", [] { return false; }));
    EXPECT_EQ(TestSupport::readAll(target), "old");
    // Writing through the link replaces the target, leaves the link a link and keeps 0640. The
    // default mode then resets the target to 0600.
    ASSERT_TRUE(api::WriteFileSafely(link, "new", {}, api::FileMode::KeepExisting));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(TestSupport::readAll(target), "new");
    EXPECT_EQ(accessMode(target), 0640);
    ASSERT_TRUE(api::WriteFileSafely(target, "private"));
    EXPECT_EQ(accessMode(target), 0600);

    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    ASSERT_TRUE(TestSupport::makeFifo(fifo));
    // Each refusal names its own reason.
    const api::WriteResult overFifo = api::WriteFileSafely(fifo, "x");
    EXPECT_FALSE(overFifo);
    EXPECT_EQ(overFifo.reason, QStringLiteral("Not a regular file"));
    const api::WriteResult overFolder = api::WriteFileSafely(dir.path(), "x");
    EXPECT_FALSE(overFolder);
    // A folder is refused with the system's text for EISDIR rather than "Not a regular file".
    EXPECT_EQ(overFolder.reason, qt_error_string(EISDIR));
    EXPECT_FALSE(QFileInfo(fifo).isFile());
    // QDir::System makes the listing include the fifo, so exactly these three names prove that no
    // temporary file was left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System, QDir::Name),
              (QStringList{QStringLiteral("link.dat"), QStringLiteral("notes.dat"), QStringLiteral("pipe")}));
}

TEST(ApiPaths, PathExistsForFilesAndFolders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("notes.db"));
    ASSERT_TRUE(TestSupport::writeAll(file, "x"));
    // An empty path is false, a trailing slash on a folder still matches, and a wildcard is not
    // expanded.
    EXPECT_FALSE(api::PathExists(QString()));
    EXPECT_TRUE(api::PathExists(file));
    EXPECT_TRUE(api::PathExists(dir.path()));
    EXPECT_TRUE(api::PathExists(dir.path() + u'/'));
    EXPECT_FALSE(api::PathExists(dir.filePath(QStringLiteral("missing.db"))));
    EXPECT_FALSE(api::PathExists(dir.filePath(QStringLiteral("*.db"))));
}

} // namespace

namespace {

TEST(ApiPaths, SplitTable)
{
    const struct {
        const char16_t *path;
        const char16_t *file;
        const char16_t *folder;
        // The folder has no trailing slash, so "/notes.db" gives an empty folder and not "/". The
        // base name drops only the last extension ("archive.tar.gz" gives "archive.tar"), and a
        // dot in a folder name is ignored.
        const char16_t *base;
    } cases[] = {
        {u"/home/jane/archive.tar.gz", u"archive.tar.gz", u"/home/jane", u"archive.tar"},
        {u"/home/jane/README", u"README", u"/home/jane", u"README"},
        {u"notes.db", u"notes.db", u"", u"notes"},
        {u"/", u"", u"", u""},
        {u"/notes.db", u"notes.db", u"", u"notes"},
        {u"/home/jane/", u"", u"/home/jane", u""},
        {u"/home/a.b/c", u"c", u"/home/a.b", u"c"},
        {u"", u"", u"", u""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.path).toStdString());
        EXPECT_EQ(api::GetFileNamePart(c.path), QString::fromUtf16(c.file));
        EXPECT_EQ(api::GetFolderPart(c.path), QString::fromUtf16(c.folder));
        EXPECT_EQ(api::GetBaseName(c.path), QString::fromUtf16(c.base));
    }
}

TEST(ApiPaths, CompactAndFriendlyPathRoundTrip)
{
    // These two special folders are replaced by their last name ("Documents", "Desktop") when a
    // file lies directly in one of them.
    const api::DisplayFolders folders{QStringLiteral("/home/jane/Documents"), QStringLiteral("/home/jane/Desktop")};
    const struct {
        const char16_t *path;
        bool shorten;
        const char16_t *shown;
        bool readsBack;
    } cases[] = {
        {u" /home/jane/Documents/a.db ", true, u"Documents/a.db", true},
        {u"/home/jane/Desktop/b.db", false, u"Desktop/b.db", true},
        {u"/home/jane/documents/c.db", false, u"/home/jane/documents/c.db", true},
        {u"/home/jane/Documents/sub/d.db", true, u"/.../sub/d.db", false},
        {u"/home/jane/Documents/sub/d.db", false, u"/home/jane/Documents/sub/d.db", true},
        {u"/a/b", true, u"/a/b", true},
        {u"/a/b/c.db", true, u"/.../b/c.db", false},
        {u"e.db", true, u"e.db", true},
    };
    // Paths are trimmed, and the folder match is case-sensitive, so "documents" stays in full.
    // With shorten set, a path with more than two parts keeps only its last two after "/.../", and
    // it cannot be read back. "/a/b" has just two parts and is left whole.
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.path).toStdString());
        const QString shown = api::CompactPath(c.path, c.shorten, folders);
        EXPECT_EQ(shown, QString::fromUtf16(c.shown));
        if (c.readsBack) {
            EXPECT_EQ(api::FriendlyPath(shown, folders), QString::fromUtf16(c.path).trimmed());
        }
    }
    // Unknown special folders never match a bare file name.
    EXPECT_EQ(api::CompactPath(u"f.db", false, api::DisplayFolders{}), QStringLiteral("f.db"));
    // With empty special folders, a bare name is neither shortened nor expanded.
    EXPECT_EQ(api::FriendlyPath(u"f.db", api::DisplayFolders{}), QStringLiteral("f.db"));
}

TEST(ApiPaths, ReadUnicodeFileDropsOnlyTheByteOrderMark)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {QByteArray("\xFF\xFE" "a\0\x3F\x04", 6), QStringLiteral("a\u043F")},
        {QByteArray("a\0\xFF\xFE", 4), QStringLiteral("a\uFEFF")},
        {QByteArray("\x00\x00\xC3\xDF" "b", 5), QString(QChar(0)) + QChar(0xDFC3)},
        {QByteArray("\xFF\xFE", 2), QString()},
        {QByteArray(), QString()},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::number(n++));
        ASSERT_TRUE(TestSupport::writeAll(path, c.bytes));
        EXPECT_EQ(api::ReadUnicodeFile(path), c.text) << n;
    }
    EXPECT_EQ(api::ReadUnicodeFile(dir.filePath(QStringLiteral("missing"))), QString());
}

// A file of a given size, its text in the C locale and in German (decimal comma).
struct FileSizeCase {
    // The size in bytes, then the expected text in the C locale and in the German locale.
    qint64 size;
    const char *c;
    const char *comma;
};

class FileSizeText : public ::testing::TestWithParam<FileSizeCase> {
protected:
    // A file of exactly size bytes (sparse, so that large sizes cost nothing).
    QString fileOfSize(qint64 size)
    {
        const QString path = dir.filePath(QString::number(size));
        QFile file(path);
        // On failure, an empty path is returned, which the test checks with ASSERT_FALSE.
        if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
            return QString();
        return path;
    }

    QTemporaryDir dir;
};

TEST_P(FileSizeText, InTwoLocales)
{
    const FileSizeCase &c = GetParam();
    ASSERT_TRUE(dir.isValid());
    const QString path = fileOfSize(c.size);
    ASSERT_FALSE(path.isEmpty());
    // Sizes below 1024 are shown in bytes, and larger ones are divided by 1024 until the value
    // drops under 1024, then rounded to at most two decimals with trailing zeros dropped. For
    // example, 1536 / 1024 = 1.5 gives "1.5 KB", or "1,5 KB" in German. The unit is picked before
    // rounding, so 1048575 shows as "1024 KB", and 2100 MB stays in MB.
    EXPECT_EQ(api::FormatFileSize(path, QLocale::c()).toStdString(), c.c) << "C locale";
    EXPECT_EQ(api::FormatFileSize(path, QLocale(QLocale::German, QLocale::Germany)).toStdString(), c.comma)
        << "German";
}

INSTANTIATE_TEST_SUITE_P(
    ApiPaths, FileSizeText,
    ::testing::Values(FileSizeCase{0, "0 B", "0 B"},
                      FileSizeCase{1023, "1023 B", "1023 B"},
                      FileSizeCase{1024, "1 KB", "1 KB"},
                      FileSizeCase{1536, "1.5 KB", "1,5 KB"},
                      FileSizeCase{1029, "1 KB", "1 KB"},          // 1.0048828125
                      FileSizeCase{1034, "1.01 KB", "1,01 KB"},    // 1.009765625
                      // 1.125 and 1.375 are exact in binary: halves go to the even neighbour.
                      FileSizeCase{1152, "1.12 KB", "1,12 KB"},
                      FileSizeCase{1408, "1.38 KB", "1,38 KB"},
                      FileSizeCase{1048575, "1024 KB", "1024 KB"}, // 1023.9990234375
                      FileSizeCase{1048576, "1 MB", "1 MB"},
                      FileSizeCase{1053491, "1 MB", "1 MB"},       // 1.0046873092651367
                      FileSizeCase{3 * 1048576 + 5243, "3.01 MB", "3,01 MB"},
                      FileSizeCase{2100 * 1048576LL, "2100 MB", "2100 MB"}),
    [](const ::testing::TestParamInfo<FileSizeCase> &info) { return "Bytes" + std::to_string(info.param.size); });

TEST(ApiPaths, FormatFileSizeOfAMissingFileIsZeroBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Without a locale argument, a missing file still formats as zero bytes.
    EXPECT_EQ(api::FormatFileSize(dir.filePath(QStringLiteral("missing"))), QStringLiteral("0 B"));
}

class DataFolderTest : public ::testing::Test {
protected:
    // Keeps the old value. TearDown tells a null value (unset) from an empty one, so an unset
    // variable is not left set to empty.
    void SetUp() override { savedConfig_ = qgetenv("XDG_CONFIG_HOME"); }
    void TearDown() override
    {
        if (savedConfig_.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", savedConfig_);
    }
    QByteArray savedConfig_;
    QTemporaryDir dir_;
};

TEST_F(DataFolderTest, CreatesThePrivateFolder)
{
    const QString config = dir_.filePath(QStringLiteral("config"));
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    QString fallback = QStringLiteral("/fallback");
    // The ".exe" suffix is dropped, so both names below give the same folder under
    // XDG_CONFIG_HOME.
    const QString folder = api::GetDataFolder(fallback, QStringLiteral("Korvanlet.exe"));
    EXPECT_EQ(folder, config + QStringLiteral("/Korvanlet"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // The 0x7077 mask covers the owner, group and other bits, so the folder must be rwx for the
    // owner only, and the fallback argument stays untouched.
    EXPECT_EQ(QFileInfo(folder).permissions() & 0x7077, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(api::GetDataFolder(fallback, QStringLiteral("Korvanlet")), folder);
    EXPECT_EQ(fallback, QStringLiteral("/fallback"));
}

TEST_F(DataFolderTest, FallsBackWhenTheFolderCannotBeMade)
{
    const QString blocker = dir_.filePath(QStringLiteral("file"));
    ASSERT_TRUE(TestSupport::writeAll(blocker, "not a folder"));
    // XDG_CONFIG_HOME names a regular file, so the folder cannot be made and the fallback is
    // returned.
    qputenv("XDG_CONFIG_HOME", blocker.toLocal8Bit());
    QString fallback = QStringLiteral("/fallback");
    EXPECT_EQ(api::GetDataFolder(fallback, QStringLiteral("Korvanlet")), QStringLiteral("/fallback"));
    QString empty;
    // An empty fallback is replaced by ProgramFolder, which is also written back into the
    // argument.
    EXPECT_EQ(api::GetDataFolder(empty, QStringLiteral("Korvanlet")), api::ProgramFolder());
    EXPECT_EQ(empty, api::ProgramFolder());
}

TEST(ApiPaths, GuidAndMachineSerial)
{
    const QString a = api::NewGUID();
    // A GUID is 32 upper-case hex digits with no dashes, and two calls differ.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, api::NewGUID());
    EXPECT_EQ(api::MachineSerial(), api::MachineSerial());
    // The serial is stable across calls, and it is checked for nonzero only when the system
    // reports a machine id.
    if (!QSysInfo::machineUniqueId().isEmpty()) {
        EXPECT_NE(api::MachineSerial(), 0);
    }
}

} // namespace
