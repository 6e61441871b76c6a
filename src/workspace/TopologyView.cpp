#include "workspace/TopologyView.h"

#include "workspace/TopologyPicture.h"

#include <QImageReader>
#include <QPixmap>

namespace {

QByteArray DecoderFor(const QString &path)
{
    const QString extension = FileExtension(path).toLower();
    if (extension == QLatin1String(".jpg") || extension == QLatin1String(".jpeg"))
        return "jpeg";
    if (extension == QLatin1String(".bmp"))
        return "bmp";
    return {};  // let the reader look at the content
}

} // namespace

TopologyView::TopologyView(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("TopologyMap"));
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The picture never stretches the window: what does not fit is clipped.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setMinimumSize(0, 0);
}

void TopologyView::showPicture(const QString &path)
{
    QImageReader reader(path, DecoderFor(path));
    QImage picture = reader.read();
    if (picture.isNull()) {
        // A bitmap stored from a file named ".BMP" comes back as "outfile.jpg":
        // the bytes, not the name, say what they are.
        QImageReader byContent(path);
        byContent.setDecideFormatFromContent(true);
        picture = byContent.read();
    }
    if (picture.isNull())
        throw PictureError(QStringLiteral("Cannot load the picture \"%1\": %2").arg(path, reader.errorString()));
    setPixmap(QPixmap::fromImage(picture));
}

void TopologyView::clearPicture()
{
    clear();
}

bool TopologyView::hasPicture() const
{
    return !pixmap().isNull();
}
