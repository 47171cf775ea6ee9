/*
 * Exercises clsDownload against loopback HTTP servers: batch downloads and their progress, failure
 * reporting, the multipart upload body, redirect policy, size and time bounds, HTTP/1.1 framings,
 * proxies and certificate checks. Each test builds routes on a LoopbackHttpServer, starts a
 * Download or UploadFiles on a Client, and pumps events until a Complete is recorded. It then
 * checks the recorded Complete, RequestError() and the requests the server logged. Neither call
 * ever emits Complete before it returns, so every result is read only after waitForCompletion().
 */
#include "tools/clsDownload.h"

#include "common/LoopbackHttpServer.h"
#include "common/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <memory>

using TestSupport::LoopbackHttpServer;

namespace {

// One recorded Complete signal, kept by value so it can be inspected after the client has moved
// on.
struct Completion {
    HttpData data;
    bool failed = false;
    QString tag;
};

// A client with everything it reports recorded.
class Client {
public:
    // The lambdas capture this and are tied to the http member, so the connections are removed
    // when the Client is destroyed.
    Client()
    {
        // Every Progress value is appended in order, which lets tests check the first, the last
        // and that the series never falls.
        QObject::connect(&http, &clsDownload::Progress, [this](int percent) { progress.append(percent); });
        QObject::connect(&http, &clsDownload::Complete, [this](const HttpData &data, bool failed, const QString &tag) {
            completions.append({data, failed, tag});
        });
    }

    // Waits for the first Complete, then a little longer to see that no second one follows.
    bool waitForCompletion()
    {
        // The first wait's result is the answer; the second one has a predicate that is never
        // true, so it only runs the event loop for 50 ms so that a late duplicate Complete would
        // still be recorded.
        const bool done = TestSupport::waitUntil([this] { return !completions.isEmpty(); });
        TestSupport::waitUntil([] { return false; }, 50);
        return done;
    }

    clsDownload http;
    QList<int> progress;
    QList<Completion> completions;
};

// Each test gets a fresh server and client, because the members are rebuilt for every test case.
class clsDownloadTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, before any TLS server is contacted.
    static void SetUpTestSuite() { LoopbackHttpServer::trustTestAuthority(); }
    // A server that fails to start aborts the test before any request is made.
    void SetUp() override { ASSERT_TRUE(server.start()); }

    // Turns a path into a full address on this test's server, for example "/1" into the loopback
    // address with the server's port.
    QString link(const char *path) const { return server.url(QString::fromLatin1(path)).toString(); }

    // A route that sets only the body and leaves status, headers and chunking at
    // LoopbackHttpServer's defaults.
    static LoopbackHttpServer::Route page(const QByteArray &body)
    {
        LoopbackHttpServer::Route route;
        route.body = body;
        return route;
    }

    // A system proxy from the environment must not catch loopback requests.
    TestSupport::ScopedEnvironment noProxy{"no_proxy", "127.0.0.1,localhost"};
    // Members are built in declaration order, so the no_proxy setting is already in place when the
    // server and the client are constructed, and it is restored only after both are destroyed.
    LoopbackHttpServer server;
    Client client;
};

// Three pages are fetched in one batch; the single Complete carries all bodies in the order given.
TEST_F(clsDownloadTest, BatchFetchesInOrderAndCompletesOnceAfterTheLast)
{
    server.setRoute("/1", page("one"));
    server.setRoute("/2", page("two"));
    server.setRoute("/3", page("three"));

    client.http.Download({link("/1"), link("/2"), link("/3")}, QStringLiteral("download"));
    // Checked straight after the call, before any event is processed, so a Complete that fired
    // synchronously would show up here.
    EXPECT_TRUE(client.completions.isEmpty()) << "Complete never fires inside the call";
    ASSERT_TRUE(client.waitForCompletion());

    ASSERT_EQ(client.completions.size(), 1);
    const Completion &done = client.completions.first();
    EXPECT_FALSE(done.failed);
    EXPECT_EQ(done.tag, QStringLiteral("download"));
    EXPECT_EQ(done.data.bodies, (QList<QByteArray>{"one", "two", "three"}));
    // No expected size is passed, so only the opening 0 is reported and no percentages follow.
    EXPECT_EQ(client.progress, QList<int>{0}) << "without an expected size only the start is reported";
    EXPECT_EQ(server.paths(), (QList<QByteArray>{"/1", "/2", "/3"}));
    // After the batch, the item counter has advanced to the number of addresses, here 3 of 3.
    EXPECT_EQ(client.http.CurrentItem(), 3);
    EXPECT_EQ(client.http.RequestItems(), 3);
}

// With no tag argument, the Complete carries an empty tag.
TEST_F(clsDownloadTest, SingleAddressGivesAListOfOne)
{
    server.setRoute("/version.html", page("version: 3.1.0"));
    client.http.Download({link("/version.html")});
    ASSERT_TRUE(client.waitForCompletion());
    ASSERT_EQ(client.completions.size(), 1);
    EXPECT_EQ(client.completions.first().data.bodies, QList<QByteArray>{"version: 3.1.0"});
    EXPECT_TRUE(client.completions.first().tag.isEmpty());
}

