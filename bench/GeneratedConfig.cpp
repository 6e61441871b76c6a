/*
 * Builds the benchmarks' sample configuration by appending lines to one list: a fixed header
 * first, then numbered sites until there are enough, after which the list is cut to size and
 * closed with "end". A site is written section by section, and sections that refer to one another
 * do so by deriving the same numbers or names from the site number, so a formula changed in one
 * has to change in the others. Random choices come from one generator shared by the whole text,
 * which makes the order of the draws part of the result.
 */
#include "GeneratedConfig.h"

#include <QStringList>

#include <random>

namespace {

class ConfigWriter {
public:
    explicit ConfigWriter(int lineCount) : lineCount_(lineCount) {}

    QString text()
    {
        header();
        // The header has 43 lines, so a count up to 44 gets no site at all. The this-> is needed
        // because the loop variable hides the method of the same name.
        for (int site = 1; lines_.size() < lineCount_ - 1; ++site)
            this->site(site);
        // The last site may run past the end and is cut wherever the count falls, even inside an
        // interface block. One place is kept for "end": for a count of 10 nine header lines stay,
        // for a count of 1 none.
        lines_.resize(lineCount_ - 1);
        lines_ << QStringLiteral("end");
        // No newline follows "end", so splitting the text at newlines gives back exactly
        // lineCount_ lines.
        return lines_.join(u'\n');
    }

private:
    void add(const QString &line) { lines_ << line; }
    // Gives 0 to count - 1; count must be positive. A call advances the shared generator, so
    // adding, removing or moving one changes the random choices that follow.
    int pick(int count) { return static_cast<int>(random_() % static_cast<unsigned>(count)); }
    // True for percent of the 100 values pick can give: 0 is never true, 100 always.
    bool chance(int percent) { return pick(100) < percent; }

    void header()
    {
        for (const char *line :
             {"!", "! Last configuration change at 14:03:07 UTC Mon Dec 15 2026 by admin", "!", "version 15.2",
              "no service pad", "service timestamps debug datetime msec", "service timestamps log datetime msec",
              "no service password-encryption", "!", "hostname core-sw-01", "!", "boot-start-marker",
              "boot system flash:c3750e-universalk9-mz.152-4.E10.bin", "boot-end-marker", "!",
              "enable secret 5 $1$mERr$hx5rVt7rPNoS4wqbXKX7m0", "enable password cisco", "!",
              "username admin privilege 15 secret 5 $1$aB3d$Qe9fVx1yK2mN7pL0sT4uW.",
              "username oper privilege 1 password 0 oper123", "aaa new-model",
              "aaa authentication login default group tacacs+ local", "aaa authorization exec default group tacacs+ local",
              "aaa accounting exec default start-stop group tacacs+", "!", "clock timezone PST -8 0",
              "switch 1 provision ws-c3750x-48p", "system mtu routing 1500", "ip routing", "!",
              "ip domain-name corp.example.net", "ip name-server 10.0.0.53", "ip ssh version 2",
              "ip ssh time-out 60", "vtp domain CORP", "vtp mode transparent", "!",
              "spanning-tree mode rapid-pvst", "spanning-tree extend system-id", "spanning-tree vlan 1-4094 priority 24576",
              "!", "vlan internal allocation policy ascending", "!"})
            add(QString::fromLatin1(line));
    }

    void site(int site)
    {
        // The sections share the generator, so their order fixes the text as well. One site gives
        // 470 to 630 lines, so 200000 lines take more than 300 sites.
        vlans(site);
        accessPorts(site);
        trunkPorts(site);
        svis(site);
        ospf(site);
        bgp(site);
        staticRoutes(site);
        accessLists(site);
        management(site);
    }

    void vlans(int site)
    {
        for (int v = 0; v < 12; ++v) {
            // Site 1 gets 11, 21 and so on up to 121. The remainder makes neighbouring sites
            // differ, while site 8 has the same numbers as site 1. The range of 10 to 126 stays
            // within the 10-130 that the trunks allow.
            const int id = 10 + v * 10 + site % 7;
            add(QStringLiteral("vlan %1").arg(id));
            // Twelve VLANs share seven roles, so the names wrap: v = 7 is USERS again.
            add(QStringLiteral(" name SITE%1_%2").arg(site).arg(Roles[v % Roles.size()]));
            add(QStringLiteral("!"));
        }
    }

