#pragma once

#include "labrouter/LabRouterServer.h"

#include <QByteArray>

// The lab router of the manual's Quick start, the one tessaly-lab-router
// runs, on 127.0.0.1:2323 in this process.
class DemoRouter {
public:
    static constexpr uint16_t Port = 2323;
    static const QByteArray Prompt;

    DemoRouter() : server_(Port) {}

    // What the Quick start has the reader type on the router between two
    // backups: a changed description and a new voice subinterface.
    void changeConfiguration();

private:
    LabRouterServer server_;
};
