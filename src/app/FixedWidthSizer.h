// Keeps a widget at a fixed width and exactly as tall as its layout needs at
// that width, so wrapped text shows whole and nothing is left over. A fixed
// size constraint alone takes the layout's preferred width, not this one.
// Follows changes of the content, its font and style.
#pragma once

#include <QObject>

class QWidget;

class FixedWidthSizer : public QObject {
    Q_OBJECT

public:
    // Sizes `widget` (which has a layout) now and whenever its content, font
    // or style changes. The sizer belongs to the widget.
    static void apply(QWidget* widget, int width);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FixedWidthSizer(QWidget* widget, int width);
    void update();

    QWidget* m_widget;
    int m_width;
    bool m_updateQueued = false;
};
