#pragma once

// The screens of Qt's offscreen platform, changed while a test runs: a
// projector plugged in and pulled out again, as Qt reports it for a real
// one (screenAdded, screenRemoved). The platform takes a new list of
// screens and tells the difference by their names.

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QRect>
#include <QString>

#include <qpa/qplatformnativeinterface.h>

#include <utility>

namespace OffscreenScreens {

inline bool available()
{
    return QGuiApplication::platformName() == QLatin1String("offscreen");
}

// Sets the screens, each a name and a place on the desktop; the first is the
// primary one. The platform's own first screen has no name.
inline bool set(const QList<std::pair<QString, QRect>> &screens)
{
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    if (!available() || !native)
        return false;
    using SetConfiguration = void (*)(const QJsonObject &, QPlatformNativeInterface *);
    auto setConfiguration = reinterpret_cast<SetConfiguration>(
        native->nativeResourceForIntegration("setConfiguration"));
    if (!setConfiguration)
        return false;
    QJsonArray list;
    for (const auto &[name, place] : screens) {
        list.append(QJsonObject{{"name", name},
                                {"x", place.x()},
                                {"y", place.y()},
                                {"width", place.width()},
                                {"height", place.height()},
                                {"logicalDpi", 96},
                                {"logicalBaseDpi", 96},
                                {"dpr", 1.0}});
    }
    setConfiguration(QJsonObject{{"screens", list}}, native);
    return QGuiApplication::screens().size() == screens.size();
}

} // namespace OffscreenScreens
