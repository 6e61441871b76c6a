#pragma once

#include <QString>

class ConfigPane;
class TopologyView;

// The parts of the main window that the record and search windows read and write.
struct RecordWorkspace {
    QString programFolder;
    ConfigPane &MyConf;
    TopologyView &TopologyMap;
    // Read at each save: the file of the picture last opened, never one shown from a database.
    const QString &TopologyFile;
};
