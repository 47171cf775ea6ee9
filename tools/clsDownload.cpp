#include "tools/clsDownload.h"
#include "foundation/SettingKeys.h"

#include "foundation/Ansi.h"
#include "foundation/VbConv.h"
#include "foundation/api_paths.h"
#include "foundation/mdlINI.h"
#include "tools/HttpExchange.h"
#include "tools/SiteLink.h"

#include <QAuthenticator>
#include <QFile>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <cmath>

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
QString answerText(const QByteArray &type, const QByteArray &body)
{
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

const QString &TooLarge = HttpExchange::tooLargeText();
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

QNetworkProxy clsDownload::proxyFor(const QUrl &url) const
{
    if (Proxy) {
        QNetworkProxy proxy(QNetworkProxy::HttpProxy, ProxyServer.trimmed(), ProxyPort.trimmed().toUShort());
        if (!ProxyLogin.isEmpty() || !ProxyPass.isEmpty()) {
            proxy.setUser(ProxyLogin);
            proxy.setPassword(ProxyPass);
        }
        return proxy;
    }
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    return QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url)).value(0, QNetworkProxy(QNetworkProxy::NoProxy));
}

void clsDownload::Download(const QStringList &Links, const QString &tag, qint64 size)
{
    dropReply();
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
    send(QUrl(m_links.at(m_current - 1)), nullptr);
}

// The form field of each part is named after its file, as the backup server reads it; FilesField
// names nothing.
void clsDownload::UploadFiles(const QStringList &Files, const QString &strURL,
                              [[maybe_unused]] const QString &FilesField, const QString &tag)
{
    dropReply();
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

    const QByteArray body = MultipartBody(names, contents);
    send(QUrl(strURL), &body);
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

void clsDownload::send(const QUrl &url, const QByteArray *body)
{
    dropReply();
    m_origin = url;
    m_visited = {m_origin};
    m_bodySent = false;
    m_proxyCredentialsGiven = false;
    m_silenceTimer.start(limits().connectMs);
    m_totalTimer.start(limits().totalMs);
    open(url, body);
}

void clsDownload::open(const QUrl &url, const QByteArray *body)
{
    dropExchange();
    m_headBytes = 0;
    m_body.clear();
    m_exchange = new HttpExchange(this);
    connect(m_exchange, &HttpExchange::activity, this, &clsDownload::onActivity);
    connect(m_exchange, &HttpExchange::requestSent, this, &clsDownload::onRequestSent);
    connect(m_exchange, &HttpExchange::headReceived, this, &clsDownload::onHead);
    connect(m_exchange, &HttpExchange::bodyReceived, this, &clsDownload::onBody);
    connect(m_exchange, &HttpExchange::finished, this, &clsDownload::onFinished);
    connect(m_exchange, &HttpExchange::failed, this, &clsDownload::transportError);
    // A proxy tunnel that asks for the login gets it once per request: a refusal ends the request.
    connect(m_exchange, &HttpExchange::proxyAuthenticationRequired, this,
            [this](const QNetworkProxy &, QAuthenticator *authenticator) {
                if (!Proxy || m_proxyCredentialsGiven || (ProxyLogin.isEmpty() && ProxyPass.isEmpty()))
                    return;
                m_proxyCredentialsGiven = true;
                authenticator->setUser(ProxyLogin);
                authenticator->setPassword(ProxyPass);
            });
    HttpExchange::Fields fields;
    if (body != nullptr)
        fields.append({"Content-Type", QByteArrayLiteral("multipart/form-data; boundary=") + Boundary});
    // The head alone may take the whole of the answer's bound, and no more.
    m_exchange->start(body != nullptr ? "POST" : "GET", url, fields, body != nullptr ? *body : QByteArray(),
                      proxyFor(url), limits().maxReplyBytes);
}

void clsDownload::onActivity()
{
    m_silenceTimer.start(limits().idleMs);
}

void clsDownload::onRequestSent()
{
    if (!uploading() || m_bodySent) {
        onActivity();
        return;
    }
    // The whole body is out: the answer has the time and silence a download has.
    m_bodySent = true;
    m_silenceTimer.start(limits().idleMs);
    m_totalTimer.start(limits().totalMs);
}

void clsDownload::onHead()
{
    onActivity();
    const HttpExchange::Head &head = m_exchange->head();
    const QByteArray location = head.field("Location");
    if (isRedirect(head.status) && !location.isEmpty()) {
        onRedirected(m_visited.last().resolved(QUrl::fromEncoded(location)));
        return;
    }
    // The head counts towards the answer's size.
    m_headBytes = head.size;
    const QByteArray length = head.field("Content-Length");
    if (!length.isEmpty() && length.toLongLong() > limits().maxReplyBytes - m_headBytes)
        transportError(TooLarge);
}

void clsDownload::onBody(const QByteArray &chunk)
{
    onActivity();
    if (m_headBytes + m_body.size() + chunk.size() > limits().maxReplyBytes) {
        transportError(TooLarge);
        return;
    }
    m_body += chunk;
    if (m_size <= 0)
        return;
    m_loaded += chunk.size();
    const double percent = std::nearbyint(static_cast<double>(m_loaded) * 100.0 / static_cast<double>(m_size));
    emit Progress(static_cast<int>(std::clamp(percent, 0.0, 100.0)));
}

void clsDownload::onRedirected(const QUrl &next)
{
    // An upload goes only to the address asked for; a download stays on the site asked, so that
    // neither the database nor the answer can come from elsewhere.
    if (uploading() || !IsOnSite(next, m_origin)) {
        transportError(Redirected);
        return;
    }
    if (m_visited.contains(next) || m_visited.size() > MaxRedirects) {
        transportError(RedirectLoop);
        return;
    }
    m_visited.append(next);
    m_silenceTimer.start(limits().connectMs);
    open(next, nullptr);
}

void clsDownload::onFinished()
{
    const HttpExchange::Head &head = m_exchange->head();
    const bool failed = head.status != 200;
    if (failed) {
        m_error = QString::fromLatin1(head.reason);
        if (m_error.isEmpty())
            m_error = QStringLiteral("HTTP %1").arg(head.status);
    }
    if (uploading())
        m_results.text = answerText(head.field("Content-Type"), m_body);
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
    if (m_exchange != nullptr)
        transportError(QStringLiteral("The connection timed out"));
}

void clsDownload::transportError(const QString &description)
{
    dropReply();
    m_error = description;
    m_body.clear();
    emit Complete(HttpData(), true, m_tag);
}

void clsDownload::dropExchange()
{
    if (m_exchange == nullptr)
        return;
    HttpExchange *exchange = m_exchange;
    m_exchange = nullptr;
    // Disconnected first: an ended exchange reports nothing. It may be the sender of the signal
    // being handled: it goes once that returns.
    exchange->disconnect(this);
    exchange->abort();
    exchange->deleteLater();
}

void clsDownload::dropReply()
{
    m_silenceTimer.stop();
    m_totalTimer.stop();
    dropExchange();
}
