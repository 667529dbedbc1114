#include "app/fittingtext.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>

#include <cmath>

namespace {

// What a line edit keeps clear around its text: its own margin on each side
// and the cursor after the last letter.
constexpr int TextMargins = 2 * 2 + 2;

} // namespace

FittingText::FittingText(QLineEdit *edit, qreal smallest)
    : QObject(edit), m_edit(edit), m_smallest(smallest)
{
    connect(edit, &QLineEdit::textChanged, this, &FittingText::fit);
    edit->installEventFilter(this);
}

bool FittingText::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit &&
        (event->type() == QEvent::Resize || (event->type() == QEvent::FontChange && !m_fitting)))
        fit();
    return QObject::eventFilter(watched, event);
}

void FittingText::fit()
{
    // The parent's font is the size to come back to.
    const QWidget *parent = m_edit->parentWidget();
    QFont font = parent ? parent->font() : m_edit->font();
    const int full = QFontInfo(font).pixelSize();
    const int smallest = int(std::ceil(full * m_smallest));
    const int room = m_edit->contentsRect().width() - m_edit->textMargins().left() -
                     m_edit->textMargins().right() - TextMargins;
    int size = full;
    font.setPixelSize(size);
    while (size > smallest && QFontMetrics(font).horizontalAdvance(m_edit->text()) > room)
        font.setPixelSize(--size);
    if (m_edit->font() == font)
        return;
    m_fitting = true;
    m_edit->setFont(font);
    m_fitting = false;
}
