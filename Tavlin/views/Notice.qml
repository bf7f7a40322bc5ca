import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavlin.Views

// A coloured message box with an optional button. kind: "warning", "error" or "info".
Item {
    id: notice
    property string kind: "warning"
    property string title
    property string message
    property string action
    property var perform: null

    readonly property color kindColor: kind === "error" ? Style.red : kind === "info" ? Style.accent : Style.orange
    readonly property string kindSymbol: kind === "error" ? "xmark.octagon.fill"
                                       : kind === "info" ? "info.circle.fill" : "exclamationmark.triangle.fill"
    readonly property bool hasButton: action !== "" && typeof perform === "function"

    implicitWidth: layout.implicitWidth + 24
    implicitHeight: layout.implicitHeight + 24

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Style.withAlpha(notice.kindColor, Style.noticeTint)
        border.color: Style.withAlpha(notice.kindColor, 0.25)
        border.width: 1
    }
    RowLayout {
        id: layout
        x: 12
        y: 12
        width: notice.width - 24
        spacing: 10

        Item {
            Layout.preferredWidth: 28
            Layout.preferredHeight: symbol.height
            Layout.alignment: Qt.AlignTop
            SymbolImage {
                id: symbol
                anchors.horizontalCenter: parent.horizontalCenter
                width: 20 // a symbol at a font size of 15
                height: 20
                symbol: notice.kindSymbol
                color: notice.kindColor
                Accessible.ignored: true
            }
        }
        ColumnLayout {
            spacing: 4
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            Label {
                id: titleLabel
                text: notice.title
                font: Style.calloutBold
                color: Style.text
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Label {
                text: notice.message
                font: Style.caption
                color: Style.secondary
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Button {
                visible: notice.hasButton
                // A notice without an action has no button, for a screen reader either.
                Accessible.ignored: !visible
                Accessible.description: notice.title
                text: notice.action
                font: Style.caption
                Layout.topMargin: 2
                onClicked: notice.perform()
            }
        }
    }
}