// Progress is computed against the expected size passed to Download, not against each body, so it
// spans the whole batch.
TEST_F(clsDownloadTest, ProgressRunsFromZeroToAHundredOverTheWholeBatch)
{
    LoopbackHttpServer::Route first = page(QByteArray(600, 'a'));
    LoopbackHttpServer::Route second = page(QByteArray(600, 'b'));
    // The second body arrives in four 150-byte chunks 20 ms apart, so intermediate percentages are
    // reported between 60 and 100.
    second.chunkSize = 150;
    second.chunkDelayMs = 20;
    server.setRoute("/a", first);
    server.setRoute("/b", second);

    // An empty tag is passed explicitly so that 1000 can be given as the expected total size.
    client.http.Download({link("/a"), link("/b")}, QString(), 1000);
    ASSERT_TRUE(client.waitForCompletion());

    const QList<int> &seen = client.progress;
    ASSERT_GE(seen.size(), 3);
    EXPECT_EQ(seen.first(), 0);
    // 600 bytes received out of 1000 expected gives 60.
    EXPECT_TRUE(seen.contains(60)) << "the first body ends at 600 of 1000 bytes";
    EXPECT_EQ(seen.last(), 100) << "1200 of 1000 bytes is limited to 100";
    // The percentages must never decrease across the batch.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // The loaded count keeps the real total of both 600-byte bodies, 1200, even though the
    // percentage stops at 100.
    EXPECT_EQ(client.http.RequestLoaded(), 1200);
}

// An HTTP error status does not stop a batch, and the last answer decides the failed flag. A
// transport failure ends the batch at once.
TEST_F(clsDownloadTest, FailureClasses)
{
    LoopbackHttpServer::Route missing{404, "Not Found", "gone", {}, 0, 0, false};
    LoopbackHttpServer::Route dropped;
    dropped.drop = true;
    server.setRoute("/missing", missing);
    server.setRoute("/dropped", dropped);
    server.setRoute("/ok", page("fine"));

    struct Case {
        const char *name;
        QStringList links;
        bool failed;
        QList<QByteArray> bodies;
        QString error;
        bool asksForThird;
    };
    // An empty error means any non-empty RequestError() is accepted, because the transport's
    // wording is not fixed.
    const Case cases[] = {
        {"404 last: body kept, status text reported", {link("/ok"), link("/missing")}, true, {"fine", "gone"},
         QStringLiteral("Not Found"), false},
        {"404 first: the batch goes on, the last answer decides", {link("/missing"), link("/ok")}, false,
         {"gone", "fine"}, QStringLiteral("Not Found"), false},
        {"dropped connection: the batch stops at once", {link("/ok"), link("/dropped"), link("/third")}, true, {},
         QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The server is shared across cases, so its request log is cleared to check only this
        // case's paths.
        server.requests.clear();
        Client local;
        local.http.Download(c.links, QStringLiteral("t"));
        ASSERT_TRUE(local.waitForCompletion());
        ASSERT_EQ(local.completions.size(), 1);
        const Completion &done = local.completions.first();
        EXPECT_EQ(done.failed, c.failed);
        EXPECT_EQ(done.data.bodies, c.bodies);
        EXPECT_EQ(done.tag, QStringLiteral("t"));
        if (c.error.isEmpty()) {
            EXPECT_FALSE(local.http.RequestError().isEmpty());
        } else {
            EXPECT_EQ(local.http.RequestError(), c.error);
        }
        // In the dropped case the batch stops at the failure, so the third address is never
        // requested; in the other cases "/third" is not in the list.
        EXPECT_FALSE(server.paths().contains("/third"));
    }
}

// A failed connection fails the batch, with no bodies kept.
TEST_F(clsDownloadTest, RefusedConnectionIsATransportError)
{
    quint16 closedPort = 0;
    {
        // The server starts and then goes out of scope, so its port is known but nothing listens
        // there afterwards.
        LoopbackHttpServer gone;
        ASSERT_TRUE(gone.start());
        closedPort = gone.serverPort();
    }
    client.http.Download({QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort), link("/never")});
    ASSERT_TRUE(client.waitForCompletion());
    ASSERT_EQ(client.completions.size(), 1);
    EXPECT_TRUE(client.completions.first().failed);
    EXPECT_TRUE(client.completions.first().data.bodies.isEmpty());
    EXPECT_FALSE(client.http.RequestError().isEmpty());
    // The batch stops at the refused first address, so the working second address is never
    // requested.
    EXPECT_TRUE(server.requests.isEmpty());
}

// A second Download while one is running replaces it, and the first batch never reports.
TEST_F(clsDownloadTest, ANewBatchDropsTheRunningOneWithoutAComplete)
{
    LoopbackHttpServer::Route slow = page(QByteArray(400, 's'));
    slow.chunkSize = 100;
    // Four 100-byte chunks 100 ms apart keep the first request running for about 300 ms, long
    // enough for the second call to interrupt it.
    slow.chunkDelayMs = 100;
    server.setRoute("/slow", slow);
    server.setRoute("/quick", page("quick"));

    client.http.Download({link("/slow")}, QStringLiteral("first"));
    // The second batch starts only after the slow request has reached the server, so the first
    // batch is really in flight when it is replaced.
    ASSERT_TRUE(TestSupport::waitUntil([this] { return !server.requests.isEmpty(); }));
    client.http.Download({link("/quick")}, QStringLiteral("second"));
    ASSERT_TRUE(client.waitForCompletion());
    // Waits 500 ms, longer than the slow body takes, so a late Complete for "first" would be
    // recorded.
    TestSupport::waitUntil([] { return false; }, 500);

    ASSERT_EQ(client.completions.size(), 1);
    EXPECT_EQ(client.completions.first().tag, QStringLiteral("second"));
    EXPECT_EQ(client.completions.first().data.bodies, QList<QByteArray>{"quick"});
}

