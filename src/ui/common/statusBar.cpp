/*
 * Colours a status bar by the kind of its message and resets it when the message goes. showMessage
 * sets the style and then the text; when the message times out or is cleared, the bar's
 * messageChanged signal arrives with an empty text and statusChanged restores plainStyle. The
 * wavelength label is a permanent widget, so messages do not cover it.
 */
#include "ui/common/statusBar.h"

#include "common/numberText.h"

#include <QLabel>
#include <QStatusBar>

namespace orlenz {

const QString StatusBar::plainStyle = QStringLiteral("QStatusBar{background: black; color: white;}");

StatusBar::StatusBar(QStatusBar* statusBar) : statusBar(statusBar) {
    messageConnection = QObject::connect(statusBar, &QStatusBar::messageChanged, statusBar,
                                         [this](const QString& message) { statusChanged(message); });
}

StatusBar::~StatusBar() {
    // The connection's context is the bar, which may outlive this wrapper, while the lambda holds
    // this; left connected, it would call into a destroyed object.
    QObject::disconnect(messageConnection);
}

QLabel* StatusBar::init_statusBar(double wavelength_mm) {
    auto* label = new QLabel(wavelengthText(wavelength_mm));
    label->setAutoFillBackground(false);
    // Transparent, so the colour of the current message shows behind the label too.
    label->setStyleSheet(QStringLiteral("QLabel{background-color: transparent; color: white}"));
    statusBar->addPermanentWidget(label);
    return label;
}

void StatusBar::showWavelength(QLabel* label, double wavelength_mm) {
    label->setText(wavelengthText(wavelength_mm));
}

QString StatusBar::wavelengthText(double wavelength_mm) {
    return QStringLiteral("λ = %1 nm").arg(QString::fromStdString(formatNumber(wavelength_mm * 1000000.0)));
}

QString StatusBar::styleOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::warning:
        return QStringLiteral("QStatusBar{background:rgba(255,175,0,255);color:black;font-weight:bold;}");
    case MessageKind::error:
        return QStringLiteral("QStatusBar{background:rgba(255,0,0,255);color:black;font-weight:bold;}");
    case MessageKind::info:
        break;
    }
    return QStringLiteral("QStatusBar{background:black;color:white;font-weight:normal;}");
}

void StatusBar::showMessage(const QString& text, int time, MessageKind kind) {
    statusBar->setStyleSheet(styleOf(kind));
    statusBar->showMessage(text, time);
}

void StatusBar::statusChanged(const QString& message) {
    if (message.isEmpty())
        statusBar->setStyleSheet(plainStyle);
}

} // namespace orlenz
