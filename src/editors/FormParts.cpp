#include "editors/FormParts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

QCheckBox* FormParts::enableSwitch(const QString& hint, QWidget* parent) {
    auto* box = new QCheckBox(QObject::tr("Enable"), parent);
    box->setAccessibleName(QObject::tr("Toggle Enable/Disable"));
    box->setAccessibleDescription(hint);
    return box;
}

QLayout* FormParts::trailing(QWidget* widget) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(widget);
    return row;
}

QLineEdit* FormParts::textField(const QString& title, const QString& prompt, const QString& hint,
                                QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setAccessibleName(title);
    field->setAccessibleDescription(hint);
    field->setPlaceholderText(prompt);
    return field;
}

QGroupBox* FormParts::box(QWidget* content, QWidget* parent) {
    auto* group = new QGroupBox(parent);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(content);
    return group;
}

QLabel* FormParts::note(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    return label;
}