// Destroying the clsDownload while a reply is streaming must not emit Complete.
TEST_F(clsDownloadTest, ClientDeletedWhileARequestRunsReportsNothing)
{
    LoopbackHttpServer::Route slow = page(QByteArray(400, 's'));
    slow.chunkSize = 100;
    slow.chunkDelayMs = 50;
    server.setRoute("/slow", slow);
    int completions = 0;
    auto http = std::make_unique<clsDownload>();
    // The counter is captured by reference; the connection is removed along with the object when
    // it is reset.
    QObject::connect(http.get(), &clsDownload::Complete, [&completions] { ++completions; });
    http->Download({link("/slow")});
    ASSERT_TRUE(TestSupport::waitUntil([this] { return !server.requests.isEmpty(); }));
    http.reset();
    // Waits 400 ms, well past the 4 chunks at 50 ms each, before checking that nothing arrived.
    TestSupport::waitUntil([] { return false; }, 400);
    EXPECT_EQ(completions, 0);
}

// The backup server reads exactly this body: the fixed boundary, "." in the field name as "*",
// a blank after the file name, and no line break after the closing delimiter.
TEST_F(clsDownloadTest, UploadSendsTheMultipartBodyByteForByte)
{
    QTemporaryDir folder;
    // The explicit length 15 keeps the embedded NUL bytes; the content mixes CR, LF, NUL and 0xFF
    // so that any text conversion or line-ending change would break the comparison.
    const QByteArray content("\x00\xFFline\r\nnext\n\r\x00", 15);
    const QString path = folder.filePath(QStringLiteral("my.notes.db"));
    ASSERT_TRUE(TestSupport::writeAll(path, content));
    server.setRoute("/upload.php", page("ok\t17\t"));

    // The query string must reach the server unchanged, as the request target check below shows.
    client.http.UploadFiles({path}, link("/upload.php?emailhash=E&hardwareidhash=H"), QStringLiteral("file"),
                            QStringLiteral("upload"));
    EXPECT_TRUE(client.completions.isEmpty());
    ASSERT_TRUE(client.waitForCompletion());

    ASSERT_EQ(client.completions.size(), 1);
    EXPECT_FALSE(client.completions.first().failed);
    EXPECT_EQ(client.completions.first().tag, QStringLiteral("upload"));
    EXPECT_EQ(client.completions.first().data.text, QStringLiteral("ok\t17\t"));
    // An upload reports no progress at all, not even the opening 0.
    EXPECT_TRUE(client.progress.isEmpty());

    ASSERT_EQ(server.requests.size(), 1);
    const LoopbackHttpServer::Request &request = server.requests.first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/upload.php?emailhash=E&hardwareidhash=H");
    EXPECT_EQ(request.header("Content-Type"),
              "multipart/form-data; boundary=PiLKD&DmodvuxofmQZEDMDNtw200xjNVNASJVPYMSQ65=$");
    // The expected body is assembled from literal parts around the raw content, so the file bytes
    // are compared exactly, NULs included.
    const QByteArray golden = QByteArray("--PiLKD&DmodvuxofmQZEDMDNtw200xjNVNASJVPYMSQ65=$\r\n"
                                         "Content-Disposition: form-data; name=\"my*notes*db\"; "
                                         "filename=\"my.notes.db\" \r\n"
                                         "Content-type: application/octet-stream\r\n"
                                         "\r\n")
                              + content
                              + QByteArray("\r\n--PiLKD&DmodvuxofmQZEDMDNtw200xjNVNASJVPYMSQ65=$--");
    EXPECT_EQ(request.body, golden);
}

// MultipartBody is static and is called directly, with no network involved. The first name has a
// quote, CR and LF, which the expected body shows percent-encoded as %22, %0D and %0A in both the
// field name and the file name.
TEST_F(clsDownloadTest, UploadBodySeparatesFilesAndEscapesNames)
{
    const QByteArray body = clsDownload::MultipartBody({QStringLiteral("a\"b\r\nc.db"), QStringLiteral("x")}, {"1", "2"});
    // Each part ends with CRLF before the next boundary, and only the final delimiter carries the
    // trailing "--".
    EXPECT_EQ(body, QByteArray("--PiLKD&DmodvuxofmQZEDMDNtw200xjNVNASJVPYMSQ65=$\r\n"
                               "Content-Disposition: form-data; name=\"a%22b%0D%0Ac*db\"; filename=\"a%22b%0D%0Ac.db\" \r\n"
                               "Content-type: application/octet-stream\r\n\r\n1\r\n"
                               "--PiLKD&DmodvuxofmQZEDMDNtw200xjNVNASJVPYMSQ65=$\r\n"
                               "Content-Disposition: form-data; name=\"x\"; filename=\"x\" \r\n"
                               "Content-type: application/octet-stream\r\n\r\n2\r\n"
                               "--PiLKD&DmodvuxofmQZEDMDNtw200xjNVNASJVPYMSQ65=$--"));
}

