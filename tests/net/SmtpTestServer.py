"""A real SMTP server for the mail tests: aiosmtpd on 127.0.0.1:25.

It takes mail only after AUTH (allowed without TLS) as the one user named on
the command line, and appends every message it accepts to the record file as
one JSON line: envelope sender, recipients, the login, whether the session had
switched to TLS, and the raw data in base64. The line is written before the
server answers the final 250, so a client that has its answer can look.
With --certificate and --key it offers STARTTLS with that certificate.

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


class Recorder:
    def __init__(self, path):
        self.path = path

    async def handle_DATA(self, server, session, envelope):
        record = {
            "sender": envelope.mail_from,
            "recipients": envelope.rcpt_tos,
            "login": session.auth_data.login.decode("utf-8", "replace") if session.auth_data else "",
            "tls": session.ssl is not None,
            "data": base64.b64encode(envelope.original_content).decode("ascii"),
        }
        with open(self.path, "a", encoding="utf-8") as record_file:
            record_file.write(json.dumps(record) + "\n")
        return "250 OK"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--record", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--certificate")
    parser.add_argument("--key")
    arguments = parser.parse_args()

    tls_context = None
    if arguments.certificate:
        tls_context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls_context.load_cert_chain(arguments.certificate, arguments.key)

    login = LoginPassword(arguments.user.encode(), arguments.password.encode())

    def authenticator(server, session, envelope, mechanism, auth_data):
        return AuthResult(success=auth_data == login, handled=False, auth_data=auth_data)

    # Login without TLS is what the plain server is for.
    warnings.filterwarnings("ignore", message="Requiring AUTH while not requiring TLS")
    logging.getLogger("mail.log").addFilter(lambda record: "auth_require_tls" not in record.getMessage())
    recorder = Recorder(arguments.record)

    async def serve():
        loop = asyncio.get_running_loop()
        server = await loop.create_server(
            lambda: SMTP(recorder, hostname="tessaly-test-smtp", loop=loop,
                         tls_context=tls_context, authenticator=authenticator,
                         auth_required=True, auth_require_tls=False),
            "127.0.0.1", 25)
        await server.serve_forever()

    asyncio.run(serve())


if __name__ == "__main__":
    main()
