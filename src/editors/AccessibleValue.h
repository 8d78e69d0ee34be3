#pragma once

#include <cstdint>

class QLineEdit;

// What our text fields tell a screen reader beyond their text, kept in
// dynamic properties of the field and served by AccessibleLineEdit:
// - a value of their own, read as an unsigned decimal number (the port of the
//   port field, the address of a hexadecimal address field), because the text
//   may be empty, carry leading zeros or be written in hexadecimal;
// - whether the text is refused, the state a sighted user sees in red.
// The first call installs the interface factory.
class AccessibleValue {
public:
    static constexpr const char* valueProperty = "mqAccessibleValue";
    static constexpr const char* invalidProperty = "mqAccessibleInvalid";

    static void setValue(QLineEdit* field, std::uint64_t value);
    static void setInvalid(QLineEdit* field, bool invalid);

private:
    static void install();
    // Makes sure `field` is served by our interface, also when Qt's own was
    // created for it before the first property was set.
    static void adopt(QLineEdit* field);
};
