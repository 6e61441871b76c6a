/*
 * Settles which file a topology picture is shown from, turning a bitmap into a JPEG on the way and
 * passing other paths through.
 */
#include "workspace/topology/TopologyPicture.h"

#include <QImage>
#include <QImageReader>

namespace {

// A relative name, so it lands in the current working directory, and each conversion overwrites
// the one before.
const QString ConvertedBitmapFile = QStringLiteral("tempTp.jpg");

} // namespace

QString FileExtension(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype separator = std::max({path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')),
                                          path.lastIndexOf(QLatin1Char(':'))});
    // Without a dot or separator both are -1 and the result is empty. In "maps.v2/plan" the dot
    // precedes the slash, so that is empty too.
    return dot > separator ? path.mid(dot) : QString();
}

QString PrepareTopologyFile(const QString &chosenPath)
{
    if (FileExtension(chosenPath) != QLatin1String(".bmp"))
        return chosenPath;
    QImageReader reader(chosenPath, "bmp");
    const QImage bitmap = reader.read();
    if (bitmap.isNull())
        throw PictureError(QStringLiteral("Cannot read the bitmap \"%1\": %2").arg(chosenPath, reader.errorString()));
    if (!bitmap.save(ConvertedBitmapFile, "JPEG"))
        throw PictureError(QStringLiteral("Cannot write \"%1\" in the working directory.").arg(ConvertedBitmapFile));
    return ConvertedBitmapFile;
}
