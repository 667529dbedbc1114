#include "app/iconimagelist.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <utility>

namespace {

// The pictures that controls of the window show; every other index holds the
// neutral square.
const std::pair<int, const char *> drawnPictures[] = {
    {13, "tools"},       // tools page
    {19, "answer"},      // answer columns
    {49, "save"},        // save the contestants list
    {53, "contact"},     // registration page, e-mail column
    {58, "flag"},        // end of game signal
    {77, "play"},        // start of game signal
    {84, "school"},      // school column
    {88, "question"},    // question column
    {90, "clock"},       // time column
    {107, "person"},     // contestants page, name column
    {113, "game"},       // game page
    {122, "star"},       // points
    {124, "board"},      // class column
    {147, "connect"},    // connect the board
    {149, "reset"},      // indicator reset
    {165, "disconnect"}, // board connected
    {172, "wrong"},      // wrong answer signal
    {173, "correct"},    // correct answer signal
    {185, "open"},       // load a question set
    {186, "import"},     // import questions
    {187, "edit"},       // edit a question set
    {188, "new"},        // a new question set
    {189, "warning"},    // a question set with mistakes
};

// Larger renderings join each icon so that scaled screens get sharp pictures.
const int iconSizes[] = {16, 24, 32, 48, 64};
const int bigIconSizes[] = {16, 24, 32, 48, 64, 96, 128, 256};
// The window icon's full drawing turns to mud at 16 px; that size has its own.
const int windowIconSizes[] = {16, 24, 32, 48, 64, 96, 128, 256};
const int smallestFullDrawing = 24;

QImage renderSvg(QSvgRenderer &renderer, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (renderer.isValid()) {
        QPainter painter(&image);
        renderer.render(&painter, QRectF(0, 0, size, size));
    }
    return image;
}

QImage neutralPicture(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal unit = size / 16.0;
    painter.setPen(QPen(QColor(0x8c, 0x8c, 0x8c), unit));
    painter.setBrush(QColor(0xd4, 0xd4, 0xd4));
    painter.drawRoundedRect(QRectF(3.5 * unit, 3.5 * unit, 9 * unit, 9 * unit), 2 * unit, 2 * unit);
    return image;
}

// Renders the picture at every size; the first rendering is the list's own.
template <typename Sizes>
QIcon svgIcon(const QString &path, const Sizes &sizes, QPixmap *first = nullptr)
{
    QSvgRenderer renderer(path);
    QIcon icon;
    for (int size : sizes) {
        const QPixmap pixmap = QPixmap::fromImage(renderSvg(renderer, size));
        if (first && first->isNull())
            *first = pixmap;
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

IconImageList::IconImageList()
{
    QIcon neutral;
    for (int size : iconSizes)
        neutral.addPixmap(QPixmap::fromImage(neutralPicture(size)));
    const QPixmap neutralPixmap = QPixmap::fromImage(neutralPicture(Size));

    m_pictures.reserve(Count);
    m_icons.reserve(Count);
    for (int i = 0; i < Count; ++i) {
        m_pictures.append(neutralPixmap);
        m_icons.append(neutral);
    }
    for (const auto &[index, name] : drawnPictures) {
        const QString path = QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name));
        QPixmap small;
        m_icons[index] = svgIcon(path, iconSizes, &small);
        m_pictures[index] = small;
    }
}

QPixmap IconImageList::pixmap(int index) const
{
    return m_pictures.value(index);
}

QIcon IconImageList::icon(int index) const
{
    return m_icons.value(index);
}

QIcon IconImageList::startPicture()
{
    return svgIcon(QStringLiteral(":/icons/start.svg"), bigIconSizes);
}

QIcon IconImageList::windowIcon()
{
    QIcon icon;
    for (int size : windowIconSizes)
        icon.addPixmap(QPixmap::fromImage(windowIconImage(size)));
    return icon;
}

QImage IconImageList::windowIconImage(int size)
{
    QSvgRenderer renderer(size < smallestFullDrawing ? QStringLiteral(":/icons/app16.svg")
                                                     : QStringLiteral(":/icons/app.svg"));
    return renderSvg(renderer, size);
}
