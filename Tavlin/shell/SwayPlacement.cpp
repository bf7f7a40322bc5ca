/*
 * Talks to sway over its IPC socket, one connection for each public operation and with blocking
 * waits, so a caller stands still meanwhile. A request is framed, written and answered by a frame
 * of the same type, whose JSON payload is then checked. Placing a window takes three requests in
 * order: move it to the pointer, read the tree to learn where it landed, and move it again to the
 * corrected point. A failed step ends the operation with false.
 */
#include "SwayPlacement.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace tavlin {

namespace {

constexpr char magic[] = "i3-ipc";
constexpr int magicSize = 6;
constexpr int headerSize = magicSize + 8;
constexpr quint32 runCommand = 0;
constexpr quint32 getTree = 4;
constexpr int answerMs = 500;

// Returns the payload of one answer, or nothing on a timeout, a wrong type or a bad header. The
// limit of 500 ms holds for each wait, not for the whole exchange.
std::optional<QByteArray> ask(QLocalSocket& socket, quint32 type, const QByteArray& payload)
{
    socket.write(SwayPlacement::frame(type, payload));
    if (!socket.waitForBytesWritten(answerMs))
        return std::nullopt;
    QByteArray answer;
    while (true) {
        // A local socket is a stream, so a frame may arrive in pieces: the length is readable once
        // 14 bytes are in, and the frame is complete at 14 plus that length.
        if (answer.size() >= headerSize) {
            const quint32 length = qFromLittleEndian<quint32>(answer.constData() + magicSize);
            if (static_cast<quint64>(answer.size()) >= headerSize + quint64(length))
                return SwayPlacement::payloadOf(answer.left(headerSize + int(length)), type);
        }
        if (!socket.waitForReadyRead(answerMs))
            return std::nullopt;
        answer += socket.readAll();
    }
}

bool succeeded(const std::optional<QByteArray>& answer)
{
    if (!answer)
        return false;
    // sway answers with one result for each command in the list, so "floating enable, move
    // position mouse" needs both to succeed. A payload that is not a JSON array parses to an empty
    // one and counts as failure.
    const QJsonArray results = QJsonDocument::fromJson(*answer).array();
    return !results.isEmpty()
        && std::all_of(results.begin(), results.end(), [](const QJsonValue& r) { return r.toObject().value(QStringLiteral("success")).toBool(); });
}

QRect rectOf(const QJsonObject& node)
{
    const QJsonObject r = node.value(QStringLiteral("rect")).toObject();
    return {r.value(QStringLiteral("x")).toInt(), r.value(QStringLiteral("y")).toInt(),
            r.value(QStringLiteral("width")).toInt(), r.value(QStringLiteral("height")).toInt()};
}

// Goes depth first. The workspace is passed by value, so each branch carries the nearest workspace
// above it and siblings do not disturb one another; a match outside any workspace keeps the
// invalid QRect that find() passes in.
std::optional<SwayPlacement::Found> search(const QJsonObject& node, const QString& title, qint64 pid, QRect workspace)
{
    if (node.value(QStringLiteral("type")).toString() == QLatin1String("workspace"))
        workspace = rectOf(node);
    if (node.value(QStringLiteral("pid")).toInteger() == pid && node.value(QStringLiteral("name")).toString() == title)
        return SwayPlacement::Found{rectOf(node), workspace};
    for (const char* key : {"nodes", "floating_nodes"}) {
        for (const QJsonValue& child : node.value(QLatin1String(key)).toArray()) {
            if (auto found = search(child.toObject(), title, pid, workspace))
                return found;
        }
    }
    return std::nullopt;
}

} // namespace

QString SwayPlacement::socketPath()
{
    return qEnvironmentVariable("SWAYSOCK");
}

QByteArray SwayPlacement::frame(quint32 type, const QByteArray& payload)
{
    QByteArray out(magic, magicSize);
    char numbers[8];
    // Length first, then type, both as 32 bits: a payload of 5 bytes with type 4 gives 05 00 00 00
    // 04 00 00 00 after the magic.
    qToLittleEndian<quint32>(quint32(payload.size()), numbers);
    qToLittleEndian<quint32>(type, numbers + 4);
    out.append(numbers, 8);
    return out + payload;
}

std::optional<QByteArray> SwayPlacement::payloadOf(const QByteArray& frame, quint32 type)
{
    if (frame.size() < headerSize || std::memcmp(frame.constData(), magic, magicSize) != 0)
        return std::nullopt;
    const quint32 length = qFromLittleEndian<quint32>(frame.constData() + magicSize);
    const quint32 answered = qFromLittleEndian<quint32>(frame.constData() + magicSize + 4);
    // The frame must be exactly as long as its header says; cut off or with bytes to spare, it is
    // refused. The sum is done in 64 bits so that a huge length cannot wrap around.
    if (answered != type || static_cast<quint64>(frame.size()) != headerSize + quint64(length))
        return std::nullopt;
    return frame.mid(headerSize);
}

std::optional<SwayPlacement::Found> SwayPlacement::find(const QJsonObject& tree, const QString& title, qint64 pid)
{
    return search(tree, title, pid, QRect());
}

QPoint SwayPlacement::corrected(const QRect& moved, const QRect& workspace, int gap)
{
    if (!workspace.isValid())
        return moved.topLeft();
    const int x = std::clamp(moved.x(), workspace.left(), std::max(workspace.left(), workspace.right() + 1 - moved.width()));
    // Centred on the pointer by sway: the pointer was at the panel's middle.
    const bool nearTop = moved.center().y() < workspace.center().y();
    // In a workspace with top 30 and height 1050, a panel 400 high with a gap of 4 goes to y 34
    // near the top and to 1080 - 4 - 400 = 676 near the bottom.
    const int y = nearTop ? workspace.top() + gap : std::max(workspace.top(), workspace.bottom() + 1 - gap - moved.height());
    return {x, y};
}

QByteArray SwayPlacement::criteria(const QString& title, qint64 pid)
{
    QString escaped;
    for (const QChar c : title) {
        // sway reads the title as a regular expression, so its special characters are escaped and
        // the anchors demand the whole title: "A.b" of process 42 gives [pid=42 title="^A\.b$"].
        if (QStringLiteral("\\^$.|?*+()[]{}\"").contains(c))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QStringLiteral("[pid=%1 title=\"^%2$\"]").arg(pid).arg(escaped).toUtf8();
}

bool SwayPlacement::addRule(const QString& title, qint64 pid)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(answerMs))
        return false;
    return succeeded(ask(socket, runCommand, "for_window " + criteria(title, pid) + " floating enable, move position mouse"));
}

bool SwayPlacement::placeByPointer(const QString& title, qint64 pid, int gap)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(answerMs))
        return false;
    const QByteArray which = criteria(title, pid);
    if (!succeeded(ask(socket, runCommand, which + " floating enable, move position mouse")))
        return false;
    // Asked after the first move, so the rectangle found is the one at the pointer, which
    // corrected() relies on.
    const auto tree = ask(socket, getTree, {});
    if (!tree)
        return false;
    const auto found = find(QJsonDocument::fromJson(*tree).object(), title, pid);
    if (!found)
        return false;
    const QPoint at = corrected(found->window, found->workspace, gap);
    return succeeded(ask(socket, runCommand, which + QStringLiteral(" move absolute position %1 %2").arg(at.x()).arg(at.y()).toUtf8()));
}

} // namespace tavlin
