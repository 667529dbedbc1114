#pragma once

#include <QLatin1String>

// Gives an object the name that tests and style sheets find it by, where it
// is made: named(new QLabel(this), "LblName").
template <typename T> T *named(T *object, const char *name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}
