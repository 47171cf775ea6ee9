#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

class HttpExchange;
class QNetworkProxy;

// What a finished request hands back: the answer bodies of a batch of downloads, one per
// address in address order (none after a transport error), or the answer text of an upload.
struct HttpData {
    QList<QByteArray> bodies;
    QString text;
};

// The program's HTTP client: a batch of GET requests fetched one after another, or a
// multipart/form-data upload of files. Everything runs on the event loop; Complete never fires
// inside the call that started the request. Certificates are always verified. A redirect is
// followed only for a download and only to the scheme, host and port asked for; an upload is
// never redirected nor sent a second time. An answer other than 200 keeps its body and names its
// status text in RequestError; a transport error (no answer, an answer cut off or too large, a
// time-out, a refused redirect, a loop of redirects) ends the batch at once. Each request is one
// HttpExchange, whose head is bounded as the answer is.
class clsDownload : public QObject {
    Q_OBJECT

public:
    // The multipart boundary the backup server expects.
    static constexpr char Boundary[] = "PiLKD&DmodvuxofmQZEDMDNtw200xjNVNASJVPYMSQ65=$";
    // The bounds of one request: the wait for a first sign of the server, the longest silence and
    // the whole duration (milliseconds), and the largest answer, head and body (bytes). Passing one
    // ends the request with a transport error.
    struct Limits {
        int connectMs;
        int idleMs;
        int totalMs;
        qint64 maxReplyBytes;
    };

    explicit clsDownload(QObject *parent = nullptr);
    ~clsDownload() override;

    // The proxy: with Proxy set, requests go through ProxyServer:ProxyPort, with the login when
    // one is given; otherwise the system's proxy configuration applies.
    bool Proxy = false;
    QString ProxyServer;
    QString ProxyPort;
    QString ProxyLogin;
    QString ProxyPass;
    // Takes the five proxy fields from the settings "Proxy", "ProxyServer", "ProxyPort",
    // "ProxyLogin" and "Proxypassword".
    void ReadProxySettings();

    // The version file and the upload's answer are a few hundred bytes; an upload may take long
    // to send a large database, and its answer, once the body is out, runs under the download's
    // limits. Tests shorten the times.
    Limits DownloadLimits{60000, 30000, 120000, 64 * 1024};
    Limits UploadLimits{60000, 6000000, 6000000, 64 * 1024};

    // Starts a new batch: the addresses are fetched in order. size is the expected total in
    // bytes for Progress; 0 for none. A batch still running is dropped without a Complete.
    void Download(const QStringList &Links, const QString &tag = QString(), qint64 size = 0);
    // Posts the files as one multipart/form-data body. A file that cannot be read fails the
    // upload before anything is sent.
    void UploadFiles(const QStringList &Files, const QString &strURL, const QString &FilesField,
                     const QString &tag = QString());

    // The body UploadFiles sends for the named files and contents, byte for byte.
    [[nodiscard]] static QByteArray MultipartBody(const QStringList &fileNames, const QList<QByteArray> &contents);

    [[nodiscard]] const QStringList &RequestLinks() const { return m_links; }
    [[nodiscard]] int RequestItems() const { return static_cast<int>(m_links.size()); }
    // 1-based number of the address being fetched; 0 before a batch and for an upload.
    [[nodiscard]] int CurrentItem() const { return m_current; }
    [[nodiscard]] qint64 RequestLoaded() const { return m_loaded; }
    [[nodiscard]] qint64 RequestSize() const { return m_size; }
    [[nodiscard]] const QString &RequestError() const { return m_error; }
    [[nodiscard]] const QString &RequestTag() const { return m_tag; }

signals:
    // Percent of the expected size received so far, 0 to 100; 0 when a batch starts.
    void Progress(int Percent);
    // Once per batch or upload: after the last answer, or at once after a transport error.
    void Complete(const HttpData &data, bool failed, const QString &tag);

private:
    void send(const QUrl &url, const QByteArray *body);
    // Starts one request on a connection of its own: the address asked for or a redirect's target.
    void open(const QUrl &url, const QByteArray *body);
    [[nodiscard]] QNetworkProxy proxyFor(const QUrl &url) const;
    void fetchCurrent();
    void onActivity();
    void onRequestSent();
    void onHead();
    void onBody(const QByteArray &chunk);
    void onRedirected(const QUrl &next);
    void onFinished();
    void onTimeout();
    void transportError(const QString &description);
    void dropExchange();
    void dropReply();
    [[nodiscard]] bool uploading() const { return m_current == 0; }
    [[nodiscard]] const Limits &limits() const { return uploading() && !m_bodySent ? UploadLimits : DownloadLimits; }

    HttpExchange *m_exchange = nullptr; // a child; one for each request
    // Runs for the wait for the server, then for the longest silence; restarted by every sign of
    // the transfer going on.
    QTimer m_silenceTimer;
    QTimer m_totalTimer;
    // The address asked for: redirects stay on its site. Every address reached, to stop a loop.
    QUrl m_origin;
    QList<QUrl> m_visited;
    // The upload's body has been sent whole: its answer is awaited.
    bool m_bodySent = false;
    bool m_proxyCredentialsGiven = false;
    QStringList m_links;
    HttpData m_results;
    // The answer's head and body so far: together bounded by the limits' maxReplyBytes.
    qint64 m_headBytes = 0;
    QByteArray m_body;
    int m_current = 0;
    qint64 m_loaded = 0;
    qint64 m_size = 0;
    QString m_error;
    QString m_tag;
};
