#include "app/browser/local_page_scheme.h"

#include <QBuffer>
#include <QFile>
#include <QWebEngineUrlRequestJob>

namespace kesvane {

QByteArray LocalPageSchemeHandler::scheme_name() {
    return QByteArrayLiteral("kesvane-page");
}

QByteArray LocalPageSchemeHandler::page_policy() {
    // Report pages hold replies of outside sites: they may style themselves
    // and show inline pictures, and reach nothing else. Links still work, as
    // following one is the user's doing.
    return QByteArrayLiteral("default-src 'none'; style-src 'unsafe-inline'; img-src data:; "
                             "form-action 'none'; base-uri 'none'");
}

QUrl LocalPageSchemeHandler::allow(const QString& path) {
    allowed_path_ = path;
    QUrl url;
    url.setScheme(QString::fromLatin1(scheme_name()));
    url.setPath(path);
    return url;
}

void LocalPageSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QString path = job->requestUrl().path();
    if (allowed_path_.isEmpty() || path != allowed_path_) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The handler cannot add response headers, so the policy goes in front
    // of the page, where the parser takes it into the head before anything
    // of the page itself; the file keeps its bytes.
    auto* buffer = new QBuffer(job);
    buffer->setData(QByteArrayLiteral("<meta http-equiv=\"Content-Security-Policy\" content=\"") +
                    page_policy() + QByteArrayLiteral("\">") + file.readAll());
    buffer->open(QIODevice::ReadOnly);
    job->reply(QByteArrayLiteral("text/html;charset=GBK"), buffer);
}

} // namespace kesvane
