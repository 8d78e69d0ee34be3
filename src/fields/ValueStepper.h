// A stepper for an unsigned setting within a range: the value as text and
// up and down arrows (buttons, arrow keys, the wheel). It shows the value it
// is given as it is, also one outside the range from an older store, and
// changes it only when the user steps; a step from outside the range lands
// on the nearest bound. The text cannot be edited.
//
// Screen readers read the value as the text and, with the range, as the
// numeric "value", "minimum" and "maximum" properties.
#pragma once

#include <QAbstractSpinBox>

#include <cstdint>

class ValueStepper : public QAbstractSpinBox {
    Q_OBJECT
    Q_PROPERTY(qulonglong value READ value)
    Q_PROPERTY(qulonglong minimum READ minimum)
    Q_PROPERTY(qulonglong maximum READ maximum)
public:
    ValueStepper(std::uint64_t minimum, std::uint64_t maximum, QWidget* parent = nullptr);

    std::uint64_t value() const { return m_value; }
    std::uint64_t minimum() const { return m_minimum; }
    std::uint64_t maximum() const { return m_maximum; }
    // Shows `value` unclamped; emits nothing.
    void setValue(std::uint64_t value);

    void stepBy(int steps) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user stepped to a new value.
    void stepped(std::uint64_t value);

protected:
    StepEnabled stepEnabled() const override;

private:
    QString textOf(std::uint64_t value) const;

    std::uint64_t m_minimum;
    std::uint64_t m_maximum;
    std::uint64_t m_value;
};
