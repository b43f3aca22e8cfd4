#include "ui/PlainText.h"

#include <QLabel>
#include <QWidget>

namespace velmora {

QLabel* Plain(QLabel* label) {
    label->setTextFormat(Qt::PlainText);
    return label;
}

void MakeLabelsPlain(QWidget* dialog) {
    for (QLabel* label : dialog->findChildren<QLabel*>())
        Plain(label);
}

QString PlainToolTip(const QString& text) {
    if (text.isEmpty()) return text; // no tip at all
    // Kept as it is, line breaks too; a path is not wrapped at its slashes.
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace velmora
