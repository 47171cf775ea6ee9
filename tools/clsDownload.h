#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// What a finished request hands back: the answer bodies of a batch of downloads, one per
// address in address order (none after a transport error), or the answer text of an upload.
struct HttpData {
    QList<QByteArray> bodies;
    QString text;
};

// The program's HTTP client: a batch of GET requests fetched one after another, or a
// multipart/form-data upload of files. Everything runs on the event loop; Complete never fires
// inside the call that started the request. Certificates are always verified. An answer other
// than 200 keeps its body and names its status text in RequestError; a transport error (no
// answer at all) ends the batch at once.
class clsDownload : public QObject {
    Q_OBJECT

public:
    // The multipart boundary the backup server expects.
    static constexpr char Boundary[] = "PiLKD&DmodvuxofmQZEDMDNtw200xjNVNASJVPYMSQ65=$";
    // Time-outs in milliseconds: getting connected, and the longest silence of a transfer.
    static constexpr int ConnectTimeoutMs = 60000;
    static constexpr int DownloadIdleTimeoutMs = 30000;
    static constexpr int UploadIdleTimeoutMs = 6000000;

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
    void createManager();
    void send(QNetworkRequest request, const QByteArray *body, int idleTimeoutMs);
    void fetchCurrent();
    void onReadyRead();
    void onFinished();
    void onConnectTimeout();
    void transportError(const QString &description);
    void dropReply();
    [[nodiscard]] bool uploading() const { return m_current == 0; }

    QNetworkAccessManager *m_manager = nullptr; // a child; replaced for each batch or upload
    QNetworkReply *m_reply = nullptr;
    QTimer m_connectTimer;
    bool m_proxyCredentialsGiven = false;
    QStringList m_links;
    HttpData m_results;
    QByteArray m_body;
    int m_current = 0;
    qint64 m_loaded = 0;
    qint64 m_size = 0;
    QString m_error;
    QString m_tag;
};
