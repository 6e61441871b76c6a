// tessaly-lab-router [--port N]
//
// A practice router for the manual's Quick start: a Telnet server on
// 127.0.0.1 only, that logs in user "admin" with password "lab-pass" and
// answers as a small IOS router (see RouterSession.h). Needs no account and no
// root; Ctrl+C stops it. Its configuration lives while it runs.
#include "labrouter/LabRouterServer.h"

#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

constexpr uint16_t DefaultPort = 2323;

int Usage(const char *program, FILE *to, int status)
{
    std::fprintf(to,
                 "usage: %s [--port N]\n"
                 "A practice router for Tessaly's Quick start: Telnet on 127.0.0.1, port %u unless N (1-65535)\n"
                 "is given; user %s, password %s. Ctrl+C stops it.\n",
                 program, DefaultPort, RouterSession::Username.constData(), RouterSession::Password.constData());
    return status;
}

}  // namespace

int main(int argc, char *argv[])
{
    uint16_t port = DefaultPort;
    for (int index = 1; index < argc; ++index) {
        const std::string option = argv[index];
        if (option == "--help" || option == "-h")
            return Usage(argv[0], stdout, 0);
        if (option != "--port" || index + 1 == argc)
            return Usage(argv[0], stderr, 2);
        bool isNumber = false;
        const int number = QByteArray(argv[++index]).toInt(&isNumber);
        if (!isNumber || number < 1 || number > 65535) {
            std::fprintf(stderr, "%s: the port \"%s\" is not a number from 1 to 65535\n", argv[0], argv[index]);
            return 2;
        }
        port = static_cast<uint16_t>(number);
    }

    // Ctrl+C and kill end the wait below; the sessions then end with the server.
    // A shell's background job ignores SIGINT, and an ignored signal never reaches sigwait.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    try {
        const LabRouterServer server(port);
        std::printf("Tessaly's lab router listens on 127.0.0.1:%u (Telnet). User %s, password %s. Ctrl+C stops it.\n",
                    port, RouterSession::Username.constData(), RouterSession::Password.constData());
        std::fflush(stdout);
        int signal = 0;
        sigwait(&stopSignals, &signal);
    } catch (const std::runtime_error &error) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 1;
    }
    return 0;
}
