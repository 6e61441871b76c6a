#include "net/SmtpMail.h"

#include "net/MailAddress.h"
#include "net/SmtpMessage.h"

#include <curl/curl.h>

#include <QByteArrayView>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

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

// Where the exchange had come to, so a failure can say which step failed.
enum class Step { Connect, Hello, StartTls, TlsHandshake, Certificate, Login, Sender, Recipient, Data };

struct Progress {
    Step step = Step::Connect;
    QByteArray reply;  // the server's last line since the last command
    // curl says QUIT after a failure too, and ignores how it goes: what
    // follows it must not hide the step that failed.
    bool quitting = false;
};

// The step a command line begins; nothing for QUIT and for the continuation
// lines of a login, which carry the credentials and are never looked at
// further.
std::optional<Step> CommandStep(QByteArrayView line)
{
    static const struct {
        const char *start;
        Step step;
    } commands[] = {
        {"EHLO ", Step::Hello},
        {"HELO ", Step::Hello},
        {"STARTTLS\r", Step::StartTls},
        {"AUTH ", Step::Login},
        {"MAIL FROM:", Step::Sender},
        {"RCPT TO:", Step::Recipient},
        {"DATA\r", Step::Data},
    };
    for (const auto &command : commands) {
        if (line.startsWith(QByteArrayView(command.start)))
            return command.step;
    }
    return std::nullopt;
}

int Trace(CURL *, curl_infotype type, char *data, size_t size, void *userdata)
{
    auto &progress = *static_cast<Progress *>(userdata);
    if (progress.quitting)
        return 0;
    const QByteArrayView line(data, static_cast<qsizetype>(size));
    if (type == CURLINFO_HEADER_OUT) {
        if (line.startsWith(QByteArrayView("QUIT\r"))) {
            progress.quitting = true;
            return 0;
        }
        progress.reply.clear();
        if (const std::optional<Step> step = CommandStep(line))
            progress.step = *step;
    } else if (type == CURLINFO_HEADER_IN) {
        progress.reply = WithoutControlCharacters(line.toByteArray()).trimmed().left(200);
        // 220 to STARTTLS: the handshake comes next, and the reply is no
        // answer to it.
        if (progress.step == Step::StartTls && progress.reply.startsWith("220")) {
            progress.step = Step::TlsHandshake;
            progress.reply.clear();
        }
    }
    return 0;
}

QString StepWords(Step step, SmtpSecurity security)
{
    switch (step) {
    case Step::Connect:
        return security == SmtpSecurity::Tls ? QStringLiteral("connect and TLS handshake") : QStringLiteral("connect");
    case Step::Hello:
        return QStringLiteral("hello (EHLO)");
    case Step::StartTls:
        return QStringLiteral("STARTTLS");
    case Step::TlsHandshake:
        return QStringLiteral("TLS handshake");
    case Step::Certificate:
        return QStringLiteral("certificate check");
    case Step::Login:
        return QStringLiteral("login");
    case Step::Sender:
        return QStringLiteral("sender (MAIL FROM)");
    case Step::Recipient:
        return QStringLiteral("recipient (RCPT TO)");
    case Step::Data:
        break;
    }
    return QStringLiteral("mail text (DATA)");
}

// Some results name their step whatever command went last: a server that
// never offered STARTTLS fails it after EHLO.
Step FailedStep(CURLcode result, Step last)
{
    switch (result) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return Step::Connect;
    case CURLE_USE_SSL_FAILED:
        return Step::StartTls;
    case CURLE_SSL_CONNECT_ERROR:
        return Step::TlsHandshake;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return Step::Certificate;
    case CURLE_LOGIN_DENIED:
        return Step::Login;
    default:
        return last;
    }
}

QString FailureText(CURLcode result, const char *detail, const Progress &progress, SmtpSecurity security)
{
    const Step step = FailedStep(result, progress.step);
    QString why = StepWords(step, security) + QStringLiteral(" failed: ")
                  + QString::fromUtf8(*detail ? detail : curl_easy_strerror(result));
    // The server's own answer to that step ("535 ... credentials invalid")
    // tells the reader most.
    if (step == progress.step && !progress.reply.isEmpty())
        why += QStringLiteral(" (server reply: %1)").arg(QString::fromUtf8(progress.reply));
    return why;
}

