/*
 * Static helpers that each build one part of an information window; setFixedWidthContent sizes at
 * once, so the content's rows must exist first.
 */
#include "app/InfoLayout.h"

#include "app/FixedWidthSizer.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QVBoxLayout>

QVBoxLayout* InfoLayout::column(QWidget* host, const QString& title, int margin) {
    host->window()->setWindowTitle(title);
    // Giving `host` to the constructor makes this the host's own layout.
    auto* rows = new QVBoxLayout(host);
    rows->setContentsMargins(margin, margin, margin, margin);
    return rows;
}

QHBoxLayout* InfoLayout::addButtonRow(QVBoxLayout* column) {
    auto* buttons = new QHBoxLayout;
    // The stretch goes in before any button, so buttons added later are pushed to the trailing
    // end.
    buttons->addStretch();
    column->addLayout(buttons);
    return buttons;
}

void InfoLayout::setFixedWidthContent(QMainWindow* window, QWidget* content, int width) {
    window->setCentralWidget(content);
    FixedWidthSizer::apply(content, width);
    window->layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void InfoLayout::closeOnEscape(QMainWindow* window) {
    auto* close = new QAction(window);
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    // WindowShortcut: Escape works from any child of this window, but not from other windows.
    close->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(close, &QAction::triggered, window, &QWidget::close);
    window->addAction(close);
}
