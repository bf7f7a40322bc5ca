#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QRect>
#include <QString>

#include <optional>

namespace tavlin {

// The tray's panel on sway, which places every window itself and tells its clients nothing of
// the pointer (waybar's tray reports a click in the icon's own coordinates): sway's IPC moves
// the floating panel to the pointer, and then against the bar, inside the workspace.
class SwayPlacement final {
public:
    // The socket sway names in the session (SWAYSOCK); empty elsewhere.
    static QString socketPath();
    static bool available() { return !socketPath().isEmpty(); }

    // A rule for sway, given once: the panel floats and is mapped at the pointer from its first
    // frame on (not in the middle of the screen, then moved).
    static bool addRule(const QString& title, qint64 pid);
    // Moves the panel window of this process with this title by the pointer; false when sway
    // did not have it (not mapped yet) or could not be asked.
    static bool placeByPointer(const QString& title, qint64 pid, int gap);

    // The i3 IPC frames and what is read from their answers.
    static QByteArray frame(quint32 type, const QByteArray& payload);
    static std::optional<QByteArray> payloadOf(const QByteArray& frame, quint32 type);
    struct Found {
        QRect window;
        QRect workspace;
    };
    static std::optional<Found> find(const QJsonObject& tree, const QString& title, qint64 pid);
    // Where the panel goes once sway has put it centred on the pointer (kept on the output):
    // against the bar's edge of the workspace nearest to it.
    static QPoint corrected(const QRect& moved, const QRect& workspace, int gap);
    static QByteArray criteria(const QString& title, qint64 pid);
};

} // namespace tavlin
