#include "workspace/topology/TopologyView.h"

#include "workspace/topology/TopologyPicture.h"

#include <QAction>
#include <QImageReader>
#include <QLabel>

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

TopologyView::TopologyView(QWidget *parent)
    : QScrollArea(parent), ZoomToFit(new QAction(tr("&Zoom to Fit"), this)), shown_(new QLabel)
{
    setObjectName(QStringLiteral("TopologyMap"));
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    shown_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWidget(shown_);
    // The picture never stretches the window: what does not fit is scrolled to.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setMinimumSize(0, 0);

    ZoomToFit->setCheckable(true);
    connect(ZoomToFit, &QAction::toggled, this, &TopologyView::showAtChosenSize);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    addAction(ZoomToFit);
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
    picture_ = QPixmap::fromImage(picture);
    showAtChosenSize();
}

void TopologyView::clearPicture()
{
    picture_ = QPixmap();
    showAtChosenSize();
}

bool TopologyView::hasPicture() const
{
    return !picture_.isNull();
}

QSize TopologyView::shownSize() const
{
    return shown_->size();
}

void TopologyView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if (ZoomToFit->isChecked())
        showAtChosenSize();
}

void TopologyView::showAtChosenSize()
{
    if (picture_.isNull()) {
        shown_->clear();
        shown_->resize(0, 0);
        return;
    }
    // The room without scroll bars: a fitted picture needs none.
    const QSize room = maximumViewportSize();
    const bool shrink = ZoomToFit->isChecked() && !room.isEmpty() &&
                        (picture_.width() > room.width() || picture_.height() > room.height());
    // Only shrunk: enlarging a small map would only blur it.
    const QPixmap drawn =
        shrink ? picture_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation) : picture_;
    shown_->setPixmap(drawn);
    shown_->resize(drawn.size());
}
