#include "tools/clsDownload.h"
#include "foundation/SettingKeys.h"

#include "foundation/Ansi.h"
#include "foundation/VbConv.h"
#include "foundation/api_paths.h"
#include "foundation/mdlINI.h"
#include "tools/SiteLink.h"

#include <QAuthenticator>
#include <QFile>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

QByteArray crlf()
{
    return QByteArrayLiteral("\r\n");
}

// A file name inside a quoted header parameter: quotes, CR and LF are percent-encoded (as form
// fields encode them) so that no name can end the parameter or the header line.
QByteArray quotedParameter(const QString &text)
{
    QByteArray bytes = Ansi::toAnsi(text);
    bytes.replace('"', "%22");
    bytes.replace('\r', "%0D");
    bytes.replace('\n', "%0A");
    return bytes;
}

// The answer as text, in the character set its Content-Type names; UTF-8 otherwise.
QString answerText(const QNetworkReply &reply, const QByteArray &body)
{
    const QByteArray type = reply.header(QNetworkRequest::ContentTypeHeader).toByteArray();
    const qsizetype at = type.toLower().indexOf("charset=");
    if (at >= 0) {
        QByteArray charset = type.mid(at + 8);
        const qsizetype end = charset.indexOf(';');
        charset = (end < 0 ? charset : charset.left(end)).trimmed();
        charset.replace('"', QByteArray());
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

// Failures of the transport rather than answers of the server: no answer, or only part of one
// (a connection closed early, a re-send refused, a malformed answer).
bool transportFailure(QNetworkReply::NetworkError error)
{
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
           || error == QNetworkReply::ContentReSendError || error == QNetworkReply::ProtocolFailure;
}

// An upload body that cannot be rewound: after a dropped connection the network layer cannot
// send the upload again (it would reach the server twice) and fails the request instead.
class OneShotBody : public QIODevice {
public:
    OneShotBody(QByteArray data, QObject *parent) : QIODevice(parent), m_data(std::move(data))
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return m_data.size() - m_at + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = std::min(maxSize, qint64(m_data.size()) - m_at);
        if (count <= 0)
            return -1;
        std::memcpy(data, m_data.constData() + m_at, size_t(count));
        m_at += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_at = 0;
};

const QString TooLarge = QStringLiteral("The answer is too large");
const QString Redirected = QStringLiteral("The server sent the request to another address");
const QString RedirectLoop = QStringLiteral("The server redirects the request in a loop or too many times");

// Redirects followed for one address: the version file moves once or twice at most.
constexpr int MaxRedirects = 4;

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

clsDownload::clsDownload(QObject *parent) : QObject(parent)
{
    for (QTimer *timer : {&m_silenceTimer, &m_totalTimer}) {
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, &clsDownload::onTimeout);
    }
}

clsDownload::~clsDownload()
{
    dropReply();
}

void clsDownload::ReadProxySettings()
{
    const SettingsDictionary &settings = mdlINI::Settings();
    Proxy = VbConv::ReadBool(settings.text(Setting::Proxy));
    ProxyServer = settings.text(Setting::ProxyServer);
    ProxyPort = settings.text(Setting::ProxyPort);
    ProxyLogin = settings.text(Setting::ProxyLogin);
    ProxyPass = settings.text(Setting::ProxyPassword);
}

void clsDownload::createManager()
{
    dropReply();
    // The old manager may be the sender of the signal being handled: it goes once that returns.
    if (m_manager != nullptr)
        m_manager->deleteLater();
    m_manager = new QNetworkAccessManager(this);
    if (Proxy) {
        QNetworkProxy proxy(QNetworkProxy::HttpProxy, ProxyServer.trimmed(), ProxyPort.trimmed().toUShort());
        if (!ProxyLogin.isEmpty() || !ProxyPass.isEmpty()) {
            proxy.setUser(ProxyLogin);
            proxy.setPassword(ProxyPass);
        }
        m_manager->setProxy(proxy);
    } else {
        QNetworkProxyFactory::setUseSystemConfiguration(true);
    }
    // The login is offered once per request: a proxy that refuses it ends the request.
    connect(m_manager, &QNetworkAccessManager::proxyAuthenticationRequired, this,
            [this](const QNetworkProxy &, QAuthenticator *authenticator) {
                if (!Proxy || m_proxyCredentialsGiven || (ProxyLogin.isEmpty() && ProxyPass.isEmpty()))
                    return;
                m_proxyCredentialsGiven = true;
                authenticator->setUser(ProxyLogin);
                authenticator->setPassword(ProxyPass);
            });
}

void clsDownload::Download(const QStringList &Links, const QString &tag, qint64 size)
{
    createManager();
    m_links = Links;
    m_error.clear();
    m_tag = tag;
    m_loaded = 0;
    m_size = size;
    m_results = HttpData();
    m_results.bodies = QList<QByteArray>(m_links.size());
    m_current = 1;
    emit Progress(0);
    fetchCurrent();
}

void clsDownload::fetchCurrent()
{
    if (m_current > RequestItems()) {
        // An empty batch has nothing to wait for; it completes from the event loop all the same.
        QTimer::singleShot(0, this, [this] { emit Complete(m_results, false, m_tag); });
        return;
    }
    QNetworkRequest request(QUrl(m_links.at(m_current - 1)));
    send(request, nullptr);
}

// The form field of each part is named after its file, as the backup server reads it; FilesField
// names nothing.
void clsDownload::UploadFiles(const QStringList &Files, const QString &strURL,
                              [[maybe_unused]] const QString &FilesField, const QString &tag)
{
    createManager();
    m_links.clear();
    m_current = 0;
    m_error.clear();
    m_tag = tag;
    m_loaded = 0;
    m_size = 0;
    m_results = HttpData();

    QStringList names;
    QList<QByteArray> contents;
    for (const QString &path : Files) {
        QFile file;
        // An empty part would be taken for a backup of nothing: refuse to send it.
        const bool opened = api::OpenRegularFile(file, path);
        if (!opened || file.size() == 0) {
            m_error = opened ? QStringLiteral("The file is empty: %1").arg(path)
                             : QStringLiteral("The file cannot be read: %1").arg(path);
            QTimer::singleShot(0, this, [this] { emit Complete(m_results, true, m_tag); });
            return;
        }
        names.append(api::GetFileNamePart(path));
        contents.append(file.readAll());
    }

    QNetworkRequest request{QUrl(strURL)};
    request.setRawHeader("Content-Type", QByteArrayLiteral("multipart/form-data; boundary=") + Boundary);
    const QByteArray body = MultipartBody(names, contents);
    send(request, &body);
}

QByteArray clsDownload::MultipartBody(const QStringList &fileNames, const QList<QByteArray> &contents)
{
    const QByteArray delimiter = QByteArrayLiteral("--") + Boundary;
    QByteArray body = delimiter;
    for (qsizetype i = 0; i < fileNames.size(); ++i) {
        QString field = fileNames.at(i);
        field.replace(QLatin1Char('.'), QLatin1Char('*'));
        body += crlf();
        body += "Content-Disposition: form-data; name=\"" + quotedParameter(field) + "\"; filename=\""
                + quotedParameter(fileNames.at(i)) + "\" ";
        body += crlf();
        body += "Content-type: application/octet-stream";
        body += crlf() + crlf();
        body += contents.value(i);
        body += crlf();
        if (i + 1 < fileNames.size())
            body += delimiter;
    }
    body += delimiter + "--";
    return body;
}

void clsDownload::send(QNetworkRequest request, const QByteArray *body)
{
    dropReply();
    // HTTP/1.1 carries the status text that RequestError reports.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Every redirect is vetted in onRedirected before it is followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    m_origin = request.url();
    m_visited = {m_origin};
    m_bodySent = false;
    m_headBytes = 0;
    m_body.clear();
    m_proxyCredentialsGiven = false;
    if (body != nullptr) {
        // Sent straight from a device that cannot be rewound: never a second time.
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        request.setHeader(QNetworkRequest::ContentLengthHeader, body->size());
        auto *device = new OneShotBody(*body, this);
        m_reply = m_manager->post(request, device);
        device->setParent(m_reply);
    } else {
        m_reply = m_manager->get(request);
    }
    // Qt keeps no more of the answer than may be accepted before it is read here.
    m_reply->setReadBufferSize(limits().maxReplyBytes + 1);
    connect(m_reply, &QNetworkReply::readyRead, this, &clsDownload::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &clsDownload::onFinished);
    connect(m_reply, &QNetworkReply::redirected, this, &clsDownload::onRedirected);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &clsDownload::onMetaData);
    connect(m_reply, &QNetworkReply::requestSent, this, &clsDownload::onActivity);
    connect(m_reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
        if (sent <= 0)
            return;
        if (sent < total || m_bodySent) {
            onActivity();
            return;
        }
        // The whole body is out: the answer has the time and silence a download has.
        m_bodySent = true;
        m_silenceTimer.start(limits().idleMs);
        m_totalTimer.start(limits().totalMs);
    });
    m_silenceTimer.start(limits().connectMs);
    m_totalTimer.start(limits().totalMs);
}

