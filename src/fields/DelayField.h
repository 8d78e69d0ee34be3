#pragma once

#include <QLineEdit>

#include <cstdint>
#include <optional>

// The delay field of a Macro step: whole milliseconds in plain decimal
// without grouping (1500 shows as 1500). The delay belongs to the caller:
// - showDelay() shows the stored value, unless the user is typing in the
//   field, whose text then stays until they commit it;
// - Return and leaving the field commit: a text that reads as a signed
//   64-bit whole number is reported by delayCommitted() (negative numbers
//   too; the Macro's own checks refuse them when it runs), any other text
//   is refused and the stored value is shown again.
class DelayField final : public QLineEdit {
    Q_OBJECT

public:
    explicit DelayField(std::int64_t delay, QWidget* parent = nullptr);
    ~DelayField() override;

    // ASCII digits after an optional "+" or "-", within the signed 64-bit range.
    static std::optional<std::int64_t> parse(QStringView text);
    static QString display(std::int64_t delay);

    std::int64_t delay() const { return m_delay; }
    void showDelay(std::int64_t delay);

signals:
    void delayCommitted(std::int64_t delay);

private:
    void commit();

    std::int64_t m_delay;
};
