// The layout the shell's information windows (Welcome, About, the notices)
// are built from: a column of rows inside even margins, a row of buttons at
// its trailing edge, and a main window held at its content's fixed width,
// which Escape closes as it closes a dialog.
#pragma once

class QHBoxLayout;
class QMainWindow;
class QString;
class QVBoxLayout;
class QWidget;

class InfoLayout {
public:
    // The margin and the logo's size of the windows that show the logo above
    // their texts (Welcome, About).
    static constexpr int margin = 20;
    static constexpr int logoSize = 100;

    // The column of rows over the whole of `host`, `margin` px inside its
    // edges; the window that holds `host` is titled `title`.
    static QVBoxLayout* column(QWidget* host, const QString& title, int margin);
    // A row added to `column` whose buttons, added next, sit at the trailing edge.
    static QHBoxLayout* addButtonRow(QVBoxLayout* column);
    // Makes `content` the central widget of `window`, held at `width` and as
    // tall as its rows; the window follows it, menu bar included. Called once
    // the content is complete.
    static void setFixedWidthContent(QMainWindow* window, QWidget* content, int width);
    // Escape anywhere in `window` closes it.
    static void closeOnEscape(QMainWindow* window);
};
