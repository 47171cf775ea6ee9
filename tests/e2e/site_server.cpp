// A helper of the end-to-end tests: the maker's site on a loopback HTTPS server with the test
// certificate. Usage: e2e_site FOLDER [--snapshot FILE] [--proxy] [PATH ANSWER]...
// Each PATH is answered with its ANSWER, anything else with 404. The server writes its port into
// FOLDER/port once it listens, and records every request as it arrives: a line "METHOD TARGET" in
// FOLDER/requests, its head and body in FOLDER/N.head and FOLDER/N.body (N counts from 1) and,
// with --snapshot, a copy of FILE as it is at that moment in FOLDER/N.snapshot, taken before the
// request is answered. With --proxy, an HTTP proxy listens beside it (its port in
// FOLDER/proxy-port): a CONNECT is recorded as its line only, and the tunnel it opens ends at a
// site with the same answers and the same records, so a test sees what went through the proxy.
#include "common/LoopbackHttpServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>

using TestSupport::LoopbackHttpServer;

namespace {

bool writeFile(const QString &path, const QByteArray &bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile file(path);
    return file.open(mode) && file.write(bytes) == bytes.size();
}

// Written whole under its final name, so that a reader never sees half of it.
bool publish(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fputs("usage: e2e_site FOLDER [--snapshot FILE] [PATH ANSWER]...\n", stderr);
        return 2;
    }
    const QDir folder(arguments.takeFirst());
    QString snapshotOf;
    if (arguments.value(0) == QLatin1String("--snapshot") && arguments.size() >= 2) {
        snapshotOf = arguments.at(1);
        arguments = arguments.mid(2);
    }
    const bool withProxy = arguments.value(0) == QLatin1String("--proxy");
    if (withProxy)
        arguments.removeFirst();
    if (arguments.size() % 2 != 0) {
        std::fputs("every PATH needs its ANSWER\n", stderr);
        return 2;
    }

    LoopbackHttpServer server(LoopbackHttpServer::Kind::Tls);
    LoopbackHttpServer proxy(LoopbackHttpServer::Kind::Plain);
    for (qsizetype i = 0; i < arguments.size(); i += 2) {
        LoopbackHttpServer::Route route;
        route.body = arguments.at(i + 1).toUtf8();
        server.setRoute(arguments.at(i).toUtf8(), route);
        proxy.setRoute(arguments.at(i).toUtf8(), route);
    }
    int numbered = 0;
    const auto record = [&](const LoopbackHttpServer::Request &request) {
        bool recorded = true;
        if (request.method != "CONNECT") {
            const QString name = folder.filePath(QString::number(++numbered));
            recorded = snapshotOf.isEmpty() || QFile::copy(snapshotOf, name + QStringLiteral(".snapshot"));
            recorded = writeFile(name + QStringLiteral(".head"), request.head) && recorded;
            recorded = writeFile(name + QStringLiteral(".body"), request.body) && recorded;
        }
        // The line comes last: once it is there, the request's files are complete.
        recorded = writeFile(folder.filePath(QStringLiteral("requests")), request.method + ' ' + request.target + '\n',
                             QIODevice::WriteOnly | QIODevice::Append)
                   && recorded;
        if (!recorded)
            std::fputs("a request could not be recorded\n", stderr);
    };
    QObject::connect(&server, &LoopbackHttpServer::requestReceived, &server, record);
    QObject::connect(&proxy, &LoopbackHttpServer::requestReceived, &proxy, record);
    if (withProxy
        && (!proxy.start()
            || !publish(folder.filePath(QStringLiteral("proxy-port")), QByteArray::number(proxy.serverPort())))) {
        std::fputs("the proxy could not start\n", stderr);
        return 1;
    }
    if (!server.start() || !publish(folder.filePath(QStringLiteral("port")), QByteArray::number(server.serverPort()))) {
        std::fputs("the server could not start\n", stderr);
        return 1;
    }
    return QCoreApplication::exec();
}
