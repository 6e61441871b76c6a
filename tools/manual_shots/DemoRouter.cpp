/*
 * Changes the lab router's configuration by feeding command lines straight into a RouterSession,
 * without a Telnet connection.
 */
#include "DemoRouter.h"

#include <stdexcept>

const QByteArray DemoRouter::Prompt = "lab-r1#";

void DemoRouter::changeConfiguration()
{
    RouterSession session(server_.configuration());
    session.start();
    QByteArray answers;
    for (const QByteArray &line :
         {RouterSession::Username, RouterSession::Password, QByteArray("configure terminal"),
          QByteArray("interface GigabitEthernet0/0"),
          QByteArray("description uplink to ISP (circuit 4711, 200 Mbit/s)"),
          QByteArray("interface GigabitEthernet0/1.30"), QByteArray("description voice"),
          QByteArray("encapsulation dot1Q 30"), QByteArray("ip address 10.10.30.1 255.255.255.0"), QByteArray("end")})
        answers += session.receive(line + '\r');
    // Answers are gathered over the whole dialogue and checked once at the end, so one refused
    // line fails the change and the exception shows the full exchange.
    if (answers.contains("% "))
        throw std::runtime_error("the lab router refused the Quick start's change: " + answers.toStdString());
}
