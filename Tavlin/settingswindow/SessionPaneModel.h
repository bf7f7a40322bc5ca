#pragma once

#include "PickerItem.h"

#include "Preferences.h"

#include <QObject>
#include <QVariantList>

namespace tavlin {

// The Session pane's length picker over the length setting; its switches bind to Preferences.
class SessionPaneModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList lengthItems READ lengthItems CONSTANT)
    Q_PROPERTY(int lengthIndex READ lengthIndex WRITE setLengthIndex NOTIFY lengthIndexChanged)

public:
    explicit SessionPaneModel(Preferences& preferences, QObject* parent = nullptr);

    QVariantList lengthItems() const { return toVariantList(items_); }
    int lengthIndex() const;
    void setLengthIndex(int index);

signals:
    void lengthIndexChanged();

private:
    Preferences& preferences_;
    PickerItems items_;
};

} // namespace tavlin
