#pragma once

#include <QLabel>

// The topology picture `TopologyMap`: one picture at its natural size from the
// top-left corner, clipped to the view.
class TopologyView : public QLabel {
    Q_OBJECT
public:
    explicit TopologyView(QWidget *parent = nullptr);

    // Decodes by the file's extension (JPEG for .jpg/.jpeg, bitmap for .bmp,
    // in any case); throws PictureError when the file cannot be read or decoded,
    // leaving the shown picture as it was.
    void showPicture(const QString &path);
    void clearPicture();
    bool hasPicture() const;
};
