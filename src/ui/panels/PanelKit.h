#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSize>
#include <QSlider>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QWidget>

// Factories for the named controls of the main window. Every control gets its name as objectName
// so settings, languages and tests find it without a pointer.
namespace velmora::kit {

QSlider* slider(QWidget* parent, const char* name, int min, int max, int value);
QSpinBox* spin(QWidget* parent, const char* name, int min, int max, int value);
QDoubleSpinBox* realSpin(QWidget* parent, const char* name, double min, double max, double step, double value,
                         int decimals = 1);
QLabel* label(QWidget* parent, const char* name, const QString& text);
QCheckBox* check(QWidget* parent, const char* name, const QString& text, bool checked = false);
QRadioButton* radio(QWidget* parent, const char* name, const QString& text, bool checked = false);
QPushButton* button(QWidget* parent, const char* name, const QString& text, bool enabled = true);
QProgressBar* gauge(QWidget* parent, const char* name);
QComboBox* combo(QWidget* parent, const char* name, const QStringList& items, int index = 0);
QGroupBox* group(QWidget* parent, const char* name, const QString& title);
// A thumbnail list in icon mode; whoever fills it makes the items checkable where the list needs it.
QListWidget* thumbnails(QWidget* parent, const char* name, QSize iconSize);

} // namespace velmora::kit
