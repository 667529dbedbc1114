#pragma once

#include <QHash>
#include <QIdentityProxyModel>
#include <QPair>

// A model as it is, with the looks of its column titles (pictures, colours,
// alignment) set by the window: the model keeps to its data, the view's
// header shows the design.
class ColumnTitles : public QIdentityProxyModel
{
    Q_OBJECT

public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // What the header shows in role for column; the source's own data for
    // roles not set here.
    void setTitleData(int column, int role, const QVariant &value);

    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QHash<QPair<int, int>, QVariant> m_titles; // (column, role) -> value
};