// Covers a missing path, an empty file, a FIFO and a directory. Each is refused before any
// connection is made, yet Complete still arrives only later.
TEST_F(clsDownloadTest, UnreadableOrEmptyFileFailsWithoutSendingAnything)
{
    QTemporaryDir folder;
    const QString empty = folder.filePath(QStringLiteral("empty.db"));
    ASSERT_TRUE(TestSupport::writeAll(empty, QByteArray()));
    const QString fifo = folder.filePath(QStringLiteral("fifo.db"));
    // mkfifo returns 0 on success; the FIFO gives a path that exists but is not a regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString &path : {folder.filePath(QStringLiteral("missing.db")), empty, fifo, folder.path()}) {
        SCOPED_TRACE(path.toStdString());
        Client local;
        local.http.UploadFiles({path}, link("/upload.php"), QString(), QStringLiteral("upload"));
        // The failure is reported asynchronously, like a network failure, so nothing has been
        // recorded yet right after the call.
        EXPECT_TRUE(local.completions.isEmpty());
        ASSERT_TRUE(local.waitForCompletion());
        ASSERT_EQ(local.completions.size(), 1);
        EXPECT_TRUE(local.completions.first().failed);
        EXPECT_EQ(local.completions.first().tag, QStringLiteral("upload"));
        EXPECT_FALSE(local.http.RequestError().isEmpty());
    }
    // Checked once after all four paths, since none of them may reach the server.
    EXPECT_TRUE(server.requests.isEmpty());
}

// A non-200 answer fails the upload, but its body is still delivered as text.
TEST_F(clsDownloadTest, UploadAnswerOtherThan200IsAFailureWithItsText)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("n.db"));
    ASSERT_TRUE(TestSupport::writeAll(path, "data"));
    // The body holds ISO-8859-1 bytes (0xE9), and the Content-Type header names that charset.
    server.setRoute("/upload.php", LoopbackHttpServer::Route{500, "Internal Server Error", "broken \xE9t\xE9",
                                                             {{"Content-Type", "text/plain; charset=iso-8859-1"}}, 0, 0,
                                                             false});
    client.http.UploadFiles({path}, link("/upload.php"), QString(), QStringLiteral("upload"));
    ASSERT_TRUE(client.waitForCompletion());
    ASSERT_EQ(client.completions.size(), 1);
    EXPECT_TRUE(client.completions.first().failed);
    // 0xE9 read as ISO-8859-1 becomes U+00E9, so the expected string holds only if the declared
    // charset is honoured rather than UTF-8.
    EXPECT_EQ(client.completions.first().data.text, QStringLiteral("broken \u00E9t\u00E9"))
        << "the answer is read in the character set it names";
    EXPECT_EQ(client.http.RequestError(), QStringLiteral("Internal Server Error"));
}

// A page fetched from the maker's site may move on the same site; anything else, and any redirect
// of an upload, ends the request without a word sent to the new address, and so does a loop. Each
// failure says what happened.
TEST_F(clsDownloadTest, RedirectsStayOnTheSiteAskedForAndNeverMoveAnUpload)
{
    // A second server on another port receives nothing unless a redirect crosses to it.
    LoopbackHttpServer otherPort;
    ASSERT_TRUE(otherPort.start());
    otherPort.setRoute("/elsewhere", page("ok\t66\t"));
    // The main server also serves "/elsewhere", so a redirect to localhost or https on the same
    // port would succeed if it were followed; the expected paths show that it is not.
    server.setRoute("/elsewhere", page("ok\t66\t"));
    server.setRoute("/target", page("ok\t67\t"));
    const QString port = QString::number(server.serverPort());
    const QString sameSite = link("/target");
    const QString otherHost = QStringLiteral("http://localhost:%1/elsewhere").arg(port);
    const QString otherScheme = QStringLiteral("https://127.0.0.1:%1/elsewhere").arg(port);
    const QString elsewhere = otherPort.url(QStringLiteral("/elsewhere")).toString();
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("n.db"));
    ASSERT_TRUE(TestSupport::writeAll(file, "encrypted"));
    const QString moved = QStringLiteral("The server sent the request to another address");
    const QString loop = QStringLiteral("The server redirects the request in a loop or too many times");

    const struct {
        const char *name;
        bool upload;
        int status;
        QString location;
        QString error; // empty: followed
        QList<QByteArray> paths; // empty: no more than the first and four redirects
    } cases[] = {
        {"page moved on the same site", false, 302, sameSite, {}, {"/start", "/target"}},
        {"page moved to another host", false, 302, otherHost, moved, {"/start"}},
        {"page moved to another port", false, 301, elsewhere, moved, {"/start"}},
        {"page moved to another scheme", false, 307, otherScheme, moved, {"/start"}},
        {"page moved to itself", false, 302, link("/start"), loop, {"/start"}},
        {"page moved to itself keeping the method", false, 308, link("/start"), loop, {"/start"}},
        {"page moved round two addresses", false, 301, link("/back"), loop, {"/start", "/back"}},
        {"page moved on and on", false, 302, link("/on1"), loop, {}},
        {"upload sent on to another host", true, 307, otherHost, moved, {"/start"}},
        {"upload turned into a GET", true, 302, sameSite, moved, {"/start"}},
        {"upload sent on on the same site", true, 307, sameSite, moved, {"/start"}},
        {"upload moved for good on the same site", true, 308, sameSite, moved, {"/start"}},
    };
    // "/back" redirects to "/start", so when "/start" points at "/back" the two form a two-step
    // loop.
    LoopbackHttpServer::Route back;
    back.status = 302;
    back.reason = "Found";
    back.headers = {{"Location", "/start"}};
    server.setRoute("/back", back);
    // Builds a chain "/on1" to "/on13", where each step redirects to the next. It is longer than
    // the allowed number of redirects, so the chain must end with the loop error.
    for (int step = 1; step <= 12; ++step) {
        LoopbackHttpServer::Route on = back;
        on.headers = {{"Location", "/on" + QByteArray::number(step + 1)}};
        server.setRoute("/on" + QByteArray::number(step), on);
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both servers' logs are cleared, since they are shared across cases.
        server.requests.clear();
        otherPort.requests.clear();
        LoopbackHttpServer::Route start;
        start.status = c.status;
        start.reason = "Moved";
        start.headers = {{"Location", c.location.toLatin1()}};
        // "/start" is replaced for each case with that case's status and Location.
        server.setRoute("/start", start);
        Client local;
        if (c.upload)
            local.http.UploadFiles({file}, link("/start"), QString(), QStringLiteral("upload"));
        else
            local.http.Download({link("/start")}, QStringLiteral("download"));
        ASSERT_TRUE(local.waitForCompletion());
        ASSERT_EQ(local.completions.size(), 1);
        const Completion &done = local.completions.first();
        EXPECT_EQ(done.failed, !c.error.isEmpty());
        EXPECT_EQ(local.http.RequestError(), c.error);
        if (c.paths.isEmpty()) {
            // For the chain case, at most the first request and four redirects may reach the
            // server.
            EXPECT_LE(server.paths().size(), 5);
        } else {
            EXPECT_EQ(server.paths(), c.paths) << "nothing reaches an address refused";
        }
        // No case, followed or refused, may send anything to the other port.
        EXPECT_TRUE(otherPort.requests.isEmpty());
        if (c.error.isEmpty()) {
            EXPECT_EQ(done.data.bodies, QList<QByteArray>{"ok\t67\t"});
        } else {
            EXPECT_TRUE(done.data.bodies.isEmpty());
            // A refused redirect leaves both the download bodies and the upload text empty.
            EXPECT_TRUE(done.data.text.isEmpty());
        }
    }
}

