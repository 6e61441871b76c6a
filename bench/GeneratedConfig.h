#pragma once

#include <QString>

// A Cisco IOS style running configuration of exactly `lineCount` lines joined by
// "\n", the same text for the same count: a device header, then sites of VLANs,
// access and trunk ports, SVIs, OSPF and BGP, static routes, access lists and
// management lines in turn, and "end" as the last line.
QString GeneratedConfiguration(int lineCount);