    void accessPorts(int site)
    {
        for (int port = 1; port <= 48; ++port) {
            // The remainder keeps the switch number at 1 to 9, so sites 1 and 10 both write ports
            // of switch 2.
            add(QStringLiteral("interface GigabitEthernet%1/0/%2").arg(site % 9 + 1).arg(port));
            // C++17 evaluates the chained calls from left to right, so role, room and letter are
            // drawn in a fixed order.
            add(QStringLiteral(" description %1 floor %2 room %3%4")
                    .arg(Roles[pick(Roles.size())])
                    .arg(site % 40 + 1)
                    .arg(pick(30) + 1)
                    .arg(QChar(u'A' + pick(6))));
            // The same formula as in vlans() with a drawn step of 0 to 11, so the port lands on a
            // VLAN this site has declared.
            add(QStringLiteral(" switchport access vlan %1").arg(10 + pick(12) * 10 + site % 7));
            add(QStringLiteral(" switchport mode access"));
            if (chance(60))
                add(QStringLiteral(" switchport voice vlan 200"));
            add(QStringLiteral(" spanning-tree portfast"));
            if (chance(30))
                add(QStringLiteral(" spanning-tree bpduguard enable"));
            if (chance(15))
                add(QStringLiteral(" shutdown"));
            add(QStringLiteral("!"));
        }
    }

    void trunkPorts(int site)
    {
        // Numbers run from 1 to 64, and site 64 wraps to 1. The members' channel-group and the
        // exception in ospf() use the same expression, so they name this interface.
        add(QStringLiteral("interface Port-channel%1").arg(site % 64 + 1));
        add(QStringLiteral(" description uplink to distribution %1").arg(site));
        add(QStringLiteral(" switchport trunk encapsulation dot1q"));
        add(QStringLiteral(" switchport trunk allowed vlan 10-130,200"));
        add(QStringLiteral(" switchport mode trunk"));
        add(QStringLiteral("!"));
        for (int port = 1; port <= 4; ++port) {
            add(QStringLiteral("interface TenGigabitEthernet%1/1/%2").arg(site % 9 + 1).arg(port));
            add(QStringLiteral(" description trunk member %1").arg(port));
            add(QStringLiteral(" switchport trunk encapsulation dot1q"));
            add(QStringLiteral(" switchport trunk allowed vlan 10-130,200"));
            add(QStringLiteral(" switchport mode trunk"));
            if (chance(20))
                add(QStringLiteral(" spanning-tree guard root"));
            add(QStringLiteral(" channel-group %1 mode active").arg(site % 64 + 1));
            add(QStringLiteral("!"));
        }
    }

    void svis(int site)
    {
        for (int v = 0; v < 6; ++v) {
            // The first six of the site's VLANs get a gateway. The number doubles as the third
            // octet of the subnet, where it is at most 66.
            const int id = 10 + v * 10 + site % 7;
            // A long text has more than 255 sites, so the remainder keeps the octet at 0 to 249;
            // sites 1 and 251 share their subnets.
            const QString subnet = QStringLiteral("10.%1.%2").arg(site % 250).arg(id);
            add(QStringLiteral("interface Vlan%1").arg(id));
            add(QStringLiteral(" description %1 gateway").arg(Roles[v % Roles.size()]));
            add(QStringLiteral(" ip address %1.1 255.255.255.0").arg(subnet));
            add(QStringLiteral(" ip helper-address 10.0.0.67"));
            // accessLists() writes the list of this name later in the same site.
            if (chance(50))
                add(QStringLiteral(" ip access-group ACL_SITE%1 in").arg(site));
            add(QStringLiteral(" standby %1 ip %2.254").arg(v + 1).arg(subnet));
            add(QStringLiteral(" standby %1 priority 110").arg(v + 1));
            add(QStringLiteral(" standby %1 preempt").arg(v + 1));
            add(QStringLiteral("!"));
        }
    }

    void ospf(int site)
    {
        add(QStringLiteral("router ospf %1").arg(site));
        add(QStringLiteral(" router-id 10.255.%1.1").arg(site % 250));
        add(QStringLiteral(" log-adjacency-changes"));
        add(QStringLiteral(" passive-interface default"));
        add(QStringLiteral(" no passive-interface Port-channel%1").arg(site % 64 + 1));
        for (int n = 0; n < 6; ++n)
            add(QStringLiteral(" network 10.%1.%2.0 0.0.0.255 area %3").arg(site % 250).arg(n * 10).arg(site % 4));
        add(QStringLiteral(" redistribute static subnets"));
        add(QStringLiteral("!"));
    }