// Every answer is bounded in size and time, for the version file and for the upload's answer
// alike: once the upload's body is out, its answer has no more time than a download's. Passing a
// bound ends the request as a failure that says what happened. A head that never ends is refused
// once it passes the bound, long before any time limit, having taken little from the server.
TEST_F(clsDownloadTest, AnswersOutOfBoundsFail)
{
    // 64 KiB plus one byte, just past the answer size bound.
    const QByteArray tooLarge(64 * 1024 + 1, 'x');
    LoopbackHttpServer::Route declaredTooLarge = page(tooLarge);
    LoopbackHttpServer::Route streamedTooLarge = page(tooLarge);
    // As a negative length, -2 is given to streamedTooLarge here and to closeDelimited below, the
    // two routes that close after the body, so their size is learned only by counting.
    streamedTooLarge.declaredLength = -2;
    streamedTooLarge.closeAfterBody = true;
    // Within the bounds: an answer whose head and body come close to the largest size, and one that
    // ends with the connection.
    LoopbackHttpServer::Route largest = page(QByteArray(64 * 1024 - 100, 'y'));
    // 65,436 body bytes, which must still pass.
    LoopbackHttpServer::Route closeDelimited = page("ok\t1\t");
    closeDelimited.declaredLength = -2;
    closeDelimited.closeAfterBody = true;
    // A byte every 40 ms: never silent for long, but never done within the whole time allowed.
    LoopbackHttpServer::Route trickle = page(QByteArray(40, 't'));
    trickle.chunkSize = 1;
    trickle.chunkDelayMs = 40;
    // Half the answer, then silence.
    LoopbackHttpServer::Route stalled = page(QByteArray(20, 's'));
    stalled.chunkSize = 10;
    // Ten bytes, then a 3000 ms gap that passes idleMs 200 long before the rest would come.
    stalled.chunkDelayMs = 3000;
    LoopbackHttpServer::Route truncated = page("ok\t17\t");
    // The head declares 100 bytes but the connection closes after six, so the answer is
    // incomplete.
    truncated.declaredLength = 100;
    truncated.closeAfterBody = true;
    LoopbackHttpServer::Route silent;
    silent.silent = true;
    // A small body after a head that alone passes the bound.
    LoopbackHttpServer::Route largeHead = page("ok");
    // 60 lines of more than 1100 bytes each add over 66,000 bytes, past the 65,536-byte bound,
    // before the small body.
    for (int line = 0; line < 60; ++line)
        largeHead.headers.append({"X-Filler-" + QByteArray::number(line), QByteArray(1100, 'h')});
    LoopbackHttpServer::Route endlessHeaders;
    endlessHeaders.endlessHeaders = true;
    server.setRoute("/declared", declaredTooLarge);
    server.setRoute("/streamed", streamedTooLarge);
    server.setRoute("/largest", largest);
    server.setRoute("/closed", closeDelimited);
    server.setRoute("/trickle", trickle);
    server.setRoute("/stalled", stalled);
    server.setRoute("/truncated", truncated);
    server.setRoute("/silent", silent);
    server.setRoute("/large-head", largeHead);
    server.setRoute("/endless-headers", endlessHeaders);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("n.db"));
    ASSERT_TRUE(TestSupport::writeAll(file, "encrypted"));
    const QString tooLargeText = QStringLiteral("The answer is too large");
    const QString timedOut = QStringLiteral("The connection timed out");

    const struct {
        const char *path;
        QString error; // empty: completes; "*": any error text
        qint64 length;  // of the answer that completes
        // Defaults used by every row except "/endless-headers", which overrides both.
        int idleMs = 200; // the longest silence and the whole time allowed
        int totalMs = 400;
    } answers[] = {
        {"/declared", tooLargeText, 0},  {"/streamed", tooLargeText, 0}, {"/largest", {}, 64 * 1024 - 100},
        {"/closed", {}, 5},              {"/trickle", timedOut, 0},      {"/stalled", timedOut, 0},
        {"/truncated", QStringLiteral("*"), 0}, {"/silent", timedOut, 0},
        {"/large-head", tooLargeText, 0},
        // Given far more time than the wait for the completion: only the bound can end it.
        {"/endless-headers", tooLargeText, 0, 60000, 60000},
    };
    int reached = 0;
    for (const bool upload : {false, true}) {
        for (const auto &c : answers) {
            SCOPED_TRACE(std::string(upload ? "upload " : "download ") + c.path);
            // Reset per case, so the check below measures only what this request drew from the
            // server.
            server.endlessHeaderBytes = 0;
            Client local;
            local.http.DownloadLimits.idleMs = c.idleMs;
            local.http.DownloadLimits.totalMs = c.totalMs;
            // Far more than the wait for the completion: only the download's limits can end it.
            local.http.UploadLimits.idleMs = 60000;
            local.http.UploadLimits.totalMs = 60000;
            if (upload)
                local.http.UploadFiles({file}, link(c.path), QString(), QStringLiteral("upload"));
            else
                local.http.Download({link(c.path)}, QStringLiteral("download"));
            ASSERT_TRUE(local.waitForCompletion());
            ASSERT_EQ(local.completions.size(), 1);
            const Completion &done = local.completions.first();
            // An upload's answer lands in text, and a download's in the first body; value(0) gives
            // an empty array when no body was kept.
            const qint64 received = upload ? done.data.text.size() : done.data.bodies.value(0).size();
            if (c.error.isEmpty()) {
                EXPECT_FALSE(done.failed) << local.http.RequestError().toStdString();
                EXPECT_EQ(received, c.length);
            } else {
                EXPECT_TRUE(done.failed);
                EXPECT_EQ(received, 0);
                if (c.error == QLatin1String("*")) {
                    EXPECT_FALSE(local.http.RequestError().isEmpty());
                } else {
                    EXPECT_EQ(local.http.RequestError(), c.error);
                }
            }
            // What the server wrote is what the client took, plus what the connection buffers.
            EXPECT_LT(server.endlessHeaderBytes, 4 * 1024 * 1024);
            ++reached;
        }
    }
    // 10 routes times 2 modes gives 20. An ASSERT failure returns from the test early, so this
    // count shows that every combination ran.
    EXPECT_EQ(reached, 20);
}

