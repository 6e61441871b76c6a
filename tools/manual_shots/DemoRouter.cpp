#include "DemoRouter.h"

#include <QString>

namespace {

using Device = ScriptedTelnetDevice;

// IAC WILL ECHO, as routers send it before asking for the login.
const QByteArray WillEcho("\xff\xfb\x01", 3);

QByteArray Login()
{
    return WillEcho + "\r\n\r\nUser Access Verification\r\n\r\nUsername: ";
}

const QByteArray Version = "Cisco IOS Software, C2900 Software (C2900-UNIVERSALK9-M), Version 15.7(3)M8\r\n"
                           "ROM: System Bootstrap, Version 15.0(1r)M16\r\n"
                           "lab-r1 uptime is 12 weeks, 3 days, 4 hours, 17 minutes\r\n"
                           "System image file is \"flash0:c2900-universalk9-mz.SPA.157-3.M8.bin\"\r\n"
                           "Cisco CISCO2911/K9 (revision 1.0) with 487424K/36864K bytes of memory.\r\n"
                           "3 Gigabit Ethernet interfaces\r\n"
                           "Configuration register is 0x2102\r\n";

QByteArray Configuration(const QByteArray &size, const QByteArray &lastChange, const QByteArray &uplinkDescription,
                         bool voiceVlan)
{
    QByteArray text = "Building configuration...\r\n\r\n"
                      "Current configuration : "
                      + size
                      + " bytes\r\n"
                        "!\r\n"
                        "! Last configuration change at "
                      + lastChange
                      + " by admin\r\n"
                        "!\r\n"
                        "version 15.7\r\n"
                        "service timestamps log datetime msec\r\n"
                        "service password-encryption\r\n"
                        "!\r\n"
                        "hostname lab-r1\r\n"
                        "!\r\n"
                        "enable secret 9 $9$2MJB1mQx0jE0n.$Hn3cM0xWfP0lS7rZuE9\r\n"
                        "!\r\n"
                        "username admin privilege 15 secret 9 $9$Gk3q1mQx0jE0n.$8s1kJ2aQ\r\n"
                        "!\r\n"
                        "interface GigabitEthernet0/0\r\n"
                        " description "
                      + uplinkDescription
                      + "\r\n"
                        " ip address 192.0.2.1 255.255.255.252\r\n"
                        " no shutdown\r\n"
                        "!\r\n"
                        "interface GigabitEthernet0/1\r\n"
                        " description LAN users\r\n"
                        " ip address 10.10.20.1 255.255.255.0\r\n"
                        " no shutdown\r\n"
                        "!\r\n";
    if (voiceVlan)
        text += "interface GigabitEthernet0/1.30\r\n"
                " description voice\r\n"
                " encapsulation dot1Q 30\r\n"
                " ip address 10.10.30.1 255.255.255.0\r\n"
                "!\r\n";
    text += "interface GigabitEthernet0/2\r\n"
            " no ip address\r\n"
            " shutdown\r\n"
            "!\r\n"
            "router ospf 1\r\n"
            " network 10.10.0.0 0.0.255.255 area 0\r\n"
            "!\r\n"
            "ip route 0.0.0.0 0.0.0.0 192.0.2.2\r\n"
            "!\r\n"
            "snmp-server community n0c-r3ad RO\r\n"
            "ntp server 192.0.2.123\r\n"
            "!\r\n"
            "line vty 0 4\r\n"
            " login local\r\n"
            " transport input telnet ssh\r\n"
            "!\r\n"
            "end\r\n";
    return text;
}

} // namespace

const QByteArray DemoRouter::Username = "admin";
const QByteArray DemoRouter::Password = "lab-pass";
const QByteArray DemoRouter::Prompt = "lab-r1#";

QByteArray DemoRouter::FirstConfiguration()
{
    return Configuration("1796", "09:12:44 UTC Mon Dec 14 2026", "uplink to ISP (circuit 4711)", false);
}

QByteArray DemoRouter::ChangedConfiguration()
{
    return Configuration("1912", "10:03:27 UTC Tue Dec 15 2026", "uplink to ISP (circuit 4711, 200 Mbit/s)", true);
}

void DemoRouter::answerSessions()
{
    play({Device::Send(Login()), Device::Await(Username + "\r"), Device::Send(Username + "\r\nPassword: "),
          Device::Await(Password + "\r"), Device::Send("\r\n" + Prompt), Device::Await("show version\r"),
          Device::Send("show version\r\n" + Version + Prompt), Device::Await("exit\r"), Device::Close()});
}

void DemoRouter::answerBackups(const QByteArray &runningConfig)
{
    play({Device::Send(Login()), Device::Await(Username + "\r"), Device::Send(Username + "\r\nPassword: "),
          Device::Await(Password + "\r"), Device::Send("\r\n" + Prompt), Device::Await("terminal length 0\r"),
          Device::Send("terminal length 0\r\n" + Prompt), Device::Await("show running-config\r"),
          Device::Send("show running-config\r\n" + runningConfig + Prompt), Device::Await("exit\r"),
          Device::Close()});
}

void DemoRouter::play(std::vector<ScriptedTelnetDevice::Step> script)
{
    device_.reset();  // frees port 23 first
    device_ = std::make_unique<ScriptedTelnetDevice>(std::move(script));
}
