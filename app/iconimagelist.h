#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>

// The window's picture list: 196 pictures of 16x16 pixels, chosen by index.
class IconImageList
{
public:
    static constexpr int Count = 196;
    static constexpr int Size = 16;

    IconImageList();

    // A null pixmap or icon for an index outside the list.
    QPixmap pixmap(int index) const;
    // The same picture, with larger renderings for scaled screens.
    QIcon icon(int index) const;

    // The start button's own 48x48 picture and the window's icon.
    static QIcon startPicture();
    static QIcon windowIcon();
    // The window's icon drawn at size x size pixels: the drawing made for
    // small sizes below 24 pixels, the full one from there on. The desktop's
    // icon theme gets these too.
    static QImage windowIconImage(int size);

private:
    QList<QPixmap> m_pictures;
    QList<QIcon> m_icons;
};