// Answers framed every way HTTP/1.1 allows are read whole; a malformed one, or one whose heads
// (interim answers and trailers included) pass the bound, fails and says so.
TEST_F(clsDownloadTest, AnswerFramings)
{
    const QString tooLarge = QStringLiteral("The answer is too large");
    const QString malformed = QStringLiteral("The server's answer is malformed");
    // Each filler line is 10 + 100 + 2 = 112 bytes.
    const QByteArray filler = "X-Filler: " + QByteArray(100, 'f') + "\r\n";
    QByteArray interimHeads;
    QByteArray longTrailer;
    // A head, and a head with its trailer, of exactly the bound and one byte more.
    const qint64 bound = 64 * 1024;
    const auto headOf = [&filler](qint64 size) {
        // start.size() is the status line, Content-Length and one filler line.
        const QByteArray start = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n" + filler;
        // The last header adds "X-Last: " (8 bytes) and the final CRLF CRLF (4 bytes) around its
        // value, so the whole head comes out at exactly size bytes.
        return start + "X-Last: " + QByteArray(size - start.size() - 8 - 4, 'l') + "\r\n\r\n";
    };
    const auto trailerTo = [](qint64 size) {
        const QByteArray head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
        // The 10 bytes of chunk framing "2\r\nok\r\n0\r\n" are not counted. The head, "X-T: " (5)
        // and the closing CRLF CRLF (4) add up to size, so the head and trailer together are
        // exactly the bound.
        return head + "2\r\nok\r\n0\r\nX-T: " + QByteArray(size - head.size() - 5 - 4, 't') + "\r\n\r\n";
    };
    // 700 interim heads of 23 + 112 + 2 = 137 bytes each come to 95,900 bytes, and 700 trailer
    // lines to 78,400. Each part is small, but together they pass the 65,536-byte bound.
    for (int i = 0; i < 700; ++i) {
        interimHeads += "HTTP/1.1 100 Continue\r\n" + filler + "\r\n";
        longTrailer += filler;
    }
    const struct {
        const char *name;
        QByteArray raw;
        bool close;
        QString error; // empty: completes with body
        QByteArray body;
    } cases[] = {
        {"chunks with an extension and a trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6;x=1\r\n world\r\n0\r\nX-T: 1\r\n\r\n",
         false, {}, "hello world"},
        {"an interim answer before the real one",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", false, {}, "ok"},
        {"lines ended by LF alone", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok", false, {}, "ok"},
        {"a body ended by the connection", "HTTP/1.1 200 OK\r\n\r\nto the end", true, {}, "to the end"},
        {"a status that is no status", "HTTP/1.1 2000 OK\r\nContent-Length: 0\r\n\r\n", false, malformed, {}},
        {"not HTTP at all", "SSH-2.0-OpenSSH\r\n\r\n", false, malformed, {}},
        {"a length that is no number", "HTTP/1.1 200 OK\r\nContent-Length: 2x\r\n\r\nok", false, malformed, {}},
        {"a chunk size that is no number", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false,
         malformed, {}},
        {"chunks cut off", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\ncut", true,
         QStringLiteral("The connection closed before the answer was complete"), {}},
        {"interim answers past the bound together", interimHeads + "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
         false, tooLarge, {}},
        {"a trailer past the bound",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n" + longTrailer + "\r\n", false,
         tooLarge, {}},
        {"a head of exactly the bound", headOf(bound), false, {}, ""},
        {"a head one byte past the bound", headOf(bound + 1), false, tooLarge, {}},
        {"a head and trailer of exactly the bound", trailerTo(bound), false, {}, "ok"},
        {"a head and trailer one byte past the bound", trailerTo(bound + 1), false, tooLarge, {}},
    };
    // Each case replaces "/framed" with raw bytes sent as they stand, so the client's parser sees
    // exactly the framing given.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer::Route route;
        route.raw = c.raw;
        route.closeAfterBody = c.close;
        server.setRoute("/framed", route);
        Client local;
        local.http.Download({link("/framed")}, QStringLiteral("download"));
        ASSERT_TRUE(local.waitForCompletion());
        ASSERT_EQ(local.completions.size(), 1);
        const Completion &done = local.completions.first();
        EXPECT_EQ(done.failed, !c.error.isEmpty());
        EXPECT_EQ(local.http.RequestError(), c.error);
        // A success yields exactly one body, possibly empty; a failure keeps none.
        EXPECT_EQ(done.data.bodies, c.error.isEmpty() ? QList<QByteArray>{c.body} : QList<QByteArray>{});
    }
}

// A server that takes the upload and drops the connection without an answer gets it once: the
// client must not send the database again on a new connection.
TEST_F(clsDownloadTest, AnUploadIsSentOnceWhenTheConnectionDrops)
{
    LoopbackHttpServer::Route dropped;
    dropped.drop = true;
    server.setRoute("/upload.php", dropped);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("n.db"));
    // 100,000 bytes, so the request body is not trivially small when the server drops the
    // connection.
    ASSERT_TRUE(TestSupport::writeAll(file, QByteArray(100000, 'e')));
    client.http.UploadFiles({file}, link("/upload.php"), QString(), QStringLiteral("upload"));
    ASSERT_TRUE(client.waitForCompletion());
    // Waits a further 300 ms so that a resend on a new connection would be logged before the paths
    // are checked.
    TestSupport::waitUntil([] { return false; }, 300);
    ASSERT_EQ(client.completions.size(), 1);
    EXPECT_TRUE(client.completions.first().failed);
    EXPECT_EQ(client.http.RequestError(), QStringLiteral("The connection closed before the server answered"));
    EXPECT_EQ(server.paths(), QList<QByteArray>{"/upload.php"});
}

