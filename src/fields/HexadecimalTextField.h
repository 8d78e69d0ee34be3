#pragma once

#include <QLineEdit>

#include <cstdint>
#include <optional>

// A field for an unsigned fixed-width integer written in hexadecimal: a Modbus
// unit identifier (8 bits), an address or a register value (16 bits).
//
// The integer belongs to the caller; the field edits it through value() and
// setValue() and the valueEdited() signal:
// - every keystroke that leaves a readable text writes its number at once
//   (valueEdited), and an unreadable text is shown in red and writes nothing;
// - typing is upper-cased as it goes, keeping the x of a leading "0x";
// - Return rewrites the text in canonical form ("0x" and the upper-case digits
//   padded to the width, 0x01, 0x001F); leaving the field does too and also
//   writes the number; an unreadable text gives way to the last number;
// - setValue() is how the caller reports that the integer changed elsewhere
//   (a stepper, another window): the text follows in canonical form, also
//   while the field has the focus, unless it already reads as that number.
//   Reporting the number the field holds already changes nothing, so a red
//   text being typed survives an unrelated refresh.
class HexadecimalTextField : public QLineEdit {
    Q_OBJECT

public:
    // `bitWidth` is the width of the integer: a multiple of 4 from 4 to 32.
    // The field starts with the canonical form of `value`.
    HexadecimalTextField(int bitWidth, std::uint32_t value, QWidget* parent = nullptr);
    ~HexadecimalTextField() override;

    // "0x" and `value` in upper-case hexadecimal, padded with zeros to
    // bitWidth / 4 digits.
    static QString format(std::uint32_t value, int bitWidth);

    // Reads `text` as a number of at most `limit`: blanks and line breaks
    // around it are ignored, one "0x" or "0X" may lead, then an optional sign
    // and hexadecimal digits only; a minus leaves only zero readable.
    static std::optional<std::uint32_t> parse(QStringView text, std::uint32_t limit);

    // Why parse() gives nothing for `text`, as a short sentence ("Not a
    // hexadecimal number."); empty when it reads. `bitWidth` writes the limit.
    static QString whyUnreadable(QStringView text, std::uint32_t limit, int bitWidth);

    // The largest value of the integer type of `bitWidth`.
    static std::uint32_t largestValue(int bitWidth);

    int bitWidth() const { return m_bitWidth; }

    // The text shown while the field is empty.
    void setTitle(const QString& title) { setPlaceholderText(title); }

    // The largest number the field takes; none means the largest of its width.
    std::optional<std::uint32_t> maximumValue() const { return m_maximumValue; }
    void setMaximumValue(std::optional<std::uint32_t> maximum);

    std::uint32_t value() const { return m_value; }
    void setValue(std::uint32_t value);

    // parse() of the current text gives nothing: the text is shown in red,
    // and screen readers hear why.
    bool isInvalid() const;

    // Screen readers read the number in decimal instead of the text.
    void setAccessibleValueInDecimal(bool enabled);

signals:
    // The field wrote a number typed by the user.
    void valueEdited(std::uint32_t value);

private:
    std::optional<std::uint32_t> parsedText() const;
    std::uint32_t limit() const;
    void textWasChanged(const QString& text);
    void commit();
    void leave();
    // Rewrites the text without taking it as typed: the value is the
    // caller's to write.
    void showCanonical(std::uint32_t value);
    void writeValue(std::uint32_t value);
    // Takes a new value; false when it is the one held already.
    bool storeValue(std::uint32_t value);
    void refreshState();

    int m_bitWidth;
    std::optional<std::uint32_t> m_maximumValue;
    std::uint32_t m_value = 0;
    bool m_accessibleValueInDecimal = false;
    bool m_rewriting = false;
};
