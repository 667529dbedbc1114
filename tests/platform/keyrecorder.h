#pragma once

// Records the key events a top-level window receives from the window
// system, each one once.

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QString>
#include <QStringList>

class KeyRecorder : public QObject
{
public:
    using QObject::QObject;

    // "+l" for a press of L, "-l" for its release.
    QStringList events;

    QStringList presses() const
    {
        QStringList keys;
        for (const QString &e : events) {
            if (e.startsWith(QLatin1Char('+')))
                keys << e.mid(1);
        }
        return keys;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const QChar sign =
                event->type() == QEvent::KeyPress ? QLatin1Char('+') : QLatin1Char('-');
            QString name = key->text();
            if (name.isEmpty())
                name = QString::number(key->key());
            if (key->modifiers() != Qt::NoModifier)
                name += QStringLiteral("(mod)");
            events << sign + name;
        }
        return QObject::eventFilter(watched, event);
    }
};
