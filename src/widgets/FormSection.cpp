#include "widgets/FormSection.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

QLabel* FormSection::heading(const QString& text, const QFont& font) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

FormSection::Box FormSection::box() {
    auto* box = new QGroupBox;
    return {box, new QVBoxLayout(box)};
}