    void bgp(int site)
    {
        // The site's own number is 65000 to 65499, apart from the neighbours' 64513 to 64516.
        add(QStringLiteral("router bgp %1").arg(65000 + site % 500));
        add(QStringLiteral(" bgp log-neighbor-changes"));
        for (int n = 1; n <= 4; ++n) {
            const QString peer = QStringLiteral("172.16.%1.%2").arg(site % 250).arg(n);
            add(QStringLiteral(" neighbor %1 remote-as %2").arg(peer).arg(64512 + n));
            add(QStringLiteral(" neighbor %1 description ISP-%2 edge").arg(peer).arg(n));
            if (chance(40))
                add(QStringLiteral(" neighbor %1 password 7 0822455D0A16").arg(peer));
        }
        add(QStringLiteral(" network 10.%1.0.0 mask 255.255.0.0").arg(site % 250));
        // Names the process that ospf() has opened for this site.
        add(QStringLiteral(" redistribute ospf %1").arg(site));
        add(QStringLiteral("!"));
    }

    void staticRoutes(int site)
    {
        for (int r = 0; r < 5; ++r)
            add(QStringLiteral("ip route 192.168.%1.0 255.255.255.0 10.%2.0.%3").arg(r).arg(site % 250).arg(r + 2));
        // The default route points at the site's first BGP neighbour, n = 1 in bgp().
        add(QStringLiteral("ip route 0.0.0.0 0.0.0.0 172.16.%1.1").arg(site % 250));
        add(QStringLiteral("!"));
    }

    void accessLists(int site)
    {
        add(QStringLiteral("ip access-list extended ACL_SITE%1").arg(site));
        for (int e = 0; e < 10; ++e)
            add(QStringLiteral(" permit tcp 10.%1.%2.0 0.0.0.255 any eq %3")
                    .arg(site % 250)
                    .arg(e * 10)
                    .arg(Ports[pick(Ports.size())]));
        add(QStringLiteral(" deny   ip any any log"));
        add(QStringLiteral("!"));
        // The remainders keep to the IOS number ranges: 10 to 98 for a standard list here, and 100
        // to 198 below for an extended one, the kind that takes a protocol such as ip.
        add(QStringLiteral("access-list %1 permit 10.%2.0.0 0.0.255.255").arg(10 + site % 89).arg(site % 250));
        if (chance(25))
            add(QStringLiteral("access-list %1 permit ip any any").arg(100 + site % 99));
        add(QStringLiteral("!"));
    }

    void management(int site)
    {
        add(QStringLiteral("logging host 10.0.%1.20").arg(site % 250));
        add(QStringLiteral("logging trap informational"));
        add(QStringLiteral("snmp-server community %1 RO 10").arg(chance(30) ? "public" : "n0c-r3ad"));
        if (chance(10))
            add(QStringLiteral("snmp-server community private RW"));
        add(QStringLiteral("snmp-server host 10.0.%1.30 version 2c n0c-r3ad").arg(site % 250));
        // The last octet cycles through 1 to 4 with the site, and that of the TACACS+ host below
        // through 40 to 42.
        add(QStringLiteral("ntp server 10.0.0.%1").arg(site % 4 + 1));
        add(QStringLiteral("tacacs-server host 10.0.0.%1 key 7 104D000A0618").arg(site % 3 + 40));
        add(QStringLiteral("banner motd ^C Authorised access only: site %1 ^C").arg(site));
        add(QStringLiteral("!"));
        add(QStringLiteral("line con 0"));
        add(QStringLiteral(" exec-timeout %1").arg(chance(20) ? "0 0" : "15 0"));
        add(QStringLiteral(" logging synchronous"));
        add(QStringLiteral("line vty 0 4"));
        add(QStringLiteral(" access-class 10 in"));
        add(QStringLiteral(" password 7 094F471A1A0A"));
        add(QStringLiteral(" transport input %1").arg(chance(50) ? "ssh" : "telnet ssh"));
        add(QStringLiteral("!"));
    }

    // Both lists are filled during static initialisation, so text must be generated after that, as
    // it is when called from main. With an empty list pick would divide by zero.
    inline static const QStringList Roles{"USERS", "VOICE", "PRINTERS", "SERVERS", "CAMERAS", "WIFI", "MGMT"};
    inline static const QList<int> Ports{22, 25, 53, 80, 123, 443, 445, 3389, 8080};

    const int lineCount_;
    QStringList lines_;
    // A fixed seed and the fully specified minstd engine give the same text everywhere.
    std::minstd_rand random_{20261215u};
};

} // namespace

QString GeneratedConfiguration(int lineCount)
{
    // Without this, a count of 0 would ask resize for -1 lines.
    if (lineCount <= 0)
        return {};
    // A new writer starts the generator from its seed again, so repeated calls agree, and a
    // shorter text matches the start of a longer one up to its "end".
    return ConfigWriter(lineCount).text();
}
