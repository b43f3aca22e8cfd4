#pragma once
// "About Velmora" and "Contact information": the logo with the version and the maker's line.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace velmora {

class TForm1;

// The built-in logo, 350 x 100, drawn by code.
QImage AboutLogo();

class AboutWindow : public QWidget {
    Q_OBJECT
public:
    AboutWindow(const QString& caption, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class AboutCommand : public QObject {
    Q_OBJECT
public:
    explicit AboutCommand(TForm1* window);

    // Shows the About window; asked again while it is open, it brings the same one forward.
    AboutWindow* ShowAbout();

private:
    TForm1* window_;
    QPointer<AboutWindow> about_;
};

} // namespace velmora
