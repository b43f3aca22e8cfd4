#pragma once
// The detached viewer's own top-level window: it reports its keys and its closing to whoever
// detached the viewer into it.

#include <QWidget>

namespace velmora {

class ViewerForm : public QWidget {
    Q_OBJECT
public:
    explicit ViewerForm(const QString& caption);

    // Puts `content` in the window, filling its client area.
    void dock(QWidget* content);

signals:
    void keyPressed(int key);
    void closing();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

} // namespace velmora
