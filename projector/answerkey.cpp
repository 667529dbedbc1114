/*
 * Paints an answer's key: a dark shape chosen by the answer's number, with its letter in white on
 * top. The number is fixed at construction, and letter, shape and object name all follow from it.
 * Each paint works out its geometry from the widget's current size, so nothing has to be
 * recalculated on a resize.
 */
#include "projector/answerkey.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

// Clamping keeps letter() within A to D: 0 becomes 1, 7 becomes 4.
AnswerKey::AnswerKey(int answer, QWidget *parent) : QWidget(parent), m_answer(qBound(1, answer, 4))
{
    setObjectName(QStringLiteral("AnswerKey") + letter());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Static, so the constructor's clamp does not cover it: any number but 1 to 3 gives the square.
AnswerKey::Shape AnswerKey::shapeOf(int answer)
{
    switch (answer) {
    case 1:
        return Shape::Triangle;
    case 2:
        return Shape::Diamond;
    case 3:
        return Shape::Circle;
    default:
        return Shape::Square;
    }
}

QColor AnswerKey::fill()
{
    return QColor(0x1A, 0x1A, 0x1A);
}

QColor AnswerKey::ink()
{
    return QColor(0xFF, 0xFF, 0xFF);
}

void AnswerKey::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    const QRectF r((width() - side) / 2, (height() - side) / 2, side, side);
    QPainterPath path;
    // Where the letter stands: the middle of the shape, lower in the
    // triangle, whose room is at its base.
    QRectF letterBox = r;
    switch (shape()) {
    case Shape::Triangle: {
        // The height of an equilateral triangle: a side of 60 gives about 52, leaving 4 free above
        // and below.
        const qreal h = r.width() * std::sqrt(3.0) / 2;
        const qreal top = r.top() + (r.height() - h) / 2;
        path.moveTo(r.center().x(), top);
        path.lineTo(r.right(), top + h);
        path.lineTo(r.left(), top + h);
        path.closeSubpath();
        // Around the centroid, two thirds of the way down.
        letterBox = QRectF(r.left(), top + h * 0.30, r.width(), h * 0.70);
        break;
    }
    case Shape::Diamond:
        path.moveTo(r.center().x(), r.top());
        path.lineTo(r.right(), r.center().y());
        path.lineTo(r.center().x(), r.bottom());
        path.lineTo(r.left(), r.center().y());
        path.closeSubpath();
        break;
    case Shape::Circle:
        path.addEllipse(r);
        break;
    case Shape::Square: {
        const qreal inset = side * 0.06;
        path.addRect(r.adjusted(inset, inset, -inset, -inset));
        break;
    }
    }
    p.fillPath(path, fill());

    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    // As large as the narrowest shape leaves room for around the letter.
    const qreal share = shape() == Shape::Triangle ? 0.40 : shape() == Shape::Diamond ? 0.44 : 0.58;
    // A side of 60 gives 24 pixels in the triangle, 26 in the diamond, 34 otherwise; never 0,
    // which Qt refuses.
    font.setPixelSize(qMax(1, int(side * share)));
    p.setFont(font);
    p.setPen(ink());
    p.drawText(letterBox, Qt::AlignCenter, QString(letter()));
}
