import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window

// The main window: the control panel, bound to the engine's model. No logic of its own.
ApplicationWindow {
    id: window
    title: "Tavlin"
    width: 420
    height: 520
    minimumWidth: 380
    visible: false

    // The settings window, on the tab it showed last.
    Shortcut {
        sequence: "Ctrl+,"
        context: Qt.ApplicationShortcut
        onActivated: settingsWindow.open()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10

        Frame {
            Layout.fillWidth: true
            RowLayout {
                anchors.fill: parent
                spacing: 12
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label { text: qsTranslate("Tavlin", "Не давати Mac заснути"); font.bold: true; font.pixelSize: 15 }
                    Label {
                        objectName: "tileDetail"
                        text: panel.tileDetail
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                        opacity: 0.7
                        font.pixelSize: 12
                    }
                }
                Switch {
                    objectName: "sessionSwitch"
                    Accessible.name: qsTranslate("Tavlin", "Не давати Mac заснути")
                    checked: engine.isActive
                    enabled: !engine.busy
                    onToggled: panel.toggle()
                }
            }
        }

        Frame {
            Layout.fillWidth: true
            ColumnLayout {
                anchors.fill: parent
                spacing: 8
                RowLayout {
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 1
                        Label { text: qsTranslate("Tavlin", "Працювати із закритою кришкою") }
                        Label {
                            text: panel.lidDetail
                            color: panel.lidWarning ? "darkorange" : palette.text
                            opacity: panel.lidWarning ? 1 : 0.7
                            font.pixelSize: 12
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                        }
                    }
                    Switch { checked: preferences.closedLid; onToggled: preferences.closedLid = checked }
                }
                RowLayout {
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 1
                        Label { text: qsTranslate("Tavlin", "Не гасити екран") }
                        Label { text: panel.displayDetail; opacity: 0.7; font.pixelSize: 12; wrapMode: Text.Wrap; Layout.fillWidth: true }
                    }
                    Switch { checked: preferences.keepDisplayOn; onToggled: preferences.keepDisplayOn = checked }
                }
                RowLayout {
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 1
                        Label { text: qsTranslate("Tavlin", "Тривалість") }
                        Label { text: panel.lengthDetail; opacity: 0.7; font.pixelSize: 12; wrapMode: Text.Wrap; Layout.fillWidth: true }
                    }
                    ComboBox {
                        Accessible.name: qsTranslate("Tavlin", "Тривалість")
                        model: panel.lengthTitles
                        currentIndex: panel.lengthIndex
                        onActivated: (index) => panel.lengthIndex = index
                        implicitContentWidthPolicy: ComboBox.WidestText
                    }
                }
            }
        }

        Frame {
            objectName: "notice"
            visible: panel.hasNotice
            Layout.fillWidth: true
            background: Rectangle {
                radius: 8
                color: panel.noticeIsError ? "#33ff3b30" : "#33ff9500"
            }
            ColumnLayout {
                anchors.fill: parent
                Label { text: panel.noticeTitle; font.bold: true; wrapMode: Text.Wrap; Layout.fillWidth: true }
                Label { text: panel.noticeMessage; wrapMode: Text.Wrap; Layout.fillWidth: true; font.pixelSize: 12 }
                Button {
                    visible: panel.noticeAction !== ""
                    text: panel.noticeAction
                    onClicked: panel.performNoticeAction()
                }
            }
        }

        Label {
            visible: panel.lidReport !== ""
            text: panel.lidReport
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            font.pixelSize: 12
        }

        Item { Layout.fillHeight: true }

        RowLayout {
            Layout.fillWidth: true
            Label { text: panel.powerText; opacity: 0.7; font.pixelSize: 12 }
            Item { Layout.fillWidth: true }
            Label { visible: panel.lidClosed; text: qsTranslate("Tavlin", "Кришку закрито"); opacity: 0.7; font.pixelSize: 12 }
        }
    }
}
