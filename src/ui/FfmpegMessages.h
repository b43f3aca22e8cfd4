#pragma once
// Hands FFmpeg's warnings and errors to the window's event log, on the UI thread.

#include <QObject>

namespace velmora {

class TForm1;

class FfmpegMessages : public QObject {
    Q_OBJECT
public:
    explicit FfmpegMessages(TForm1* window);

private:
    void takeLines();
    TForm1* w_;
};

} // namespace velmora
