import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tavlin.Views

// The block of controls through which a session is run: the session tile, the three options,
// the notice and the closed-lid report, and the power footer. Everything comes from `panel`
// (a ControlPanelModel, by default the context's `panel`); every action goes back to it.
ColumnLayout {
    id: root
    property QtObject model: typeof panel !== "undefined" ? panel : null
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
                enabled: !root.model.busy
                padding: 0
                background: null
                focusPolicy: Qt.TabFocus
                Accessible.name: root.sessionTitle
                Accessible.description: root.model.tileDetail
                onClicked: root.model.toggle()
                contentItem: RowLayout {
                    spacing: 12
                    PawBadge { pawState: root.model.badgeState; size: 38 }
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
                            text: root.model.tileDetail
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
                isOn: root.model.isActive
                enabled: !root.model.busy
                padding: 0
                Accessible.name: root.sessionTitle
                Accessible.description: root.model.tileDetail
                onFlipped: root.model.toggle()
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
                detail: root.model.lidDetail
                isOn: root.model.closedLid
                tint: root.model.lidWarning ? Style.orangeFill : Style.accent
                onToggled: (on) => root.model.setClosedLid(on)
            }
            Divider { Layout.fillWidth: true }
            OptionRow {
                Layout.fillWidth: true
                symbol: "sun.max.fill"
                title: qsTranslate("Tavlin", "Не гасити екран")
                detail: root.model.displayDetail
                isOn: root.model.keepDisplayOn
                tint: root.model.displayWarning ? Style.orangeFill : Style.accent
                onToggled: (on) => root.model.setKeepDisplayOn(on)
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

                    SymbolBadge { symbol: "timer"; on: root.model.lengthLimited; tint: Style.accent; size: 28 }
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
                            text: root.model.lengthDetail
                            font: Style.caption
                            color: Style.secondary
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                            Accessible.ignored: true
                        }
                    }
                    Item { Layout.minimumWidth: 8 - 10 }
                    LengthPicker {
                        titles: root.model.lengthTitles
                        index: root.model.lengthIndex
                        onPicked: (i) => root.model.lengthIndex = i
                        Accessible.name: qsTranslate("Tavlin", "Тривалість")
                        Accessible.description: root.model.lengthDetail
                    }
                }
            }
        }
    }

    // At most one notice, then the closed-lid report.
    Notice {
        objectName: "notice"
        visible: root.model.hasNotice
        Layout.fillWidth: true
        kind: root.model.noticeKind
        title: root.model.noticeTitle
        message: root.model.noticeMessage
        action: root.model.noticeAction
        perform: root.model.noticeAction !== "" ? function() { root.model.performNoticeAction() } : null
    }
    RowLayout {
        visible: root.model.lidReport !== ""
        Layout.fillWidth: true
        Layout.leftMargin: 4
        Layout.rightMargin: 4
        spacing: 6
        SymbolImage {
            Layout.preferredWidth: reportMetrics.height
            Layout.preferredHeight: reportMetrics.height
            Layout.alignment: Qt.AlignTop
            symbol: root.model.lidReportSymbol
            color: root.model.lidReportWarning ? Style.orange : Style.secondary
            FontMetrics { id: reportMetrics; font: Style.caption }
        }
        Label {
            text: root.model.lidReport
            font: Style.caption
            color: root.model.lidReportWarning ? Style.orange : Style.secondary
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
            symbol: root.model.batterySymbol
            color: Style.secondary
            FontMetrics { id: footerMetrics; font: Style.caption }
        }
        Label { text: root.model.batteryText; font: Style.caption; color: Style.secondary }
        Label { visible: root.model.powerSourceText !== ""; text: "·"; font: Style.caption; color: Style.secondary; Accessible.ignored: true }
        Label { visible: root.model.powerSourceText !== ""; text: root.model.powerSourceText; font: Style.caption; color: Style.secondary }
        Item { Layout.fillWidth: true }
        SymbolImage {
            visible: root.model.lidClosed
            Layout.preferredWidth: Math.round(footerMetrics.height * 1.3)
            Layout.preferredHeight: Math.round(footerMetrics.height * 1.3)
            symbol: "laptopcomputer"
            color: Style.secondary
        }
        Label { visible: root.model.lidClosed; text: qsTranslate("Tavlin", "Кришку закрито"); font: Style.caption; color: Style.secondary }
    }
}
