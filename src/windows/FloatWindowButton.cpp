/*
 * Builds a checkable, auto-raised tool button whose icon shows a flag. Each toggle repaints the
 * icon through showState() and passes the new value on as selectedChanged(). addToToolBar() puts
 * the button at the trailing end of a fixed toolbar at the top of the window. paintEvent() removes
 * the checked look, so only the icon's colour shows the state.
 */
#include "windows/FloatWindowButton.h"

#include "widgets/NamedColours.h"
#include "widgets/Symbols.h"

#include <QMainWindow>
#include <QSizePolicy>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolBar>

FloatWindowButton::FloatWindowButton(QWidget* parent)
    : QToolButton(parent) {
    setCheckable(true);
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIconSize(QSize(16, 16));
    setContentsMargins(3, 0, 3, 0);
    setAccessibleName(QStringLiteral("Float window"));
    setAccessibleDescription(QStringLiteral("Select to toggle window float mode"));
    // QAbstractButton emits toggled only when the checked state really changes, whether by a click
    // or by setSelected(), so setting the current value emits nothing.
    connect(this, &QToolButton::toggled, this, [this](bool selected) {
        showState();
        emit selectedChanged(selected);
    });
    // No toggle fires for the starting unchecked state, so the icon is set here.
    showState();
}

FloatWindowButton* FloatWindowButton::addToToolBar(QMainWindow* window) {
    auto* toolBar = new QToolBar(window);
    toolBar->setObjectName(QStringLiteral("windowToolBar"));
    toolBar->setWindowTitle(QStringLiteral("Toolbar"));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    // Removes the toolbar from the window's context menu, so it cannot be switched off.
    toolBar->toggleViewAction()->setVisible(false);
    auto* spacer = new QWidget(toolBar);
    // The expanding spacer takes all free width, which pushes the button to the trailing edge.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolBar->addWidget(spacer);
    auto* button = new FloatWindowButton(toolBar);
    toolBar->addWidget(button);
    window->addToolBar(Qt::TopToolBarArea, toolBar);
    return button;
}

void FloatWindowButton::showState() {
    const bool selected = isChecked();
    const QString symbol = selected ? QStringLiteral("pin") : QStringLiteral("pin.slash");
    setIcon(Symbols::icon(symbol, selected ? NamedColours::blue() : NamedColours::gray()));
    Symbols::tag(this, symbol);
}

// Drawn as a plain button in either state: the pin's colour shows the flag,
// not a pressed-in frame.
void FloatWindowButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // Clearing State_On drops the checked frame. State_Sunken stays only while the button is held
    // down, so a press still looks pressed.
    option.state &= ~QStyle::State_On;
    if (!isDown()) {
        option.state &= ~QStyle::State_Sunken;
    }
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}
