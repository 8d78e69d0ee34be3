// Floating a window: the stay-on-top hint. Changing a window's flags makes Qt
// hide it; apply() shows it again where it was, at the same size and state,
// and keeps it active if it was.
#pragma once

class QWidget;

class WindowLevel {
public:
    static void apply(QWidget* window, bool floating);
    static bool isFloating(const QWidget* window);
};