void clsDownload::onActivity()
{
    m_silenceTimer.start(limits().idleMs);
}

void clsDownload::onMetaData()
{
    onActivity();
    // The head counts towards the answer's size: the status line and each header line.
    m_headBytes = m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray().size() + 15;
    for (const QNetworkReply::RawHeaderPair &header : m_reply->rawHeaderPairs())
        m_headBytes += header.first.size() + header.second.size() + 4;
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (m_headBytes > limits().maxReplyBytes
        || (length.isValid() && length.toLongLong() > limits().maxReplyBytes - m_headBytes))
        transportError(TooLarge);
}

void clsDownload::onReadyRead()
{
    onActivity();
    if (m_headBytes + m_body.size() + m_reply->bytesAvailable() > limits().maxReplyBytes) {
        transportError(TooLarge);
        return;
    }
    const QByteArray chunk = m_reply->readAll();
    m_body += chunk;
    if (m_size <= 0)
        return;
    m_loaded += chunk.size();
    const double percent = std::nearbyint(static_cast<double>(m_loaded) * 100.0 / static_cast<double>(m_size));
    emit Progress(static_cast<int>(std::clamp(percent, 0.0, 100.0)));
}

void clsDownload::onRedirected(const QUrl &target)
{
    // An upload goes only to the address asked for; a download stays on the site asked, so that
    // neither the database nor the answer can come from elsewhere.
    const QUrl next = m_origin.resolved(target);
    if (uploading() || !IsOnSite(next, m_origin)) {
        transportError(Redirected);
        return;
    }
    if (m_visited.contains(next) || m_visited.size() > MaxRedirects) {
        transportError(RedirectLoop);
        return;
    }
    m_visited.append(next);
    m_headBytes = 0;
    m_body.clear();
    emit m_reply->redirectAllowed();
}

