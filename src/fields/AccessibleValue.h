#pragma once

#include <QString>

#include <cstdint>

class QLineEdit;

// What our text fields tell a screen reader beyond their text, kept in
// dynamic properties of the field and served by AccessibleLineEdit:
// - a value of their own, read as an unsigned decimal number (the port of the
//   port field, the address of a hexadecimal address field), because the text
//   may be empty, carry leading zeros or be written in hexadecimal;
// - why the text is refused while a sighted user sees it in red: the
//   description then starts with "Invalid: " and the reason, and the change
//   is announced. (Qt's `invalid` state means a defunct object to screen
//   readers, so it is not used.)
// The first call installs the interface factory.
class AccessibleValue {
public:
    static constexpr const char* valueProperty = "mqAccessibleValue";
    static constexpr const char* invalidProperty = "mqAccessibleInvalid";

    static void setValue(QLineEdit* field, std::uint64_t value);
    // `reason` is empty while the text is taken.
    static void setInvalidReason(QLineEdit* field, const QString& reason);
    // The reason set last; empty for a field whose text is taken.
    static QString invalidReason(const QLineEdit* field);
    // What the description starts with while the text is refused.
    static QString invalidDescription(const QString& reason);

private:
    static void install();
    // Makes sure `field` is served by our interface, also when Qt's own was
    // created for it before the first property was set.
    static void adopt(QLineEdit* field);
};
