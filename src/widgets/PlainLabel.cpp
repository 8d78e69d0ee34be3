/*
 * Makes labels whose text format is fixed to plain text, so markup in the text shows literally;
 * forField and wrapped both start from create.
 */
#include "widgets/PlainLabel.h"

#include <QLabel>

QLabel* PlainLabel::create(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Without this, QLabel's automatic format detection could show text that looks like HTML as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* PlainLabel::forField(const QString& text, QWidget* field, QWidget* parent) {
    QLabel* label = create(text, parent);
    label->setBuddy(field);
    return label;
}

QLabel* PlainLabel::wrapped(const QString& text, QWidget* parent, std::optional<TextStyle> style,
                            Emphasis emphasis) {
    QLabel* label = create(text, parent);
    label->setWordWrap(true);
    // The style replaces the whole font, so it is applied first, and the emphasis then changes
    // only that font's bold or italic.
    if (style) {
        TextStyles::apply(label, *style);
    }
    if (emphasis != Emphasis::none) {
        QFont font = label->font();
        if (emphasis == Emphasis::bold) {
            font.setBold(true);
        } else {
            font.setItalic(true);
        }
        label->setFont(font);
    }
    return label;
}
