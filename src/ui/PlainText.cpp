#include "ui/PlainText.h"

#include <QLabel>
#include <QTextDocument>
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
    return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}

} // namespace velmora
