#pragma once

#include <QWidget>

class QToolButton;

// A text-less pair of arrow buttons, 20 px wide, beside a field: up steps
// the field's number up, down steps it down. Both are always offered; what
// a step does at the ends of the range is the field's business. The buttons
// take no keyboard focus, so a click does not take it from the field; the
// Up and Down keys in the field step instead (stepWithArrowKeysOf). Its
// owner gives it the field's height.
class Stepper final : public QWidget {
    Q_OBJECT

public:
    // `subject` names what is stepped, for screen readers: the buttons are
    // "Increase <subject>" and "Decrease <subject>".
    explicit Stepper(const QString& subject, QWidget* parent = nullptr);

    // Up and Down pressed in `field` step as the buttons do.
    void stepWithArrowKeysOf(QWidget* field);

    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

signals:
    void incrementRequested();
    void decrementRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* m_up;
    QToolButton* m_down;
};
