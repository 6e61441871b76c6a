#pragma once

#include <QByteArray>
#include <QString>

// A stored picture is shown through this file in the current working directory.
inline constexpr char ScratchPictureFile[] = "outfile.jpg";

// Writes the bytes to "outfile.jpg" (created or overwritten) and returns its
// path for the picture view to load. Throws ConfDbError when it cannot be written.
QString WriteScratchPicture(const QByteArray &bytes);
