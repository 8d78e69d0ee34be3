#pragma once

class QLineEdit;
class QString;

// Shows a field's text in red while the field cannot take it (an unreadable
// number, a host that is neither an address nor a host name), in the
// palette's own text colour otherwise, and tells screen readers the same
// with the reason (AccessibleValue). It owns the field's palette: the field
// otherwise inherits its parent's.
class InvalidTextStyle {
public:
    // `whyInvalid` is a short sentence ("Not a hexadecimal number."), empty
    // while the field takes its text.
    static void apply(QLineEdit* field, const QString& whyInvalid);
};