// smtp://host:port or smtps://, with the host checked by curl's own URL
// parser, so a name holding '/' or '@' cannot point elsewhere.
std::unique_ptr<CURLU, UrlCleanup> ServerUrl(const SmtpAccount &account, const char *scheme)
{
    QByteArray host = WithoutControlCharacters(account.host).trimmed();
    if (host.contains(':') && !host.startsWith('['))
        host = '[' + host + ']';
    std::unique_ptr<CURLU, UrlCleanup> url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_SCHEME, scheme, 0) != CURLUE_OK
        || curl_url_set(url.get(), CURLUPART_HOST, host.constData(), 0) != CURLUE_OK
        || curl_url_set(url.get(), CURLUPART_PORT, QByteArray::number(account.port).constData(), 0) != CURLUE_OK)
        return nullptr;
    return url;
}

QString NoAddress(const char *role, const QByteArray &text)
{
    return QStringLiteral("%1 \"%2\" is no mail address").arg(QLatin1String(role),
                                                                 QString::fromUtf8(WithoutControlCharacters(text)));
}

SmtpTransport Transport(const SmtpAccount &account)
{
    if (account.security == SmtpSecurity::None)
        return SmtpTransport::Plain;
    return account.verifyCertificate ? SmtpTransport::VerifiedTls : SmtpTransport::UnverifiedTls;
}

}  // namespace

uint16_t DefaultSmtpPort(SmtpSecurity security)
{
    return security == SmtpSecurity::Tls ? 465 : 25;
}

SmtpOutcome SendSmtpMail(const SmtpAccount &account, const QByteArray &sender, const QList<QByteArray> &recipients,
                         const QByteArray &mailText, const SmtpLimits &limits)
{
    if (account.security == SmtpSecurity::None && !account.user.isEmpty() && !account.plainPassword)
        return Failed(QStringLiteral("without TLS the password would travel readable: choose STARTTLS or TLS, or "
                                     "allow the password without encryption"));
    // The envelope commands end at '>' or a blank: an address holding one
    // would add recipients or parameters of its own.
    if (!IsEnvelopeAddress(sender))
        return Failed(NoAddress("sender", sender));
    if (recipients.isEmpty())
        return Failed(QStringLiteral("No recipient address"));
    for (const QByteArray &recipient : recipients) {
        if (!IsEnvelopeAddress(recipient))
            return Failed(NoAddress("recipient", recipient));
    }
    if (const CURLcode init = InitialiseCurl(); init != CURLE_OK)
        return Failed(QString::fromUtf8(curl_easy_strerror(init)));
    const char *const scheme = account.security == SmtpSecurity::Tls ? "smtps" : "smtp";
    const std::unique_ptr<CURLU, UrlCleanup> url = ServerUrl(account, scheme);
    if (!url)
        return Failed(QStringLiteral("Not a valid SMTP server name: ")
                      + QString::fromUtf8(WithoutControlCharacters(account.host)));

    std::unique_ptr<curl_slist, ListCleanup> recipientList;
    for (const QByteArray &recipient : recipients) {
        // curl copies the text; on failure the list so far stays ours.
        curl_slist *head = curl_slist_append(recipientList.get(), recipient.constData());
        if (!head)
            return Failed(QStringLiteral("Out of memory for the recipient list"));
        recipientList.release();
        recipientList.reset(head);
    }
    Upload upload{mailText};
    Progress progress;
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
    set(CURLOPT_PROTOCOLS_STR, scheme);
    // Task threads must not get SIGALRM from name lookups.
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
    set(CURLOPT_TIMEOUT_MS, static_cast<long>(limits.overall.count()));
    // ALL: a server that will not switch to TLS gets neither login nor mail.
    set(CURLOPT_USE_SSL, static_cast<long>(account.security == SmtpSecurity::None ? CURLUSESSL_NONE : CURLUSESSL_ALL));
    set(CURLOPT_SSL_VERIFYPEER, account.verifyCertificate ? 1L : 0L);
    set(CURLOPT_SSL_VERIFYHOST, account.verifyCertificate ? 2L : 0L);
    if (!account.user.isEmpty()) {
        set(CURLOPT_USERNAME, account.user.constData());
        set(CURLOPT_PASSWORD, account.password.constData());
    }
    set(CURLOPT_MAIL_FROM, sender.constData());
    set(CURLOPT_MAIL_RCPT, recipientList.get());
    set(CURLOPT_UPLOAD, 1L);
    set(CURLOPT_READFUNCTION, &ReadUpload);
    set(CURLOPT_READDATA, &upload);
    set(CURLOPT_ERRORBUFFER, detail);
    // The trace only follows the steps; curl calls it only when verbose.
    set(CURLOPT_DEBUGFUNCTION, &Trace);
    set(CURLOPT_DEBUGDATA, &progress);
    set(CURLOPT_VERBOSE, 1L);
    if (result == CURLE_OK)
        result = curl_easy_perform(handle);
    if (result != CURLE_OK)
        return Failed(FailureText(result, detail, progress, account.security));
    return {true, {}, Transport(account)};
}
