#pragma once
// The wrapper through which every message reaches the user: it colours the whole status bar by
// the kind of the message, shows the message for a while, and keeps the wavelength label at the
// right end of the bar.

#include <QObject>
#include <QString>

class QLabel;
class QStatusBar;

namespace orlenz {

enum class MessageKind { info, warning, error };

class StatusBar {
public:
    // Display time of a message unless the caller gives another; 0 keeps a message until the
    // next one replaces it.
    static constexpr int defaultTime = 10000;

    explicit StatusBar(QStatusBar* statusBar);
    ~StatusBar();
    StatusBar(const StatusBar&) = delete;
    StatusBar& operator=(const StatusBar&) = delete;

    // Makes the permanent wavelength label for `wavelength_mm` and adds it to the bar.
    QLabel* init_statusBar(double wavelength_mm);
    static void showWavelength(QLabel* label, double wavelength_mm);
    // "λ = 1000.0 nm" for 0.001 mm.
    static QString wavelengthText(double wavelength_mm);

    void showMessage(const QString& text, int time = defaultTime, MessageKind kind = MessageKind::info);
    // Returns the bar to its plain look once its message is gone.
    void statusChanged(const QString& message);

    // The bar's style sheet for each kind of message, and once no message is shown.
    static QString styleOf(MessageKind kind);
    static const QString plainStyle;

private:
    QStatusBar* statusBar;
    QMetaObject::Connection messageConnection;
};

} // namespace orlenz
