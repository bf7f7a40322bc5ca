import QtQuick
import QtQuick.Controls

// Secondary explanatory text: small, muted, wrapping onto as many lines as it needs.
Label {
    font.pointSize: Qt.application.font.pointSize * 0.85
    color: palette.windowText
    opacity: 0.68
    wrapMode: Text.Wrap
}
