#pragma once

#include <QString>

#include <functional>

class ConfigPane;
class TopologyView;

// The parts of the main window that the record and search windows read and write.
struct RecordWorkspace {
    QString programFolder;
    ConfigPane &MyConf;
    TopologyView &TopologyMap;
    // Read at each save: the file of the picture last opened, never one shown
    // from a database; emptied with the view when a record without a picture is loaded.
    QString &TopologyFile;
    // Asked before a record replaces the pane's text outside the Load command
    // (a search hit); false leaves the pane as it is.
    std::function<bool()> mayReplaceText = [] { return true; };
};