// A server may answer an upload before taking its body and then reset the connection. What it
// answered is told, over https as over http: the redirect is named, a refusal gives its reason.
TEST_F(clsDownloadTest, AnAnswerBeforeAResetIsToldOverHttpAndHttps)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("n.db"));
    // 4 MiB is large enough that the server can answer and reset before the body has all been
    // sent.
    ASSERT_TRUE(TestSupport::writeAll(file, QByteArray(4 * 1024 * 1024, 'e')));
    LoopbackHttpServer::Route redirect;
    redirect.status = 307;
    redirect.reason = "Temporary Redirect";
    redirect.headers = {{"Location", "/elsewhere.php"}};
    redirect.answerThenReset = true;
    LoopbackHttpServer::Route refused;
    refused.status = 413;
    refused.reason = "Payload Too Large";
    refused.body = "too large";
    refused.answerThenReset = true;
    const struct {
        const char *name;
        LoopbackHttpServer::Route route;
        QString error;
    } cases[] = {
        {"redirect", redirect, QStringLiteral("The server sent the request to another address")},
        {"refusal", refused, QStringLiteral("Payload Too Large")},
    };
    // Both kinds are run so that the answer read before the reset is reported the same way over
    // TLS.
    for (const auto kind : {LoopbackHttpServer::Kind::Plain, LoopbackHttpServer::Kind::Tls}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(kind == LoopbackHttpServer::Kind::Plain ? "http " : "https ") + c.name);
            // A fresh server per case, so each path log holds only that case's single upload.
            LoopbackHttpServer site(kind);
            ASSERT_TRUE(site.start());
            site.setRoute("/upload.php", c.route);
            Client local;
            local.http.UploadFiles({file}, site.url(QStringLiteral("/upload.php")).toString(), QString(),
                                   QStringLiteral("upload"));
            ASSERT_TRUE(local.waitForCompletion());
            ASSERT_EQ(local.completions.size(), 1);
            EXPECT_TRUE(local.completions.first().failed);
            EXPECT_EQ(local.http.RequestError().toStdString(), c.error.toStdString());
            EXPECT_EQ(site.paths(), QList<QByteArray>{"/upload.php"});
        }
    }
}

