#pragma once

#include <QLineEdit>

#include <cstdint>
#include <optional>

// The field for a Request's quantity: a whole number from 1 to a maximum
// that its owner keeps up to date (it follows the start address), in plain
// decimal digits.
//
// The text is taken when the user presses Return or leaves the field, not
// while typing: a number in range is written (valueEdited) and shown in plain
// form ("007" becomes "7"); any other text (empty, a sign, a point, a
// grouping separator, a number out of range) is dropped and the quantity
// held is shown again. setValue() reports a change made elsewhere; the text
// follows unless it already reads as that number.
class QuantityField final : public QLineEdit {
    Q_OBJECT
public:
    explicit QuantityField(std::uint16_t value, QWidget* parent = nullptr);
    ~QuantityField() override;

    // ASCII digits only (leading zeros allowed), read as a number from 1 to
    // `maximum`.
    static std::optional<std::uint16_t> parse(QStringView text, int maximum);

    int maximum() const { return m_maximum; }
    void setMaximum(int maximum) { m_maximum = maximum; }

    std::uint16_t value() const { return m_value; }
    void setValue(std::uint16_t value);

signals:
    void valueEdited(std::uint16_t value);

private:
    void commit();
    void showValue();

    std::uint16_t m_value;
    int m_maximum = 1;
};
