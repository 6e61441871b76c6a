"""A real SMTP server for the mail tests: aiosmtpd on 127.0.0.1.

It takes mail only after AUTH as the one user named on the command line, and
only from and to addresses outside refused.example and without the phrase
"Refused Content"; it appends every message it accepts to the record file as one JSON line:
envelope sender, recipients, the login, whether the session was over TLS, and
the raw data in base64. The line is written before the server answers the
final 250, so a client that has its answer can look. Every login attempt,
right or wrong, goes to the logins file the same way (login, password, TLS),
so a test can tell whether a password ever reached the server, and how.

--security chooses what the server offers:
  plain            no TLS at all; AUTH allowed without it (port 25)
  starttls         STARTTLS with --certificate and --key (port 25)
  refuse-starttls  advertises STARTTLS but answers 454 to it, and takes AUTH
                   without TLS, as a server or a meddler in the path may (port 25)
  tls              TLS from the first byte with --certificate and --key (port 465)

Run it with Debian's /usr/bin/python3, which has python3-aiosmtpd.
"""

import argparse
import asyncio
import base64
import json
import logging
import ssl
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def over_tls(server):
    return server.transport.get_extra_info("ssl_object") is not None


def append(path, record):
    with open(path, "a", encoding="utf-8") as record_file:
        record_file.write(json.dumps(record) + "\n")


# Addresses in this domain are refused, as a server refuses a sender it does
# not relay for or a mailbox it does not have; a message that holds the
# phrase, as a filter refuses spam.
REFUSED_DOMAIN = "@refused.example"
REFUSED_PHRASE = b"Refused Content"


class Recorder:
    def __init__(self, path):
        self.path = path

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        if address.endswith(REFUSED_DOMAIN):
            return "553 5.7.1 Sender address rejected: not owned by user"
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.endswith(REFUSED_DOMAIN):
            return "550 5.1.1 Recipient address rejected: User unknown"
        envelope.rcpt_tos.append(address)
        envelope.rcpt_options.extend(rcpt_options)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if REFUSED_PHRASE in envelope.original_content:
            return "554 5.6.0 Message content rejected"
        append(self.path, {
            "sender": envelope.mail_from,
            "recipients": envelope.rcpt_tos,
            "login": session.auth_data.login.decode("utf-8", "replace") if session.auth_data else "",
            "tls": over_tls(server),
            "data": base64.b64encode(envelope.original_content).decode("ascii"),
        })
        return "250 OK"


class RefusingStartTls(SMTP):
    async def smtp_STARTTLS(self, arg):
        await self.push("454 4.7.0 TLS not available due to temporary reason")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--record", required=True)
    parser.add_argument("--logins", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--security", choices=["plain", "starttls", "refuse-starttls", "tls"], default="plain")
    parser.add_argument("--certificate")
    parser.add_argument("--key")
    arguments = parser.parse_args()

    tls_context = None
    if arguments.certificate:
        tls_context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls_context.load_cert_chain(arguments.certificate, arguments.key)
    elif arguments.security == "refuse-starttls":
        # Only for the STARTTLS line in the answer to EHLO; never used.
        tls_context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)

    login = LoginPassword(arguments.user.encode(), arguments.password.encode())

    def authenticator(server, session, envelope, mechanism, auth_data):
        append(arguments.logins, {
            "login": auth_data.login.decode("utf-8", "replace"),
            "password": auth_data.password.decode("utf-8", "replace"),
            "tls": over_tls(server),
        })
        return AuthResult(success=auth_data == login, handled=False, auth_data=auth_data)

    # Login without TLS is what the plain servers are for.
    warnings.filterwarnings("ignore", message="Requiring AUTH while not requiring TLS")
    logging.getLogger("mail.log").addFilter(lambda record: "auth_require_tls" not in record.getMessage())
    recorder = Recorder(arguments.record)
    session_class = RefusingStartTls if arguments.security == "refuse-starttls" else SMTP
    starttls_context = None if arguments.security == "tls" else tls_context
    port = 465 if arguments.security == "tls" else 25

    async def serve():
        loop = asyncio.get_running_loop()
        server = await loop.create_server(
            lambda: session_class(recorder, hostname="tessaly-test-smtp", loop=loop,
                                  tls_context=starttls_context, authenticator=authenticator,
                                  auth_required=True, auth_require_tls=False),
            "127.0.0.1", port, ssl=tls_context if arguments.security == "tls" else None)
        await server.serve_forever()

    asyncio.run(serve())


if __name__ == "__main__":
    main()
