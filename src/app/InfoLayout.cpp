#include "app/InfoLayout.h"

#include "app/FixedWidthSizer.h"

#include <QHBoxLayout>
#include <QMainWindow>
#include <QVBoxLayout>

QVBoxLayout* InfoLayout::column(QWidget* host, int margin) {
    auto* rows = new QVBoxLayout(host);
    rows->setContentsMargins(margin, margin, margin, margin);
    return rows;
}

QHBoxLayout* InfoLayout::addButtonRow(QVBoxLayout* column) {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    column->addLayout(buttons);
    return buttons;
}

void InfoLayout::setFixedWidthContent(QMainWindow* window, QWidget* content, int width) {
    window->setCentralWidget(content);
    FixedWidthSizer::apply(content, width);
    window->layout()->setSizeConstraint(QLayout::SetFixedSize);
}
