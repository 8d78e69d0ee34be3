/*
 * Builds a section's plain-text heading, and an untitled group box returned together with the
 * vertical layout already set on it.
 */
#include "widgets/FormSection.h"

#include "widgets/PlainLabel.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

QLabel* FormSection::heading(const QString& text, const QFont& font) {
    QLabel* label = PlainLabel::create(text);
    label->setFont(font);
    return label;
}

FormSection::Box FormSection::box(QWidget* parent) {
    auto* box = new QGroupBox(parent);
    // Parenting the layout to the box installs it as the box's layout.
    return {box, new QVBoxLayout(box)};
}
