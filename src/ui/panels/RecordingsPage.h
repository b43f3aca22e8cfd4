#pragma once

#include <QWidget>

namespace velmora {

// " Recordings ": codec, file name, rate and length of a viewer recording, and its conversion.
class RecordingsPage : public QWidget {
    Q_OBJECT
public:
    explicit RecordingsPage(QWidget* parent = nullptr);
};

} // namespace velmora
