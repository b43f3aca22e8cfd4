#pragma once

class QString;
class QWidget;

namespace velmora {

class InterfaceTexts;

// Duration and quality labels and the bottom gauges' maxima, from the sliders under root. Before a
// language is applied (texts empty) the labels use their English design words.
void UpdateLabels(QWidget* root, const InterfaceTexts& texts);

// The six correction labels: brightness and contrast show twice their slider, so all read -100..100.
void UpdateCorrectionLabels(QWidget* root, const InterfaceTexts& texts);

// "text count", as the start-up log counts the sources and commercials.
QString CountLine(const QString& text, int count);

// "Fully randomized" places every tile on its own, so blocks of rebuilt cells make no sense with it.
void EngineBoxChange(QWidget* root);

} // namespace velmora
