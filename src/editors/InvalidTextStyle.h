#pragma once

class QLineEdit;

// Shows a field's text in red while the field cannot take it (an unreadable
// number, a host that is neither an address nor a host name), in the
// palette's own text colour otherwise, and tells screen readers the same.
// It owns the field's palette: the field otherwise inherits its parent's.
class InvalidTextStyle {
public:
    static void apply(QLineEdit* field, bool invalid);
};
