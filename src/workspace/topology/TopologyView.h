#pragma once

#include <QPixmap>
#include <QScrollArea>

class QAction;
class QLabel;

// The topology picture `TopologyMap`: one picture from the top-left corner at
// its natural size, scrolled when larger than the view, or, with "Zoom to Fit"
// (the view's context menu), shrunk to fit the view whole.
class TopologyView : public QScrollArea {
    Q_OBJECT
public:
    explicit TopologyView(QWidget *parent = nullptr);

    // Decodes by the file's extension (JPEG for .jpg/.jpeg, bitmap for .bmp,
    // in any case); throws PictureError when the file cannot be read or decoded,
    // leaving the shown picture as it was.
    void showPicture(const QString &path);
    void clearPicture();
    bool hasPicture() const;
    // The picture at its natural size; null when none is shown.
    QPixmap pixmap() const { return picture_; }
    // The size the picture is drawn at now.
    QSize shownSize() const;

    QAction *ZoomToFit;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showAtChosenSize();

    QLabel *shown_;
    QPixmap picture_;
};
