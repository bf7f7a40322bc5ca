/*
 * Translates between a row index for the view and the seconds kept in Preferences, which stays the
 * only store of the chosen length.
 */
#include "SessionPaneModel.h"

namespace tavlin {

SessionPaneModel::SessionPaneModel(Preferences& preferences, QObject* parent)
    : QObject(parent), preferences_(preferences), items_(tavlin::lengthItems())
{
    connect(&preferences_, &Preferences::lengthChanged, this, &SessionPaneModel::lengthIndexChanged);
}

int SessionPaneModel::lengthIndex() const
{
    return indexOfValue(items_, preferences_.lengthSeconds());
}

void SessionPaneModel::setLengthIndex(int index)
{
    // lengthIndex() gives -1 for a length that is not offered; writing that back, or choosing a
    // separator, must leave the setting alone.
    if (index < 0 || index >= static_cast<int>(items_.size()) || items_[static_cast<std::size_t>(index)].separator)
        return;
    preferences_.setLengthSeconds(items_[static_cast<std::size_t>(index)].value);
}

} // namespace tavlin