TEST_F(clsDownloadTest, ProxyMatrix)
{
    LoopbackHttpServer origin;
    ASSERT_TRUE(origin.start());
    origin.setRoute("/version.html", page("direct"));
    // The Proxy-Authorization value expected when the proxy demands a login: "Basic " and the
    // base64 of login:password.
    const QByteArray basic = "Basic " + QByteArray("jane:s3cret").toBase64();

    struct Case {
        const char *name;
        bool proxy;
        QString login, password;
        bool serverWantsLogin;
        QString address;
        // The proxy sees the full absolute address as the request target, while a direct request
        // carries only the path.
        QByteArray expectedTarget; // the target the proxy saw; empty: the request went direct
        QByteArray expectedBody;
    };
    const Case cases[] = {
        {"proxy with login sends the credentials", true, QStringLiteral("jane"), QStringLiteral("s3cret"), true,
         QStringLiteral("http://korvanlet.example/version.html"), "http://korvanlet.example/version.html",
         "version: 9.9.9"},
        {"proxy without login sends none", true, QString(), QString(), false,
         QStringLiteral("http://korvanlet.example/version.html"), "http://korvanlet.example/version.html",
         "version: 9.9.9"},
        {"no proxy: a login is not used", false, QStringLiteral("jane"), QStringLiteral("s3cret"), false,
         origin.url(QStringLiteral("/version.html")).toString(), QByteArray(), "direct"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer proxy;
        ASSERT_TRUE(proxy.start());
        proxy.setRoute("/version.html", page("version: 9.9.9"));
        // Only the first case makes the proxy demand credentials; in the second the client has
        // none to send.
        if (c.serverWantsLogin)
            proxy.requireProxyLogin("jane", "s3cret");
        // The origin is shared across cases, so its log is cleared before each one.
        origin.requests.clear();
        Client local;
        local.http.Proxy = c.proxy;
        local.http.ProxyServer = QStringLiteral("127.0.0.1");
        local.http.ProxyPort = QString::number(proxy.serverPort());
        local.http.ProxyLogin = c.login;
        local.http.ProxyPass = c.password;
        local.http.Download({c.address}, QStringLiteral("download"));
        ASSERT_TRUE(local.waitForCompletion());
        ASSERT_EQ(local.completions.size(), 1);
        EXPECT_FALSE(local.completions.first().failed) << local.http.RequestError().toStdString();
        EXPECT_EQ(local.completions.first().data.bodies, QList<QByteArray>{c.expectedBody});

        // The request is checked where it should have gone: at the origin when no proxy is used,
        // otherwise at the proxy.
        const QList<LoopbackHttpServer::Request> &seen = c.expectedTarget.isEmpty() ? origin.requests : proxy.requests;
        ASSERT_FALSE(seen.isEmpty());
        const LoopbackHttpServer::Request &last = seen.last();
        EXPECT_EQ(last.target, c.expectedTarget.isEmpty() ? QByteArray("/version.html") : c.expectedTarget);
        // Credentials are expected only when the proxy asked for them, and never on a direct
        // request, even when a login is configured.
        EXPECT_EQ(last.header("Proxy-Authorization"), c.serverWantsLogin ? basic : QByteArray());
        if (c.expectedTarget.isEmpty()) {
            EXPECT_TRUE(proxy.requests.isEmpty());
        }
    }
}

TEST_F(clsDownloadTest, HttpsThroughAProxyTunnelWithLogin)
{
    LoopbackHttpServer proxy;
    ASSERT_TRUE(proxy.start());
    proxy.requireProxyLogin("jane", "s3cret");
    proxy.setRoute("/version.html", page("tunnelled"));
    client.http.Proxy = true;
    client.http.ProxyServer = QStringLiteral("127.0.0.1");
    client.http.ProxyPort = QString::number(proxy.serverPort());
    client.http.ProxyLogin = QStringLiteral("jane");
    client.http.ProxyPass = QStringLiteral("s3cret");
    // Port 1 on localhost is never contacted directly; the address reaches the page only through
    // the proxy's CONNECT tunnel.
    client.http.Download({QStringLiteral("https://localhost:1/version.html")});
    ASSERT_TRUE(client.waitForCompletion());
    ASSERT_EQ(client.completions.size(), 1);
    EXPECT_FALSE(client.completions.first().failed) << client.http.RequestError().toStdString();
    EXPECT_EQ(client.completions.first().data.bodies, QList<QByteArray>{"tunnelled"});
    // Earlier requests may come first, so only the last two are checked: the CONNECT, then the
    // request inside the tunnel.
    ASSERT_GE(proxy.requests.size(), 2);
    EXPECT_EQ(proxy.requests.at(proxy.requests.size() - 2).method, "CONNECT");
    EXPECT_EQ(proxy.requests.at(proxy.requests.size() - 2).header("Proxy-Authorization"),
              "Basic " + QByteArray("jane:s3cret").toBase64());
    // The final request arrived through the tunnel, with only the path as its target.
    EXPECT_TRUE(proxy.requests.last().tunnelled);
    EXPECT_EQ(proxy.requests.last().target, "/version.html");
}

TEST_F(clsDownloadTest, CertificatesAreVerified)
{
    // The same page is served by a Tls server and a SelfSignedTls server; only the first handshake
    // may succeed.
    LoopbackHttpServer trusted(LoopbackHttpServer::Kind::Tls);
    LoopbackHttpServer selfSigned(LoopbackHttpServer::Kind::SelfSignedTls);
    ASSERT_TRUE(trusted.start());
    ASSERT_TRUE(selfSigned.start());
    trusted.setRoute("/version.html", page("secure"));
    selfSigned.setRoute("/version.html", page("forged"));

    client.http.Download({trusted.url(QStringLiteral("/version.html")).toString()});
    ASSERT_TRUE(client.waitForCompletion());
    ASSERT_EQ(client.completions.size(), 1);
    EXPECT_FALSE(client.completions.first().failed) << client.http.RequestError().toStdString();
    EXPECT_EQ(client.completions.first().data.bodies, QList<QByteArray>{"secure"});

    Client refused;
    refused.http.Download({selfSigned.url(QStringLiteral("/version.html")).toString()});
    ASSERT_TRUE(refused.waitForCompletion());
    ASSERT_EQ(refused.completions.size(), 1);
    EXPECT_TRUE(refused.completions.first().failed);
    EXPECT_TRUE(refused.completions.first().data.bodies.isEmpty());
    EXPECT_FALSE(refused.http.RequestError().isEmpty());
    // A failed handshake means no HTTP request ever reaches the self-signed server.
    EXPECT_TRUE(selfSigned.requests.isEmpty()) << "no request crosses a refused handshake";
}

} // namespace
