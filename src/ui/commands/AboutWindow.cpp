/*
 * Paints a logo into an image and shows it, with a version and a maker line laid over it, in a
 * small fixed-size window that a mouse press closes. AboutCommand opens that window from two menu
 * entries and closes it on the main window's shutdown signal. It is built on request and reused
 * while open; closing deletes it, and the code counts on about_ reading null from then on, so that
 * the next request builds a new one.
 */
#include "ui/commands/AboutWindow.h"

#include "platform/VersionText.h"
#include "ui/PlainText.h"
#include "ui/TForm1.h"

#include <QAction>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace velmora {

namespace {

constexpr int LogoWidth = 350;
constexpr int LogoHeight = 100;

// A small mosaic whose bright tiles spell a V.
void drawTiles(QPainter& p) {
    // The columns end at 12 + 6 * 23 + 20 = 170, left of the line and text that start at 185; the
    // rows end at 5 + 3 * 23 + 20 = 94, inside the height of 100.
    constexpr int cols = 7, rows = 4, tile = 20, gap = 3, left = 12, top = 5;
    const bool v[rows][cols] = {
        {1, 0, 0, 0, 0, 0, 1}, {0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 1, 0, 0}, {0, 0, 0, 1, 0, 0, 0}};
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // Unsigned multiplication wraps, and the high bits then vary from tile to tile. Tile 0
            // gives 0, so its hue is 30; tile 1, a dark one, gets hue 200 + 158 % 70 = 218 and
            // brightness 70 + 40503 % 40 = 93.
            const unsigned h = unsigned(r * 7 + c) * 2654435761u; // fixed jitter, same logo every time
            QColor colour;
            if (v[r][c])
                colour = QColor::fromHsv(int(30 + (h >> 27)), 200, 250);
            else
                colour = QColor::fromHsv(int(200 + ((h >> 24) % 70)), 100, int(70 + ((h >> 16) % 40)));
            QPainterPath path;
            path.addRoundedRect(QRectF(left + c * (tile + gap), top + r * (tile + gap), tile, tile), 3, 3);
            p.fillPath(path, colour);
        }
}

} // namespace

QImage AboutLogo() {
    QImage logo(LogoWidth, LogoHeight, QImage::Format_RGB32);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient back(0, 0, LogoWidth, LogoHeight);
    back.setColorAt(0, QColor(22, 28, 52));
    back.setColorAt(1, QColor(62, 30, 70));
    // A new QImage starts with undefined pixels, so the gradient has to cover the whole rectangle.
    p.fillRect(logo.rect(), back);
    drawTiles(p);
    p.setPen(QPen(QColor(245, 166, 35), 2));
    p.drawLine(185, 74, LogoWidth - 10, 74);
    QFont small(QStringLiteral("Verdana"));
    small.setPixelSize(10);
    p.setFont(small);
    p.setPen(QColor(190, 190, 215));
    p.drawText(QRect(185, 78, LogoWidth - 195, 16), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("live photo mosaic"));
    return logo;
}

// A tool window: window managers give it no minimise or maximise button, whatever they make of
// the button hints (some read a title without buttons as "all buttons").
AboutWindow::AboutWindow(const QString& caption, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("AboutWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
    setFixedSize(LogoWidth, LogoHeight);
    setCursor(Qt::PointingHandCursor);

    auto* logo = Plain(new QLabel(this));
    logo->setObjectName(QStringLiteral("Logo"));
    logo->setPixmap(QPixmap::fromImage(AboutLogo()));
    logo->setGeometry(0, 0, LogoWidth, LogoHeight);

    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(10);
    // Right-aligned at the places given; a wider fallback font grows them to the left, never off the edge.
    auto line = [this, &font](const char* name, const QString& text, int left, int top) {
        auto* label = Plain(new QLabel(text, this));
        label->setObjectName(QLatin1String(name));
        label->setFont(font);
        label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        const QFontMetrics fm(font);
        const int right = LogoWidth - 10;
        // The right edge is fixed at 340. With left at 185, a text 120 wide keeps x at 185, while
        // one 200 wide moves it to 140.
        const int x = qMin(left, right - fm.horizontalAdvance(text));
        label->setGeometry(x, top, right - x, fm.height());
    };
    line("VersionLbl", QStringLiteral("Velmora ") + VersionText(), 185, 50);
    line("MakerLbl", QStringLiteral("by Orvane"), 250, 30);
}

void AboutWindow::mousePressEvent(QMouseEvent*) {
    // The logo label covers the whole window, so this relies on QLabel passing on mouse presses it
    // has no use for.
    close();
}

AboutCommand::AboutCommand(TForm1* window) : QObject(window), window_(window) {
    setObjectName(QStringLiteral("AboutCommand"));
    connect(window->menu().about, &QAction::triggered, this, &AboutCommand::ShowAbout);
    connect(window->menu().contact, &QAction::triggered, this, &AboutCommand::ShowAbout);
    connect(window, &TForm1::closingSecondaryWindows, this, [this] {
        if (about_) about_->close();
    });
}

AboutWindow* AboutCommand::ShowAbout() {
    if (!about_) {
        // Read afresh for each new window, so a window already open keeps its caption when the
        // language changes.
        const QString caption = window_->texts().text(1).trimmed();
        about_ = new AboutWindow(caption.isEmpty() ? QStringLiteral("About Velmora") : caption, window_);
        // Centred only when newly built; asking again leaves an open window where the user has
        // moved it.
        if (const QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen())
            about_->move(screen->availableGeometry().center() - about_->rect().center());
    }
    about_->show();
    // For a window already showing, show() changes nothing, so these two calls bring it to the
    // front.
    about_->raise();
    about_->activateWindow();
    return about_;
}

} // namespace velmora
