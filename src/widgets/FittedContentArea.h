// The central area of a window whose content keeps its ideal size (the
// results window): the window is as large as its content and grows with it,
// up to the screen's free area; beyond that the content scrolls.
//
// The content's ideal size is its layout's preferred width and the height the
// layout needs at that width, so wrapped texts are measured at the width they
// are shown at and leave no blank below them. The content neither stretches
// nor shrinks with the window; room to spare stays below and to the right.
// A window its content made larger shrinks with it again, back to the size
// it had of its own.
// The window's least size is the content's (with the window's own bars), or
// the screen's free area where that is smaller.
// While it scrolls, the area is a Tab stop with a focus ring, and the arrow
// and page keys scroll it; a screen reader names it after its window.
//
//     auto* area = new FittedContentArea(window);   // now the central widget
//     auto* layout = new QVBoxLayout(area->content());
#pragma once

#include <QScrollArea>

class QMainWindow;

class FittedContentArea final : public QScrollArea {
    Q_OBJECT
public:
    explicit FittedContentArea(QMainWindow* window);

    // Where the window's content goes: give it a layout.
    QWidget* content() const { return widget(); }

    // Sizes the content to its ideal size and the window to hold it. Runs
    // after each change the content's layout reports, a turn of the event
    // loop later; a window that changed its content calls it to show the
    // change whole at once.
    void fitContent();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The directions in which the screen's room cuts the content.
    struct Cuts {
        bool down = false;
        bool across = false;
    };
    Cuts cuts() const;
    void updateLeastWindowSize();

    QMainWindow* m_window;
    QWidget* m_ring;
    // The most room the window leaves this area on its screen.
    QSize m_room;
    // The window's size where its content does not hold it larger: the size
    // it opened at, or the one the user gave it.
    QSize m_ownSize{0, 0};
};
