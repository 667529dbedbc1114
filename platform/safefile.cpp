#include "platform/safefile.h"

namespace SafeFile {

QString describe(Kind kind)
{
    switch (kind) {
    case Kind::Missing:
        return QStringLiteral("neexistuje");
    case Kind::OwnFile:
        return QStringLiteral("je súbor tejto stanice");
    case Kind::ForeignFile:
        return QStringLiteral("patrí inému používateľovi");
    case Kind::Link:
        return QStringLiteral("je symbolický odkaz");
    case Kind::Folder:
        return QStringLiteral("je priečinok");
    case Kind::Special:
        return QStringLiteral("je špeciálny súbor (rúra, soket alebo zariadenie)");
    case Kind::Unknown:
        break;
    }
    return QStringLiteral("sa nedá preskúmať");
}

} // namespace SafeFile