void clsDownload::onFinished()
{
    QNetworkReply *reply = m_reply;
    if (reply->bytesAvailable() > 0) {
        onReadyRead();
        if (m_reply == nullptr)
            return;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply->error() == QNetworkReply::ContentReSendError) {
        // The network layer refuses to send an upload again, after a redirect that keeps the
        // method (307, 308) or after a dropped connection.
        transportError(isRedirect(status.toInt()) ? Redirected
                                                  : QStringLiteral("The connection closed before the server answered"));
        return;
    }
    if (!status.isValid() || transportFailure(reply->error())) {
        transportError(reply->errorString());
        return;
    }
    if (status.toInt() < 200 && m_visited.size() > 1) {
        // The network layer ends some chains of redirects with no final answer at all.
        transportError(RedirectLoop);
        return;
    }
    const bool failed = status.toInt() != 200;
    if (failed) {
        m_error = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        if (m_error.isEmpty())
            m_error = QStringLiteral("HTTP %1").arg(status.toInt());
    }
    if (uploading())
        m_results.text = answerText(*reply, m_body);
    else
        m_results.bodies[m_current - 1] = m_body;
    m_body.clear();
    dropReply();

    if (uploading() || m_current >= RequestItems()) {
        emit Complete(m_results, failed, m_tag);
        return;
    }
    ++m_current;
    fetchCurrent();
}

void clsDownload::onTimeout()
{
    if (m_reply != nullptr)
        transportError(QStringLiteral("The connection timed out"));
}

void clsDownload::transportError(const QString &description)
{
    dropReply();
    m_error = description;
    m_body.clear();
    emit Complete(HttpData(), true, m_tag);
}

void clsDownload::dropReply()
{
    m_silenceTimer.stop();
    m_totalTimer.stop();
    if (m_reply == nullptr)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    // Disconnected first: an aborted request reports nothing.
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}
