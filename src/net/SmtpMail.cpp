#include "net/SmtpMail.h"

#include "net/SmtpMessage.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

struct EasyCleanup {
    void operator()(CURL *easy) const { curl_easy_cleanup(easy); }
};
struct UrlCleanup {
    void operator()(CURLU *url) const { curl_url_cleanup(url); }
};
struct ListCleanup {
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

// curl_global_init is not safe to run twice at once; a static runs once.
CURLcode InitialiseCurl()
{
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    return result;
}

SmtpOutcome Failed(const QString &why)
{
    return {false, why};
}

// The mail text as curl reads it for the DATA phase.
struct Upload {
    const QByteArray &text;
    qsizetype sent = 0;
};

size_t ReadUpload(char *buffer, size_t size, size_t count, void *userdata)
{
    auto &upload = *static_cast<Upload *>(userdata);
    const size_t length = std::min(size * count, static_cast<size_t>(upload.text.size() - upload.sent));
    std::memcpy(buffer, upload.text.constData() + upload.sent, length);
    upload.sent += static_cast<qsizetype>(length);
    return length;
}

// smtp://host:port, with the host checked by curl's own URL parser, so a
// name holding '/' or '@' cannot point elsewhere.
std::unique_ptr<CURLU, UrlCleanup> ServerUrl(const SmtpAccount &account)
{
    QByteArray host = WithoutControlCharacters(account.host).trimmed();
    if (host.contains(':') && !host.startsWith('['))
        host = '[' + host + ']';
    std::unique_ptr<CURLU, UrlCleanup> url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_SCHEME, "smtp", 0) != CURLUE_OK
        || curl_url_set(url.get(), CURLUPART_HOST, host.constData(), 0) != CURLUE_OK
        || curl_url_set(url.get(), CURLUPART_PORT, QByteArray::number(account.port).constData(), 0) != CURLUE_OK)
        return nullptr;
    return url;
}

}  // namespace

SmtpOutcome SendSmtpMail(const SmtpAccount &account, const QByteArray &sender, const QList<QByteArray> &recipients,
                         const QByteArray &mailText, const SmtpLimits &limits)
{
    if (const CURLcode init = InitialiseCurl(); init != CURLE_OK)
        return Failed(QString::fromUtf8(curl_easy_strerror(init)));
    if (recipients.isEmpty())
        return Failed(QStringLiteral("No recipient address"));
    const std::unique_ptr<CURLU, UrlCleanup> url = ServerUrl(account);
    if (!url)
        return Failed(QStringLiteral("Not a valid SMTP server name: ")
                      + QString::fromUtf8(WithoutControlCharacters(account.host)));

    std::unique_ptr<curl_slist, ListCleanup> recipientList;
    for (const QByteArray &recipient : recipients) {
        // curl copies the text; on failure the list so far stays ours.
        curl_slist *head = curl_slist_append(recipientList.get(), WithoutControlCharacters(recipient).constData());
        if (!head)
            return Failed(QStringLiteral("Out of memory for the recipient list"));
        recipientList.release();
        recipientList.reset(head);
    }
    const QByteArray envelopeSender = WithoutControlCharacters(sender);
    Upload upload{mailText};
    char detail[CURL_ERROR_SIZE] = "";

    // Made after everything it points to, so it goes before them.
    const std::unique_ptr<CURL, EasyCleanup> easy(curl_easy_init());
    if (!easy)
        return Failed(QStringLiteral("Cannot start an SMTP session"));
    CURL *const handle = easy.get();
    CURLcode result = CURLE_OK;
    const auto set = [&](CURLoption option, auto value) {
        if (result == CURLE_OK)
            result = curl_easy_setopt(handle, option, value);
    };
    set(CURLOPT_CURLU, url.get());
    set(CURLOPT_PROTOCOLS_STR, "smtp");
    // Task threads must not get SIGALRM from name lookups.
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
    set(CURLOPT_TIMEOUT_MS, static_cast<long>(limits.overall.count()));
    set(CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    set(CURLOPT_SSL_VERIFYPEER, 0L);
    set(CURLOPT_SSL_VERIFYHOST, 0L);
    if (!account.user.isEmpty()) {
        set(CURLOPT_USERNAME, account.user.constData());
        set(CURLOPT_PASSWORD, account.password.constData());
    }
    set(CURLOPT_MAIL_FROM, envelopeSender.constData());
    set(CURLOPT_MAIL_RCPT, recipientList.get());
    set(CURLOPT_UPLOAD, 1L);
    set(CURLOPT_READFUNCTION, &ReadUpload);
    set(CURLOPT_READDATA, &upload);
    set(CURLOPT_ERRORBUFFER, detail);
    if (result == CURLE_OK)
        result = curl_easy_perform(handle);
    if (result != CURLE_OK) {
        QString why = QString::fromUtf8(*detail ? detail : curl_easy_strerror(result));
        // The server's refusal ("535" for a wrong password) tells the reader most.
        long reply = 0;
        if (curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &reply) == CURLE_OK && reply >= 400
            && !why.contains(QString::number(reply)))
            why += QStringLiteral(" (server reply %1)").arg(reply);
        return Failed(why);
    }
    return {true, {}};
}
