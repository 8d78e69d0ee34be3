#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>

#include <functional>

class QMimeData;

// The "line.3.horizontal" grip of a reorderable row, the only place from
// which the row is dragged. The drag carries one plain text, given by
// `payload` when the drag starts (a member's identifier), and nothing else.
// It takes the keyboard focus (its row moves it with Alt+Up and Alt+Down)
// and shows it with a ring; screen readers hear it as a button, which its
// row names and describes (the keys that move it).
class DragHandle final : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 32;
    static constexpr int height = 48;

    DragHandle(std::function<QString()> payload, QWidget* parent = nullptr);

    // What a drag started now carries.
    QMimeData* mimeData() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void startDrag();

    std::function<QString()> m_payload;
    QPoint m_pressPosition;
    bool m_pressed = false;
};
