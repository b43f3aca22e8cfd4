#pragma once
// "Show Controls": the "Mosaic settings" panel in a floating window of its own. One window however
// often it is asked for; closing it puts the panel back on its hidden page.

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace velmora {

class TForm1;

class FloatingPanelWindow : public QWidget {
    Q_OBJECT
public:
    explicit FloatingPanelWindow(QWidget* parent);

signals:
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;
};

class MosaicSettingsWindow : public QObject {
    Q_OBJECT
public:
    explicit MosaicSettingsWindow(TForm1* window);

    FloatingPanelWindow* ShowAdmin();
    FloatingPanelWindow* floating() const { return floating_; }

private:
    // CloseEmptyForm: the panel goes home before its window is gone.
    void CloseEmptyForm();
    void returnPanel();
    QWidget* panel() const;

    TForm1* window_;
    QPointer<FloatingPanelWindow> floating_;
};

} // namespace velmora
