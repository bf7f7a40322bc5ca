import QtQuick
import QtQuick.Controls
import Tavlin.Views

// A short status text with a coloured icon. tone: "good", "attention" or "neutral".
Row {
    id: label
    property string text
    property string tone: "neutral"
    spacing: 5

    SymbolImage {
        anchors.verticalCenter: parent.verticalCenter
        width: Math.round(metrics.height)
        height: width
        symbol: label.tone === "good" ? "checkmark.circle.fill"
              : label.tone === "attention" ? "exclamationmark.circle.fill" : "circle.dashed"
        color: label.tone === "good" ? Style.green : label.tone === "attention" ? Style.orange : Style.secondary
        FontMetrics { id: metrics; font: Style.captionMedium }
    }
    Label {
        anchors.verticalCenter: parent.verticalCenter
        text: label.text
        font: Style.captionMedium
        color: Style.secondary
    }
}
