/*
 * Builds the status bar's labels and gauges and keeps their texts current. The constructor adds
 * the widgets in display order, since their position follows from the order of addWidget calls.
 * The set methods reduce their text to one line before showing it. The recording panel also
 * carries a colour state, which must be reset when a failure is followed by a new recording.
 */
#include "ui/StatusBarPanels.h"

#include "platform/ProcessMemory.h"
#include "ui/PlainText.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QPalette>
#include <QProgressBar>
#include <QStatusBar>
#include <cmath>

namespace velmora {

namespace {

// The bar is the label's parent and so deletes it. A stretch of 0 keeps the panel near its minimum
// width, while larger values share out the spare room.
QLabel* panel(QStatusBar* bar, const char* name, int minWidth, int stretch = 0) {
    auto* label = Plain(new QLabel(bar));
    label->setObjectName(QLatin1String(name));
    label->setMinimumWidth(minWidth);
    label->setFrameShape(QFrame::NoFrame);
    bar->addWidget(label, stretch);
    return label;
}

} // namespace

StatusBarPanels::StatusBarPanels(QStatusBar* bar) : QObject(bar) {
    ram_ = panel(bar, "RAMPanel", 70);
    status_ = panel(bar, "StatusPanel", 220, 2);
    mode_ = panel(bar, "ModePanel", 160, 1);
    wait_ = panel(bar, "WaitPanel", 0);
    gauge_ = new QProgressBar(bar);
    gauge_->setObjectName(QStringLiteral("ProgGauge"));
    gauge_->setMaximumHeight(14);
    gauge_->setMinimumWidth(160);
    gauge_->setTextVisible(false);
    // The gauge takes no room until a build shows it.
    gauge_->hide();
    bar->addWidget(gauge_, 1);
    rec_ = panel(bar, "RecPanel", 0);
    rec_->hide();
    conv_ = new QProgressBar(bar);
    conv_->setObjectName(QStringLiteral("ConvGauge"));
    conv_->setMaximumHeight(14);
    conv_->setMinimumWidth(160);
    conv_->hide();
    bar->addWidget(conv_, 1);
    cam_ = panel(bar, "CamPanel", 24);
    fps_ = panel(bar, "FPSPanel", 90);
    date_ = panel(bar, "DatePanel", 120);
    status_->setText(QStringLiteral(" Ready"));
    mode_->setText(QStringLiteral("Static mode"));
    fps_->setText(QStringLiteral("Speed: 0 fps"));
}

void StatusBarPanels::setStatus(const QString& text) {
    status_->setText(OneLine(text));
}

void StatusBarPanels::setMode(const QString& text) {
    mode_->setText(OneLine(text));
}

void StatusBarPanels::setWaiting(const QString& text) {
    wait_->setText(OneLine(text));
}

void StatusBarPanels::setRecording(const QString& text) {
    // Clears the red a failed recording may have left before the new text appears.
    rec_->setAutoFillBackground(false);
    rec_->setPalette(QPalette());
    rec_->setText(OneLine(text));
    rec_->show();
}

void StatusBarPanels::setRecordingFailed(const QString& text) {
    // A label does not normally paint its background, so the Window colour shows only with auto
    // fill switched on.
    QPalette red = rec_->palette();
    red.setColor(QPalette::Window, QColor(200, 0, 0));
    red.setColor(QPalette::WindowText, Qt::white);
    rec_->setPalette(red);
    rec_->setAutoFillBackground(true);
    rec_->setText(OneLine(text));
    rec_->show();
}

void StatusBarPanels::clearRecording() {
    rec_->hide();
    rec_->setAutoFillBackground(false);
    rec_->setPalette(QPalette());
    rec_->clear();
}

void StatusBarPanels::refreshMemory() {
    ram_->setText(QStringLiteral("%1 MB").arg(processMemoryMB()));
}

QString StatusBarPanels::dateText(const QDateTime& now) {
    const QDate d = now.date();
    // The day has no leading zero and the month name follows the default locale, so the length of
    // the text varies.
    return QStringLiteral("%1 %2 %3  %4")
        .arg(d.day())
        .arg(QLocale().monthName(d.month(), QLocale::LongFormat))
        .arg(d.year())
        .arg(now.time().toString(QStringLiteral("hh:mm")));
}

void StatusBarPanels::refreshDate() {
    const QString text = dateText(QDateTime::currentDateTime());
    date_->setText(text);
    // The width is fixed anew for each text: 18 characters give 135 pixels, and 19 give 142.5,
    // rounded to the even 142.
    date_->setFixedWidth(int(std::nearbyint(7.5 * double(text.size()))));
}

} // namespace velmora
