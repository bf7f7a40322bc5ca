import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavlin.Views

// The block of controls through which a session is run: the session tile, the three options,
// the notice and the closed-lid report, and the power footer. Everything comes from `panel`
// (a ControlPanelModel); every action goes back to it.
ColumnLayout {
    id: root
    property QtObject panel
    spacing: 10

    readonly property string sessionTitle: qsTranslate("Tavlin", "Не давати Mac заснути")

    // The session tile.
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: tile.implicitHeight + 24
        radius: 12
        color: Style.quinaryFill

        RowLayout {
            id: tile
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 12

            AbstractButton {
                id: tileButton
                objectName: "sessionTile"
                Layout.fillWidth: true
                enabled: !root.panel.busy
                padding: 0
                background: null
                focusPolicy: Qt.TabFocus
                Accessible.name: root.sessionTitle
                Accessible.description: root.panel.tileDetail
                onClicked: root.panel.toggle()
                contentItem: RowLayout {
                    spacing: 12
                    PawBadge { pawState: root.panel.badgeState; size: 38 }
                    ColumnLayout {
                        spacing: 2
                        Layout.fillWidth: true
                        Label {
                            text: root.sessionTitle
                            font: Style.headline
                            color: Style.text
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                            Accessible.ignored: true
                        }
                        Label {
                            objectName: "tileDetail"
                            text: root.panel.tileDetail
                            font: Style.caption
                            color: Style.secondary
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                            Accessible.ignored: true
                        }
                    }
                    Item { Layout.minimumWidth: 8 - 12 }
                }
            }
            SessionSwitch {
                objectName: "sessionSwitch"
                isOn: root.panel.isActive
                enabled: !root.panel.busy
                padding: 0
                Accessible.name: root.sessionTitle
                Accessible.description: root.panel.tileDetail
                onFlipped: root.panel.toggle()
            }
        }
    }

    // The options.
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: options.implicitHeight
        radius: 12
        color: Style.quinaryFill

        ColumnLayout {
            id: options
            width: parent.width
            spacing: 0

            OptionRow {
                Layout.fillWidth: true
                symbol: "laptopcomputer"
                title: qsTranslate("Tavlin", "Працювати із закритою кришкою")
                detail: root.panel.lidDetail
                isOn: root.panel.closedLid
                tint: root.panel.lidWarning ? Style.orange : Style.accent
                onToggled: (on) => root.panel.setClosedLid(on)
            }
            Divider { Layout.fillWidth: true }
            OptionRow {
                Layout.fillWidth: true
                symbol: "sun.max.fill"
                title: qsTranslate("Tavlin", "Не гасити екран")
                detail: root.panel.displayDetail
                isOn: root.panel.keepDisplayOn
                tint: root.panel.displayWarning ? Style.orange : Style.accent
                onToggled: (on) => root.panel.setKeepDisplayOn(on)
            }
            Divider { Layout.fillWidth: true }
            Item {
                Layout.fillWidth: true
                implicitHeight: lengthRow.implicitHeight + 18

                RowLayout {
                    id: lengthRow
                    x: 12
                    y: 9
                    width: parent.width - 24
                    spacing: 10

                    SymbolBadge { symbol: "timer"; on: root.panel.lengthLimited; tint: Style.accent; size: 28 }
                    ColumnLayout {
                        spacing: 1
                        Layout.fillWidth: true
                        Label {
                            text: qsTranslate("Tavlin", "Тривалість")
                            font: Style.body
                            color: Style.text
                            Accessible.ignored: true
                        }
                        Label {
                            text: root.panel.lengthDetail
                            font: Style.caption
                            color: Style.secondary
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                            Accessible.ignored: true
                        }
                    }
                    Item { Layout.minimumWidth: 8 - 10 }
                    LengthPicker {
                        titles: root.panel.lengthTitles
                        index: root.panel.lengthIndex
                        onPicked: (i) => root.panel.lengthIndex = i
                        Accessible.name: qsTranslate("Tavlin", "Тривалість")
                        Accessible.description: root.panel.lengthDetail
                    }
                }
            }
        }
    }

    // At most one notice, then the closed-lid report.
    Notice {
        objectName: "notice"
        visible: root.panel.hasNotice
        Layout.fillWidth: true
        kind: root.panel.noticeKind
        title: root.panel.noticeTitle
        message: root.panel.noticeMessage
        action: root.panel.noticeAction
        perform: root.panel.noticeAction !== "" ? function() { root.panel.performNoticeAction() } : null
    }
    RowLayout {
        visible: root.panel.lidReport !== ""
        Layout.fillWidth: true
        Layout.leftMargin: 4
        Layout.rightMargin: 4
        spacing: 6
        SymbolImage {
            Layout.preferredWidth: reportMetrics.height
            Layout.preferredHeight: reportMetrics.height
            Layout.alignment: Qt.AlignTop
            symbol: root.panel.lidReportSymbol
            color: root.panel.lidReportWarning ? Style.orange : Style.secondary
            FontMetrics { id: reportMetrics; font: Style.caption }
        }
        Label {
            text: root.panel.lidReport
            font: Style.caption
            color: root.panel.lidReportWarning ? Style.orange : Style.secondary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    // The power footer.
    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 4
        Layout.rightMargin: 4
        spacing: 6
        SymbolImage {
            Layout.preferredWidth: Math.round(footerMetrics.height * 1.3)
            Layout.preferredHeight: Math.round(footerMetrics.height * 1.3)
            symbol: root.panel.batterySymbol
            color: Style.secondary
            FontMetrics { id: footerMetrics; font: Style.caption }
        }
        Label { text: root.panel.batteryText; font: Style.caption; color: Style.secondary }
        Label { visible: root.panel.powerSourceText !== ""; text: "·"; font: Style.caption; color: Style.secondary; Accessible.ignored: true }
        Label { visible: root.panel.powerSourceText !== ""; text: root.panel.powerSourceText; font: Style.caption; color: Style.secondary }
        Item { Layout.fillWidth: true }
        SymbolImage {
            visible: root.panel.lidClosed
            Layout.preferredWidth: Math.round(footerMetrics.height * 1.3)
            Layout.preferredHeight: Math.round(footerMetrics.height * 1.3)
            symbol: "laptopcomputer"
            color: Style.secondary
        }
        Label { visible: root.panel.lidClosed; text: qsTranslate("Tavlin", "Кришку закрито"); font: Style.caption; color: Style.secondary }
    }
}
