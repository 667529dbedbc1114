/*
 * Lays a table of title values over the proxied model's horizontal header; whatever has no entry
 * is answered by the source.
 */
#include "app/columntitles.h"

void ColumnTitles::setTitleData(int column, int role, const QVariant &value)
{
    m_titles.insert({column, role}, value);
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

QVariant ColumnTitles::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        const auto it = m_titles.constFind({section, role});
        // Presence decides, not validity: a stored invalid QVariant still hides the source's
        // value.
        if (it != m_titles.constEnd())
            return *it;
    }
    return QIdentityProxyModel::headerData(section, orientation, role);
}
