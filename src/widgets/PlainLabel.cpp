#include "widgets/PlainLabel.h"

#include <QLabel>

QLabel* PlainLabel::create(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* PlainLabel::forField(const QString& text, QWidget* field, QWidget* parent) {
    QLabel* label = create(text, parent);
    label->setBuddy(field);
    return label;
}
