import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A short status text after a coloured mark: good, attention or neutral.
RowLayout {
    property string text
    property string tone: "neutral"
    spacing: 5
    Rectangle {
        implicitWidth: 10
        implicitHeight: 10
        radius: 5
        color: parent.tone === "good" ? "#28a745" : parent.tone === "attention" ? "#f08c00" : "transparent"
        border.color: parent.tone === "neutral" ? Qt.alpha(palette.windowText, 0.45) : color
        border.width: 1
    }
    Label {
        text: parent.text
        font.pointSize: Qt.application.font.pointSize * 0.85
        font.weight: Font.Medium
        opacity: 0.75
    }
}
