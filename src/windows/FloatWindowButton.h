// The toolbar button of an operational window that switches its float flag:
// a flat "pin" in blue while floating, "pin.slash" in gray otherwise. Its
// accessible name is "Float window", its description "Select to toggle window
// float mode"; screen readers hear its state as checked or not.
//
// The button only holds the flag; the window applies it to itself with
// WindowLevel::apply once its HostingWindowFinder knows the window.
#pragma once

#include <QToolButton>

class QMainWindow;

class FloatWindowButton : public QToolButton {
    Q_OBJECT
public:
    explicit FloatWindowButton(QWidget* parent = nullptr);

    // Adds a fixed toolbar to `window` with a new button at its trailing edge.
    static FloatWindowButton* addToToolBar(QMainWindow* window);

    bool isSelected() const { return isChecked(); }
    // Sets the flag; selectedChanged() follows only on a change.
    void setSelected(bool selected) { setChecked(selected); }

signals:
    void selectedChanged(bool selected);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showState();
};
