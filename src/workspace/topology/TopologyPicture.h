#pragma once

#include <QString>

#include <stdexcept>

// A picture that could not be read, decoded or converted; the message says which file and why.
class PictureError : public std::runtime_error {
public:
    explicit PictureError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// The text from the last "." to the end when that "." stands in the file name
// (after the last separator), otherwise empty. Case is kept.
QString FileExtension(const QString &path);

// The file a chosen topology picture is shown from: a ".bmp" file (exactly that
// lower-case extension) is converted to the JPEG "tempTp.jpg" in the working
// directory and that name is returned; any other path is returned as it is.
QString PrepareTopologyFile(const QString &chosenPath);
